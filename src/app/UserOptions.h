#pragma once

#include <QString>

namespace kinloom {

// What the program remembers between runs, persisted as the three lines of the options file.
class UserOptions {
public:
    QString CurrentDatabase; // file name of the database
    QString dbFolder;        // native path of the database file, file name included
    QString OutputFolder;    // native path of the chosen output folder
};

} // namespace kinloom
