#pragma once

#include <QString>

namespace kinloom::testing {

// The status log and what the command-line tool prints end their lines with the platform's own
// end of line ("\r\n" on Windows). The tests state their expected texts with "\n": this gives a
// captured text in that form. The platform's end of line itself is checked once, on Windows, by
// the tests that run there.
inline QString lineFeeds(QString text) {
#ifdef _WIN32
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return text;
}

} // namespace kinloom::testing
