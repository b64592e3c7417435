// The README and the manual pages list the services, the exports and the tool's options by hand;
// these tests hold them to the catalogue, which the programs' menus, names and help are made from,
// and to the table of options, which the tool's parser and help are made from.
#include "DocumentLists.h"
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

// Each list of services and exports that the README, the manual pages, the package's description
// and the sample maker's help write by hand is found and is the catalogue's: every service (its
// name, its menu, how many there are) and every export, in menu order.
TEST(ExportLists, EveryHandWrittenListOfServicesAndExportsIsTheCataloguesOwn) {
    const std::vector<DocumentList> lists =
        documentLists(exports::catalog(), QStringLiteral(KINLOOM_SOURCE_DIR));
    for (const DocumentList& list : lists) {
        SCOPED_TRACE(list.where.toStdString());
        EXPECT_FALSE(list.listed.isEmpty()) << "not found";
        EXPECT_EQ(list.listed, list.expected);
    }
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
