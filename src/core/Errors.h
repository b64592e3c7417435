#pragma once

#include <stdexcept>
#include <string>

namespace kinloom {

// Thrown to end the application: it unwinds the current operation to the boundary that started
// it (the start-up sequence, a menu command, the command-line run), which then closes down.
// It is deliberately not a std::exception, so a handler for errors never swallows it.
struct ApplicationQuit {};

// The user cancelled the open-file dialog of AskUser.
class NoFileChosen : public std::runtime_error {
public:
    NoFileChosen() : std::runtime_error("No database file was chosen") {}
};

// A folder or file could not be created, written or replaced.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kinloom
