/*
 * Builds the names of an export's working files and recognises them again: each is the export's
 * file name (or "<stem>.csv") followed by a ".kinloom-" marker, and temporary and aside names end
 * in a random suffix. The recognisers accept only the exact prefix followed by exactly six ASCII
 * letters or digits, the shape randomSuffix produces.
 */
#include "export/WorkingNames.h"

#include <QRandomGenerator>

namespace kinloom::exports::working {

namespace {
// Both randomSuffix and isRandomSuffix use this length, so the names made and the names recognised
// change together.
constexpr qsizetype SuffixLength = 6;

const QString& temporaryMarker() {
    static const QString marker = QStringLiteral(".kinloom-tmp-");
    return marker;
}

const QString& asideMarker() {
    static const QString marker = QStringLiteral(".kinloom-earlier-");
    return marker;
}

QString wholeName(const QString& stem) {
    return stem + QStringLiteral(".csv");
}

bool isRandomSuffix(QStringView text) {
    if (text.size() != SuffixLength) return false;
    for (const QChar c : text)
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) &&
            !(c >= QLatin1Char('a') && c <= QLatin1Char('z')) &&
            !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    return true;
}

// name is prefix followed by a random suffix. Compared by hand, with no regular expression:
// this runs on the export threads of kinloom-extract --jobs (see StagedFile::removeStale).
bool isPrefixAndSuffix(QStringView name, const QString& prefix) {
    // The size is checked first, so sliced never reads past the end; a prefix of 18 characters,
    // for example, matches only names of exactly 24.
    return name.size() == prefix.size() + SuffixLength && name.startsWith(prefix) &&
           isRandomSuffix(name.sliced(prefix.size()));
}
} // namespace

QString temporaryName(const QString& fileName) {
    return fileName + temporaryMarker() + randomSuffix();
}

bool isTemporaryName(QStringView name, const QString& fileName) {
    return isPrefixAndSuffix(name, fileName + temporaryMarker());
}

QString journalName(const QString& stem) {
    return wholeName(stem) + QStringLiteral(".kinloom-journal");
}

QString asideName(const QString& stem) {
    return wholeName(stem) + asideMarker() + randomSuffix();
}

bool isAsideName(QStringView name, const QString& stem) {
    return isPrefixAndSuffix(name, wholeName(stem) + asideMarker());
}

QString lockName(const QString& stem) {
    return wholeName(stem) + QStringLiteral(".kinloom-lock");
}

QString randomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix(SuffixLength, QLatin1Char('0'));
    for (QChar& c : suffix)
        c = QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

} // namespace kinloom::exports::working
