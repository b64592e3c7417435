#include "cli/CommandLine.h"

#include <limits>

namespace kinloom::cli {

namespace {
// "--db FILE" or "--db=FILE".
bool takeValue(const QStringList& args, qsizetype& i, const QString& option, QString& value) {
    const QString& arg = args[i];
    if (arg.startsWith(option + QLatin1Char('='))) {
        value = arg.mid(option.size() + 1);
    } else if (arg == option) {
        if (i + 1 >= args.size())
            throw UsageError((option + QStringLiteral(" needs a value")).toStdString());
        value = args[++i];
    } else {
        return false;
    }
    if (value.isEmpty()) throw UsageError((option + QStringLiteral(" needs a value")).toStdString());
    return true;
}
// A whole number from 1 to most, for an option that counts something.
qint64 positiveNumber(const QString& option, const QString& value, qint64 most) {
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < 1 || number > most)
        throw UsageError((option + QStringLiteral(" needs a whole number from 1 to ") +
                          QString::number(most) + QStringLiteral(", not ") + value)
                             .toStdString());
    return number;
}
ProgressMode progressMode(const QString& value) {
    if (value == QLatin1String("auto")) return ProgressMode::Auto;
    if (value == QLatin1String("always")) return ProgressMode::Always;
    if (value == QLatin1String("never")) return ProgressMode::Never;
    throw UsageError(("--progress needs auto, always or never, not " + value).toStdString());
}
} // namespace

Invocation parseArguments(const QStringList& args) {
    Invocation run;
    QStringList names;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!optionsEnded && arg.startsWith(QLatin1Char('-'))) {
            if (arg == QLatin1String("--")) {
                optionsEnded = true;
            } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                run.help = true;
            } else if (QString value; takeValue(args, i, QStringLiteral("--split-lines"), value)) {
                run.splitLines = positiveNumber(QStringLiteral("--split-lines"), value,
                                                std::numeric_limits<qint64>::max());
            } else if (takeValue(args, i, QStringLiteral("--jobs"), value)) {
                run.jobs = static_cast<int>(positiveNumber(QStringLiteral("--jobs"), value, MostJobs));
            } else if (takeValue(args, i, QStringLiteral("--progress"), value)) {
                run.progress = progressMode(value);
            } else if (!takeValue(args, i, QStringLiteral("--db"), run.database) &&
                       !takeValue(args, i, QStringLiteral("--out"), run.outputFolder)) {
                throw UsageError(("Unknown option " + arg).toStdString());
            }
            continue;
        }
        names << arg;
    }
    if (run.help) return run;
    if (run.database.isEmpty()) throw UsageError("Missing --db FILE");
    if (run.outputFolder.isEmpty()) throw UsageError("Missing --out DIR");

    if (names.isEmpty() || names.contains(QStringLiteral("all"), Qt::CaseInsensitive)) {
        for (const auto& command : exports::catalog()) run.exports.push_back(&command);
        return run;
    }
    for (const QString& name : names) {
        const exports::ExportCommand* command = exports::findExport(name);
        if (!command) throw UsageError(("Unknown export " + name).toStdString());
        run.exports.push_back(command);
    }
    return run;
}

QString helpText() {
    QString text = QStringLiteral(
        "Usage: kinloom-extract --db FILE --out DIR [--split-lines N] [--jobs N]\n"
        "                       [--progress WHEN] [NAME ...]\n"
        "\n"
        "Writes the Pedigrix-compatible CSV exports of a Kinloom database into DIR, exactly as\n"
        "the desktop program's menu commands do, and prints the status log on standard output.\n"
        "The database must exist (it is never created); missing tables, columns and indexes are\n"
        "added as the desktop program adds them. DIR is created when missing. No options file is\n"
        "read or written.\n"
        "\n"
        "NAME is an export's file name without \".csv\" (letter case ignored); none, or \"all\",\n"
        "runs every export in menu order:\n");
    for (const auto& command : exports::catalog())
        text += QStringLiteral("  ") + command.fileName().chopped(4) + QLatin1Char('\n');
    text += QStringLiteral(
        "\n"
        "Options:\n"
        "  --db FILE          the Kinloom database file\n"
        "  --out DIR          the folder the CSV files are written to\n"
        "  --split-lines N    a file of more than N records is written in parts of at most N\n"
        "                     records, NAME_1.csv, NAME_2.csv, ..., each with the header line.\n"
        "                     A record is never cut (a quoted field may hold a line break), and\n"
        "                     the ancestors of one match stay in one part of a Trees file (a\n"
        "                     part is longer only when one match alone has more). A file of at\n"
        "                     most N records is written whole as NAME.csv. Parts or a whole file\n"
        "                     left by an earlier run are removed, and the status log names\n"
        "                     each part written.\n"
        "  --jobs N           runs N exports at a time, each on its own database connection\n"
        "                     (default: one per processor core; 1 runs them one after another).\n"
        "                     The output, the files and the exit status are the same for every N.\n"
        "  --progress WHEN    auto (the default): while standard error is a terminal, show there\n"
        "                     which export of how many runs, its rows or trees done (against\n"
        "                     the total where it is known without an extra pass), elapsed time\n"
        "                     and an estimate of the time left, redrawn in place and erased at\n"
        "                     the end; always: show it also when standard error is no terminal;\n"
        "                     never: do not show it. Standard output is the same in every case.\n"
        "  --help             this text\n"
        "\n"
        "Example: every export, files of at most 100000 records, two at a time:\n"
        "  kinloom-extract --db Kinloom.db --out exports --split-lines 100000 --jobs 2\n"
        "\n"
        "Exit status: 0 when every export ran without an error, 1 after a database or file\n"
        "error (its message on standard error), 2 for a usage error (a file or folder name\n"
        "that is not valid UTF-8 included). Notes on standard error (what a database that can\n"
        "only be read lacks, statistics not updated at the end) leave the status as it is.\n");
    return text;
}

} // namespace kinloom::cli
