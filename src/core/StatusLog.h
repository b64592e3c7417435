#pragma once

#include "core/LineEnds.h"

#include <QString>
#include <functional>
#include <map>

namespace kinloom {

// The status log: text is only ever appended at its end, and every writer supplies its own line
// endings. Subscribers (the main window's text area, the command-line tool's standard output,
// tests) receive each piece as it is appended.
class StatusLog {
public:
    using Subscriber = std::function<void(const QString&)>;

    int subscribe(Subscriber subscriber);
    void unsubscribe(int id);
    void append(const QString& text);

private:
    std::map<int, Subscriber> subscribers_;
    int nextId_ = 1;
};

// The closing report of the status log: "<count> written" when count > 0, then the separator.
void endOfExtract(StatusLog& log, qint64 count);

} // namespace kinloom
