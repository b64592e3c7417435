#pragma once

#include <QString>

namespace kinloom {

class App;

// What the program remembers between runs, persisted as the three lines of the options file.
class UserOptions {
public:
    // Sets dbFolder to the application folder (creating it when missing), as GetDefaultFolder does.
    explicit UserOptions(App& app);
    // A record that touches no folder: dbFolder starts empty (the command-line tool).
    UserOptions() = default;

    QString CurrentDatabase; // file name of the database
    QString dbFolder;        // native path of the database file, file name included
    QString OutputFolder;    // native path of the chosen output folder
};

} // namespace kinloom
