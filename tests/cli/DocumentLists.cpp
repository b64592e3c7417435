#include "DocumentLists.h"

#include "export/ExportCommand.h"

#include <QFile>
#include <QRegularExpression>
#include <map>

namespace kinloom::testing {

namespace {

QString sourceText(const QString& sourceDir, const char* relative) {
    QFile file(sourceDir + QLatin1Char('/') + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Prose as one line: line breaks and runs of blanks become one blank.
QString oneLine(QString text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" "));
}

// The first capture of `pattern` in `text`, or an empty string.
QString captured(const QString& text, const QString& pattern, int group = 1) {
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text);
    return match.hasMatch() ? match.captured(group) : QString();
}

// A single word found, as a list: empty when it was not found.
QStringList word(const QString& found) {
    return found.isEmpty() ? QStringList() : QStringList{found};
}

// "A, B, C and D" or "A, B, C, D" as its items.
QStringList items(const QString& list) {
    static const QRegularExpression separator(QStringLiteral(",\\s*|\\s+and\\s+"));
    return list.split(separator, Qt::SkipEmptyParts);
}

// How many, as prose writes it ("five").
QString countWord(std::size_t count) {
    static const char* const words[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                        "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return count < std::size(words) ? QLatin1String(words[count]) : QString::number(count);
}

// A menu title as the bar shows it: without the "&" before an access key ("&&" shows one "&").
QString shownTitle(const char* title) {
    QString shown;
    const QString text = QString::fromUtf8(title);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// The catalogue grouped by kind word, kinds in order of first appearance: "Segments: 23andMe,
// FTDNA, ...".
QStringList servicesByKind(const exports::Catalog& catalog) {
    QStringList kinds;
    std::map<QString, QStringList> services;
    for (const exports::ExportCommand& command : catalog) {
        const QString kind = QString::fromLatin1(command.kind);
        if (!kinds.contains(kind)) kinds << kind;
        services[kind] << QString::fromLatin1(command.service);
    }
    QStringList grouped;
    for (const QString& kind : kinds)
        grouped << kind + QStringLiteral(": ") + services[kind].join(QStringLiteral(", "));
    return grouped;
}

// Each row of the README's table of files names services and a kind ("23andMe, FTDNA → ICWs")
// and then those services' files of that kind: the row as "ICWs: 23andMe, FTDNA" when its files
// are exactly those, otherwise with the files it names after a "|".
QStringList readmeTableOfFiles(const QString& readme) {
    static const QRegularExpression row(QStringLiteral("^\\| ([^|→]+) → (\\w+) \\| ([^|]+) \\|"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList grouped;
    for (auto rows = row.globalMatch(readme); rows.hasNext();) {
        const QRegularExpressionMatch match = rows.next();
        const QStringList services = match.captured(1).split(QStringLiteral(", "));
        const QString kind = match.captured(2);
        QStringList files, named;
        for (const QString& service : services)
            files << service + QLatin1Char('_') + kind + QStringLiteral(".csv");
        for (auto names = quoted.globalMatch(match.captured(3)); names.hasNext();)
            named << names.next().captured(1);
        QString group = kind + QStringLiteral(": ") + services.join(QStringLiteral(", "));
        if (named != files) group += QStringLiteral(" | ") + named.join(QStringLiteral(", "));
        grouped << group;
    }
    return grouped;
}

} // namespace

std::vector<DocumentList> documentLists(const exports::Catalog& catalog, const QString& sourceDir) {
    QStringList providers, titles, stems, kinds;
    for (const exports::Service& service : catalog.services) {
        providers << QString::fromUtf8(service.provider);
        titles << shownTitle(service.menuTitle);
    }
    for (const exports::ExportCommand& command : catalog) {
        stems << command.stem();
        if (!kinds.contains(QLatin1String(command.kind))) kinds << QLatin1String(command.kind);
    }
    const QStringList count{countWord(catalog.services.size())};

    const QString readme = sourceText(sourceDir, "README.md");
    const QString readmeLine = oneLine(readme);
    const QString toolPage = sourceText(sourceDir, "packaging/man/kinloom-extract.1.in");
    const QString desktopPage =
        oneLine(sourceText(sourceDir, "packaging/man/kinloom-db-extract.1.in"));
    const QString samplePage =
        oneLine(sourceText(sourceDir, "packaging/man/kinloom-sample-db.1.in"));
    const QString package = oneLine(sourceText(sourceDir, "packaging/CMakeLists.txt"));
    const QString sampleHelp = oneLine(sourceText(sourceDir, "tools/sample-db/Main.cpp"));

    return {
        {"README.md, how many services the introduction names",
         word(captured(readmeLine, QStringLiteral("downloaded from (\\w+) services:"))), count},
        {"README.md, the services of the introduction",
         items(captured(readmeLine, QStringLiteral("downloaded from \\w+ services: (.*?) \\(shown "
                                                   "as"))),
         providers},
        {"README.md, the menus of the quick start",
         items(captured(readmeLine, QStringLiteral("Each service's menu \\(([^)]*)\\)"))), titles},
        {"README.md, the table of files", readmeTableOfFiles(readme), servicesByKind(catalog)},
        {"kinloom-extract.1.in, the names in menu order",
         captured(toolPage, QStringLiteral("in menu order:\\n(.*?)\\.\\n\\.SH"))
             .split(QRegularExpression(QStringLiteral(",\\s*")), Qt::SkipEmptyParts),
         stems},
        {"kinloom-db-extract.1.in, the services",
         items(captured(desktopPage, QStringLiteral("family trees from (.*?) \\(shown as"))),
         providers},
        {"kinloom-db-extract.1.in, the kinds of export",
         items(captured(desktopPage,
                        QStringLiteral("one menu per service with its exports \\(([^)]*)\\)"))),
         kinds},
        {"kinloom-sample-db.1.in, how many services",
         word(captured(samplePage, QStringLiteral("family trees of the (\\w+) services"))), count},
        {"the package's description, the services",
         items(captured(package, QStringLiteral("family trees from (.*?), and writes"))),
         providers},
        {"kinloom-sample-db --help, how many services",
         word(captured(sampleHelp, QStringLiteral("family trees of the (\\w+) services"))), count},
    };
}

} // namespace kinloom::testing
