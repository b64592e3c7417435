#pragma once

#include <QString>
#ifdef _WIN32
#include <windows.h>
#endif

namespace kinloom::testing {

// The system's own words for a file that is not there, as the programs pass them on.
inline QString noSuchFile() {
#ifdef _WIN32
    return qt_error_string(ERROR_FILE_NOT_FOUND);
#else
    return QStringLiteral("No such file or directory");
#endif
}

} // namespace kinloom::testing
