/*
 * Holds the table of every option of kinloom-extract and the two lookups over it. options() hands
 * out the whole table in the order the help lists it, and findOption() matches a typed name or
 * alias against each entry in turn. Handling an option means finding its entry and calling its set
 * function, which writes the value into the Invocation. The value parsers here throw UsageError,
 * whose message names the option and the value as it was typed.
 */
#include "cli/OptionTable.h"

#include "cli/CommandLine.h"

#include <QRegularExpression>
#include <limits>

namespace kinloom::cli {

namespace {

// A whole number from 1 to most, for an option that counts something. The message says which
// bound was missed rather than the whole range, which for a 64-bit limit reads as noise.
qint64 positiveNumber(const char* option, const QString& value, qint64 most) {
    // Anchored at both ends, so the whole value must be digits with at most one leading sign.
    // "12abc", "1.5" and an empty value are refused before any conversion is tried.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    // Every refusal reads the same way, for example "--jobs must be at least 1, not 0".
    const auto refuse = [&](const QString& what) {
        return UsageError(
            (QLatin1String(option) + QLatin1Char(' ') + what + QStringLiteral(", not ") + value)
                .toStdString());
    };
    if (!wholeNumber.match(value).hasMatch()) throw refuse(QStringLiteral("needs a whole number"));
    // ok stays false only when the digits do not fit in a qint64, because the expression above has
    // already refused anything that is not a number.
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // When the digits overflow, their sign tells which bound was missed: "-99999999999999999999"
    // is too small and "99999999999999999999" is too large. Values such as "0", "+0" or "-3"
    // convert and fail the first test.
    if ((ok && number < 1) || (!ok && value.startsWith(QLatin1Char('-'))))
        throw refuse(QStringLiteral("must be at least 1"));
    // With most = MostJobs (64), "65" gives "--jobs must be at most 64, not 65". For
    // --split-lines, most is the qint64 maximum, so only an overflowing value reaches this throw.
    if (!ok || number > most)
        throw refuse(QStringLiteral("must be at most ") + QString::number(most));
    return number;
}

// Exact and case-sensitive matching: "Auto" or "AUTO" is refused with the list of accepted words.
ProgressMode progressMode(const QString& value) {
    if (value == QLatin1String("auto")) return ProgressMode::Auto;
    if (value == QLatin1String("always")) return ProgressMode::Always;
    if (value == QLatin1String("never")) return ProgressMode::Never;
    throw UsageError(("--progress needs auto, always or never, not " + value).toStdString());
}

// Entries appear in help order. findOption returns the first entry whose name or alias matches, so
// each name and alias should appear in only one entry.
const Option kOptions[] = {
    {"--db", nullptr, "FILE", "the Kinloom database file",
     [](Invocation& run, const QString& value) { run.database = value; }},
    {"--out", nullptr, "DIR", "the folder the CSV files are written to",
     [](Invocation& run, const QString& value) { run.outputFolder = value; }},
    {"--split-lines", nullptr, "N",
     "a file of more than N records is written in parts of at most N records, NAME_1.csv, "
     "NAME_2.csv, ..., each with the header line. A record is never cut (a quoted field may hold "
     "a line break). FTDNA_Trees, MyHeritage_Trees: the ancestors of one match stay in one part. "
     "Other_Trees: its lines keep the table's order, and lines one after another with the same "
     "RelativeKey stay in one part. A part is longer than N only when one match alone has more. "
     "A file of at most N records is written whole as NAME.csv, and so is a file of one tree, or "
     "of one match's run of Other_Trees lines, longer than N: it is never cut. Parts or a whole "
     "file left by an earlier run are removed, and the status log names each part written.",
     [](Invocation& run, const QString& value) {
         // Any count from 1 up to the qint64 maximum is accepted.
         run.splitLines =
             positiveNumber("--split-lines", value, std::numeric_limits<qint64>::max());
     }},
    {"--jobs", nullptr, "N",
     "runs N exports at a time, each on its own database connection (default: one per processor "
     "core; 1 runs them one after another). The output, the files and the exit status are the "
     "same for every N.",
     [](Invocation& run, const QString& value) {
         // The bound is MostJobs, an int, so the narrowing cast cannot change an accepted value.
         run.jobs = static_cast<int>(positiveNumber("--jobs", value, MostJobs));
     }},
    {"--progress", nullptr, "WHEN",
     "auto (the default): while standard error is a terminal, show there which export of how "
     "many runs, its rows or trees done (against the total where it is known without an extra "
     "pass), elapsed time and an estimate of the time left, redrawn in place and erased at the "
     "end; not when standard output is a pipe, whose reader (tee, say) may print the status log "
     "on the same terminal, where the two would mix; always: show it also then and when standard "
     "error is no terminal; never: do not show it. Standard output is the same in every case.",
     [](Invocation& run, const QString& value) { run.progress = progressMode(value); }},
    {"--bom", nullptr, nullptr,
     "each file and part starts with a UTF-8 byte-order mark, for a spreadsheet program that "
     "opens a file without one in a legacy code page (accented and non-Latin names garbled); "
     "the rest of every file is the same. The empty file of a tree export that found no tree "
     "stays empty. Without it the files have no byte-order mark, as importing programs expect.",
     [](Invocation& run, const QString&) { run.byteOrderMark = true; }},
    {"--list", nullptr, nullptr,
     "writes nothing and exports nothing: prints one line per export (the NAMEs given, or every "
     "export), in menu order: its file, the tables it reads, whether each is in the database, "
     "and the rows or trees it would read where one count gives them. The database is opened "
     "for reading only and nothing in it changes; --out is not needed and no folder is made.",
     [](Invocation& run, const QString&) { run.list = true; }},
    {"--check", nullptr, nullptr,
     "exports nothing: runs SQLite's quick check of the database, opened for reading only, and "
     "prints one line per problem it finds; exit status 1 when it finds damage. With --list, "
     "the list follows the check.",
     [](Invocation& run, const QString&) { run.check = true; }},
    {"--help", "-h", nullptr, "this text",
     [](Invocation& run, const QString&) { run.help = true; }},
    {"--version", nullptr, nullptr, "the program's version and licence",
     [](Invocation& run, const QString&) { run.version = true; }},
};

} // namespace

// The span views the static table, so it and every Option pointer taken from it stay valid for the
// whole program.
std::span<const Option> options() {
    return kOptions;
}

// A linear, case-sensitive comparison, so "--DB" matches nothing. An option without an alias is
// matched only by its name.
const Option* findOption(const QString& typed) {
    for (const Option& option : kOptions)
        if (typed == QLatin1String(option.name) ||
            (option.alias && typed == QLatin1String(option.alias)))
            return &option;
    // Returned for an unknown name, and also for an empty one, since no entry has an empty name.
    return nullptr;
}

} // namespace kinloom::cli
