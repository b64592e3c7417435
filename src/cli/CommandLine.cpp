#include "cli/CommandLine.h"

#include "cli/NearestName.h"
#include "export/ExportCommand.h"

#include <QRegularExpression>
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
    if (value.isEmpty())
        throw UsageError((option + QStringLiteral(" needs a value")).toStdString());
    return true;
}
// A whole number from 1 to most, for an option that counts something. The message says which
// bound was missed rather than the whole range, which for a 64-bit limit reads as noise.
qint64 positiveNumber(const QString& option, const QString& value, qint64 most) {
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const auto refuse = [&](const QString& what) {
        return UsageError(
            (option + QLatin1Char(' ') + what + QStringLiteral(", not ") + value).toStdString());
    };
    if (!wholeNumber.match(value).hasMatch()) throw refuse(QStringLiteral("needs a whole number"));
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if ((ok && number < 1) || (!ok && value.startsWith(QLatin1Char('-'))))
        throw refuse(QStringLiteral("must be at least 1"));
    if (!ok || number > most)
        throw refuse(QStringLiteral("must be at most ") + QString::number(most));
    return number;
}

// An export named on the command line: its file stem or menu item name, with or without
// ".csv", letter case ignored.
const exports::ExportCommand* namedExport(const exports::Catalog& catalog, const QString& name) {
    static const QString extension = QStringLiteral(".csv");
    if (const auto* command = catalog.find(name)) return command;
    if (name.endsWith(extension, Qt::CaseInsensitive))
        return catalog.find(name.chopped(extension.size()));
    return nullptr;
}

UsageError unknownExport(const exports::Catalog& catalog, const QString& name) {
    QStringList names{QStringLiteral("all")};
    for (const auto& command : catalog)
        names << command.stem();
    QString message = QStringLiteral("Unknown export ") + name;
    if (const auto nearest = nearestName(name, names))
        message += QStringLiteral("; did you mean ") + *nearest + QLatin1Char('?');
    return UsageError(message.toStdString());
}

ProgressMode progressMode(const QString& value) {
    if (value == QLatin1String("auto")) return ProgressMode::Auto;
    if (value == QLatin1String("always")) return ProgressMode::Always;
    if (value == QLatin1String("never")) return ProgressMode::Never;
    throw UsageError(("--progress needs auto, always or never, not " + value).toStdString());
}
} // namespace

Invocation parseArguments(const QStringList& args, const exports::Catalog& catalog) {
    Invocation run;
    QStringList names;
    bool optionsEnded = false;
    // An option that takes a value is given once: of two, one would be dropped unseen (the
    // folder a script meant to write to, say).
    QStringList given;
    const auto once = [&given](const QString& option) {
        if (given.contains(option))
            throw UsageError((option + QStringLiteral(" given more than once")).toStdString());
        given << option;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!optionsEnded && arg.startsWith(QLatin1Char('-'))) {
            if (arg == QLatin1String("--")) {
                optionsEnded = true;
            } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                run.help = true;
            } else if (arg == QLatin1String("--version")) {
                run.version = true;
            } else if (QString value; takeValue(args, i, QStringLiteral("--split-lines"), value)) {
                once(QStringLiteral("--split-lines"));
                run.splitLines = positiveNumber(QStringLiteral("--split-lines"), value,
                                                std::numeric_limits<qint64>::max());
            } else if (takeValue(args, i, QStringLiteral("--jobs"), value)) {
                once(QStringLiteral("--jobs"));
                run.jobs =
                    static_cast<int>(positiveNumber(QStringLiteral("--jobs"), value, MostJobs));
            } else if (takeValue(args, i, QStringLiteral("--progress"), value)) {
                once(QStringLiteral("--progress"));
                run.progress = progressMode(value);
            } else if (takeValue(args, i, QStringLiteral("--db"), value)) {
                once(QStringLiteral("--db"));
                run.database = value;
            } else if (takeValue(args, i, QStringLiteral("--out"), value)) {
                once(QStringLiteral("--out"));
                run.outputFolder = value;
            } else {
                throw UsageError(("Unknown option " + arg).toStdString());
            }
            continue;
        }
        names << arg;
    }
    if (run.help || run.version) return run;
    if (run.database.isEmpty()) throw UsageError("Missing --db FILE");
    if (run.outputFolder.isEmpty()) throw UsageError("Missing --out DIR");

    if (names.isEmpty() || names.contains(QStringLiteral("all"), Qt::CaseInsensitive)) {
        for (const auto& command : catalog)
            run.exports.push_back(&command);
        return run;
    }
    for (const QString& name : names) {
        const exports::ExportCommand* command = namedExport(catalog, name);
        if (!command) throw unknownExport(catalog, name);
        run.exports.push_back(command);
    }
    return run;
}

QString helpText(const exports::Catalog& catalog) {
    QString text = QStringLiteral(
        "Usage: kinloom-extract --db FILE --out DIR [--split-lines N] [--jobs N]\n"
        "                       [--progress WHEN] [NAME ...]\n"
        "       kinloom-extract --help | --version\n"
        "\n"
        "Writes the Pedigrix-compatible CSV exports of a Kinloom database into DIR, exactly as\n"
        "the desktop program's menu commands do, and prints the status log on standard output.\n"
        "The database must exist (it is never created); missing tables, columns and indexes are\n"
        "added as the desktop program adds them. DIR is created when missing. No options file is\n"
        "read or written. Each export's count in the status log is of lines written; in\n"
        "FTDNA_Trees and MyHeritage_Trees, which walk each match's ancestors, it is of trees.\n"
        "\n"
        "NAME is an export's file name, with or without \".csv\" (letter case ignored); none, or\n"
        "\"all\", runs every export in menu order:\n");
    for (const auto& command : catalog)
        text += QStringLiteral("  ") + command.stem() + QLatin1Char('\n');
    text += QStringLiteral(
        "\n"
        "Options:\n"
        "  --db FILE          the Kinloom database file\n"
        "  --out DIR          the folder the CSV files are written to\n"
        "  --split-lines N    a file of more than N records is written in parts of at most N\n"
        "                     records, NAME_1.csv, NAME_2.csv, ..., each with the header line.\n"
        "                     A record is never cut (a quoted field may hold a line break).\n"
        "                     FTDNA_Trees, MyHeritage_Trees: the ancestors of one match stay in\n"
        "                     one part. Other_Trees: its lines keep the table's order, and lines\n"
        "                     one after another with the same RelativeKey stay in one part. A\n"
        "                     part is longer than N only when one match alone has more. A file\n"
        "                     of at most N records is written whole as NAME.csv, and so is a\n"
        "                     file of one tree, or of one match's run of Other_Trees lines,\n"
        "                     longer than N: it is never cut. Parts or a whole file left by an\n"
        "                     earlier run are removed, and the status log names each part\n"
        "                     written.\n"
        "  --jobs N           runs N exports at a time, each on its own database connection\n"
        "                     (default: one per processor core; 1 runs them one after another).\n"
        "                     The output, the files and the exit status are the same for every N.\n"
        "  --progress WHEN    auto (the default): while standard error is a terminal, show there\n"
        "                     which export of how many runs, its rows or trees done (against\n"
        "                     the total where it is known without an extra pass), elapsed time\n"
        "                     and an estimate of the time left, redrawn in place and erased at\n"
        "                     the end; not when standard output is a pipe, whose reader (tee,\n"
        "                     say) may print the status log on the same terminal, where the two\n"
        "                     would mix; always: show it also then and when standard error is\n"
        "                     no terminal; never: do not show it. Standard output is the same in\n"
        "                     every case.\n"
        "  --help             this text\n"
        "  --version          the program's version and licence\n"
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
