#pragma once

#include <QString>
#include <span>

namespace kinloom::cli {

struct Invocation;

// One option of kinloom-extract. The parser, the help and the lists in the manual page and the
// README are all made from, or checked against, the table of them: a new option is one entry.
struct Option {
    const char* name;  // "--split-lines"
    const char* alias; // a short spelling ("-h"), or nullptr
    const char* value; // what its value stands for ("N"), or nullptr for an option without one
    // What it does, as the help shows it: one paragraph, wrapped where the help is printed.
    const char* help;
    // What it sets in the run; throws UsageError for a value it cannot take. An option with a
    // value is given once; one without may be repeated.
    void (*set)(Invocation& run, const QString& value);
};

// Every option, in the order the help lists them.
std::span<const Option> options();

// The option of a name or alias as typed ("--db", "-h"); nullptr when there is none.
const Option* findOption(const QString& typed);

} // namespace kinloom::cli
