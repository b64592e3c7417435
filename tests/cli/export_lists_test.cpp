// The README and the manual pages list the exports and the tool's options by hand; these tests
// hold them to the catalogue, which the programs' menus, names and help are made from, and to the
// table of options, which the tool's parser and help are made from.
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "cli/OptionTable.h"
#include "export/ExportCatalog.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

QString sourceText(const char* relative) {
    QFile file(QStringLiteral(KINLOOM_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return QString::fromUtf8(file.readAll());
}

// The catalogue grouped by kind word, kinds in order of first appearance: "Segments: 23andMe,
// FTDNA, ...".
QStringList servicesByKind() {
    QStringList kinds;
    std::map<QString, QStringList> services;
    for (const exports::ExportCommand& command : exports::catalog()) {
        const QString kind = QString::fromLatin1(command.kind);
        if (!kinds.contains(kind)) kinds << kind;
        services[kind] << QString::fromLatin1(command.service);
    }
    QStringList grouped;
    for (const QString& kind : kinds)
        grouped << kind + QStringLiteral(": ") + services[kind].join(QStringLiteral(", "));
    return grouped;
}

TEST(ExportLists, TheToolsManualPageNamesEveryExportInMenuOrder) {
    const QString page = sourceText("packaging/man/kinloom-extract.1.in");
    static const QRegularExpression list(QStringLiteral("in menu order:\\n(.*?)\\.\\n\\.SH"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = list.match(page);
    ASSERT_TRUE(match.hasMatch());
    const QStringList listed =
        match.captured(1).split(QRegularExpression(QStringLiteral(",\\s*")), Qt::SkipEmptyParts);
    QStringList stems;
    for (const exports::ExportCommand& command : exports::catalog())
        stems << command.stem();
    EXPECT_EQ(listed, stems);
}

TEST(ExportLists, TheDesktopManualPageNamesEveryKindOfExport) {
    const QString page = sourceText("packaging/man/kinloom-db-extract.1.in");
    static const QRegularExpression list(QStringLiteral("one menu per service with its exports "
                                                        "\\(([^)]*)\\)"));
    const QRegularExpressionMatch match = list.match(page);
    ASSERT_TRUE(match.hasMatch());
    QStringList kinds;
    for (const QString& group : servicesByKind())
        kinds << group.section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(match.captured(1).split(QStringLiteral(", ")), kinds);
}

// Each row of the README's table of files names services and a kind ("23andMe, FTDNA → ICWs")
// and then exactly those services' files of that kind.
TEST(ExportLists, TheReadmesTableOfFilesHasEveryExportOnce) {
    const QString readme = sourceText("README.md");
    static const QRegularExpression row(QStringLiteral("^\\| ([^|→]+) → (\\w+) \\| ([^|]+) \\|"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList grouped;
    for (auto rows = row.globalMatch(readme); rows.hasNext();) {
        const QRegularExpressionMatch match = rows.next();
        const QStringList services = match.captured(1).split(QStringLiteral(", "));
        const QString kind = match.captured(2);
        SCOPED_TRACE(match.captured(0).toStdString());
        QStringList files, named;
        for (const QString& service : services)
            files << service + QLatin1Char('_') + kind + QStringLiteral(".csv");
        for (auto names = quoted.globalMatch(match.captured(3)); names.hasNext();)
            named << names.next().captured(1);
        EXPECT_EQ(named, files);
        grouped << kind + QStringLiteral(": ") + services.join(QStringLiteral(", "));
    }
    EXPECT_EQ(grouped, servicesByKind());
}

// Each option as the documents head it: "-h, --help", "--db FILE".
QStringList optionHeads() {
    QStringList heads;
    for (const cli::Option& option : cli::options()) {
        QString head = QLatin1String(option.name);
        if (option.alias) head = QLatin1String(option.alias) + QStringLiteral(", ") + head;
        if (option.value) head += QLatin1Char(' ') + QLatin1String(option.value);
        heads << head;
    }
    return heads;
}

// The tagged paragraphs of the OPTIONS section, in order: each tag line names the option (and its
// alias) in bold and its value in italics ('.BI \-\-db " FILE"', '.BR \-h ", " \-\-help').
TEST(OptionLists, TheToolsManualPageHasEveryOptionInTheTablesOrder) {
    const QString page = sourceText("packaging/man/kinloom-extract.1.in");
    static const QRegularExpression section(QStringLiteral("\\n\\.SH OPTIONS\\n(.*?)\\n\\.SH "),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = section.match(page);
    ASSERT_TRUE(match.hasMatch());
    static const QRegularExpression tag(QStringLiteral("^\\.TP\\n\\.B[IR]? (.*)$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression word(QStringLiteral("(-?-[a-z][a-z-]*)|\"\\s*([A-Z]+)\""));
    QStringList heads;
    for (auto tags = tag.globalMatch(match.captured(1)); tags.hasNext();) {
        const QString line = tags.next().captured(1).remove(QLatin1Char('\\'));
        QStringList names;
        QString value;
        for (auto words = word.globalMatch(line); words.hasNext();) {
            const QRegularExpressionMatch w = words.next();
            if (w.hasCaptured(1) && !w.captured(1).isEmpty())
                names << w.captured(1);
            else
                value = w.captured(2);
        }
        heads << names.join(QStringLiteral(", ")) + (value.isEmpty() ? QString() : " " + value);
    }
    EXPECT_EQ(heads, optionHeads());
}

// The README's table of options: a row per option, its spellings in backquotes in the first
// cell ("| `-h`, `--help` | ...").
TEST(OptionLists, TheReadmesTableOfOptionsHasEveryOptionInTheTablesOrder) {
    const QString readme = sourceText("README.md");
    static const QRegularExpression row(QStringLiteral("^\\| (`-[^|]*) \\|"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList heads;
    for (auto rows = row.globalMatch(readme); rows.hasNext();) {
        QStringList spellings;
        for (auto names = quoted.globalMatch(rows.next().captured(1)); names.hasNext();)
            spellings << names.next().captured(1);
        heads << spellings.join(QStringLiteral(", "));
    }
    EXPECT_EQ(heads, optionHeads());
}

} // namespace
} // namespace kinloom::testing
