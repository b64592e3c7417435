/*
 * Passes each piece of appended status text to every subscriber in ascending id order. Ids come
 * from a counter starting at 1, so each subscription can be removed on its own.
 */
#include "core/StatusLog.h"

namespace kinloom {

int StatusLog::subscribe(Subscriber subscriber) {
    const int id = nextId_++;
    subscribers_.emplace(id, std::move(subscriber));
    return id;
}

void StatusLog::unsubscribe(int id) {
    subscribers_.erase(id);
}

void StatusLog::append(const QString& text) {
    for (const auto& [id, subscriber] : subscribers_)
        subscriber(text);
}

const QString& nativeEol() {
#ifdef Q_OS_WIN
    static const QString eol = QStringLiteral("\r\n");
#else
    static const QString eol = QStringLiteral("\n");
#endif
    return eol;
}

void endOfExtract(StatusLog& log, qint64 count) {
    // A count of zero writes no count line, only the separator framed by the platform's line ends.
    if (count > 0) log.append(QString::number(count) + QStringLiteral(" written"));
    log.append(nativeEol() + QStringLiteral("----------") + nativeEol());
}

} // namespace kinloom
