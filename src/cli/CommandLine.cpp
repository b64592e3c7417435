#include "cli/CommandLine.h"

#include "cli/NearestName.h"
#include "cli/OptionTable.h"
#include "export/ExportCommand.h"

#include <algorithm>

namespace kinloom::cli {

namespace {

QString withoutExtension(const QString& name) {
    static const QString extension = QStringLiteral(".csv");
    return name.endsWith(extension, Qt::CaseInsensitive) ? name.chopped(extension.size()) : name;
}

// An export named on the command line: its file stem or menu item name, with or without
// ".csv", letter case ignored.
const exports::ExportCommand* namedExport(const exports::Catalog& catalog, const QString& name) {
    if (const auto* command = catalog.find(name)) return command;
    return catalog.find(withoutExtension(name));
}

QString hint(const QStringList& names) {
    if (names.isEmpty()) return {};
    if (names.size() == 1)
        return QStringLiteral("; did you mean ") + names.front() + QLatin1Char('?');
    return QStringLiteral("; did you mean one of ") + names.join(QStringLiteral(", ")) +
           QLatin1Char('?');
}

// A name near one export's is taken for a typing error. A name near a service or kind word
// ("Trees", "segments", "FTDNA") names every export of that word, and they are all listed.
UsageError unknownExport(const exports::Catalog& catalog, const QString& name) {
    const QString typed = withoutExtension(name);
    QStringList stems{QStringLiteral("all")};
    QStringList words;
    for (const auto& command : catalog) {
        stems << command.stem();
        for (const char* word : {command.service, command.kind})
            if (!words.contains(QLatin1String(word))) words << QLatin1String(word);
    }
    QStringList meant;
    if (const auto nearest = nearestName(typed, stems)) {
        meant << *nearest;
    } else {
        const QStringList near = nearestNames(typed, words);
        for (const auto& command : catalog)
            if (near.contains(QLatin1String(command.service)) ||
                near.contains(QLatin1String(command.kind)))
                meant << command.stem();
    }
    return UsageError((QStringLiteral("Unknown export ") + name + hint(meant)).toStdString());
}

// An option typed as the start of one ("--split") or with a typing error ("--splitlines") is
// refused with the options it may have meant.
UsageError unknownOption(const QString& typed) {
    QStringList names;
    QStringList starting;
    for (const Option& option : options()) {
        names << QLatin1String(option.name);
        if (option.alias) names << QLatin1String(option.alias);
        if (typed.size() > 2 && QLatin1String(option.name).startsWith(typed))
            starting << QLatin1String(option.name);
    }
    // Two characters ("-x") are too few to tell what was meant.
    if (starting.isEmpty() && typed.size() > 2) starting = nearestNames(typed, names);
    return UsageError((QStringLiteral("Unknown option ") + typed + hint(starting)).toStdString());
}

UsageError needsValue(const Option& option) {
    return UsageError(option.name + std::string(" needs a value"));
}
} // namespace

Invocation parseArguments(const QStringList& args, const exports::Catalog& catalog) {
    Invocation run;
    QStringList names;
    bool optionsEnded = false;
    // An option that takes a value is given once: of two, one would be dropped unseen (the
    // folder a script meant to write to, say).
    QStringList given;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-'))) {
            names << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--db FILE" or "--db=FILE".
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? arg.indexOf('=') : -1;
        const QString typed = equals < 0 ? arg : arg.left(equals);
        const Option* option = findOption(typed);
        if (!option) throw unknownOption(typed);
        QString value;
        if (option->value) {
            if (equals >= 0)
                value = arg.mid(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw needsValue(*option);
            if (value.isEmpty()) throw needsValue(*option);
            if (given.contains(QLatin1String(option->name)))
                throw UsageError(option->name + std::string(" given more than once"));
            given << QLatin1String(option->name);
        } else if (equals >= 0) {
            throw UsageError(option->name + std::string(" takes no value"));
        }
        option->set(run, value);
    }
    if (run.help || run.version) return run;
    if (run.database.isEmpty()) throw UsageError("Missing --db FILE");
    const bool exporting = !run.list && !run.check;
    if (exporting && run.outputFolder.isEmpty()) throw UsageError("Missing --out DIR");

    if (names.isEmpty() || names.contains(QStringLiteral("all"), Qt::CaseInsensitive)) {
        for (const auto& command : catalog)
            run.exports.push_back(&command);
        return run;
    }
    for (const QString& name : names) {
        const exports::ExportCommand* command = namedExport(catalog, name);
        if (!command) throw unknownExport(catalog, name);
        // Named twice, it runs once: a second run would only write the same file again.
        if (std::find(run.exports.begin(), run.exports.end(), command) == run.exports.end())
            run.exports.push_back(command);
    }
    return run;
}

namespace {
constexpr qsizetype HelpWidth = 92;  // as wide as the paragraphs above the options
constexpr qsizetype HelpIndent = 21; // where an option's description starts

// The words of a paragraph in lines of the help's width, the first after `first`, the others
// indented.
QString wrapped(const QString& first, const QString& paragraph) {
    QString text = first.leftJustified(HelpIndent - 1) + QLatin1Char(' ');
    if (first.size() >= HelpIndent - 1) text = first + QLatin1Char('\n') + QString(HelpIndent, ' ');
    qsizetype lineLength = HelpIndent;
    bool lineEmpty = true;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lineEmpty && lineLength + 1 + word.size() > HelpWidth) {
            text += QLatin1Char('\n') + QString(HelpIndent, ' ');
            lineLength = HelpIndent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            text += QLatin1Char(' ');
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
        lineEmpty = false;
    }
    return text + QLatin1Char('\n');
}

QString optionsHelp() {
    QString text;
    for (const Option& option : options()) {
        QString first = QStringLiteral("  ");
        if (option.alias) first += QLatin1String(option.alias) + QStringLiteral(", ");
        first += QLatin1String(option.name);
        if (option.value) first += QLatin1Char(' ') + QLatin1String(option.value);
        text += wrapped(first, QLatin1String(option.help));
    }
    return text;
}
} // namespace

QString helpText(const exports::Catalog& catalog) {
    QString text = QStringLiteral(
        "Usage: kinloom-extract --db FILE --out DIR [OPTION ...] [NAME ...]\n"
        "       kinloom-extract --db FILE --list [NAME ...]\n"
        "       kinloom-extract --db FILE --check\n"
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
        "\"all\", runs every export in menu order (an export named twice runs once):\n");
    for (const auto& command : catalog)
        text += QStringLiteral("  ") + command.stem() + QLatin1Char('\n');
    text += QStringLiteral("\nOptions:\n") + optionsHelp();
    text += QStringLiteral(
        "\n"
        "Example: every export, files of at most 100000 records, two at a time:\n"
        "  kinloom-extract --db Kinloom.db --out exports --split-lines 100000 --jobs 2\n"
        "\n"
        "Exit status: 0 when every export ran without an error, 1 after a database or file\n"
        "error (its message on standard error) or when --check finds damage, 2 for a usage error\n"
        "(a file or folder name that is not valid UTF-8 included). Notes on standard error (what\n"
        "a database that can only be read lacks, statistics not updated at the end) leave the\n"
        "status as it is.\n");
    return text;
}

} // namespace kinloom::cli
