#pragma once

#include <QString>

#include <memory>

namespace kinloom {

class App;
class UserOptions;

// Where a program keeps what it remembers between runs and where its files go. The desktop
// program and the command-line tool differ by the workplace they give their application object,
// not by flags inside it.
class Workplace {
public:
    virtual ~Workplace() = default;

    // The options record the application object starts with, before any start-up step; nothing
    // when the start-up sequence makes it (InitializeApp).
    virtual std::unique_ptr<UserOptions> startingOptions() = 0;
    // The options record InitializeApp makes.
    virtual std::unique_ptr<UserOptions> initialOptions(App& app) = 0;
    // The application folder, created when missing; throws FileError where there is none.
    virtual QString applicationFolder() = 0;
    // The folder export files go to, for the folder the options record names (see
    // App::GetOutputtFolder for how a failure reaches the user).
    virtual QString outputFolder(App& app, const QString& chosen) = 0;

    // The options file: made when missing, read, written whole, deleted. Where no file is kept,
    // each does nothing. Failures throw FileError; App turns them into its messages.
    virtual void createOptions(App& app) = 0;
    virtual void loadOptions(App& app) = 0;
    virtual void saveOptions(App& app) = 0;
    virtual void deleteOptions(App& app) = 0;
};

// The folder a program named for its files, which must exist (a script must not find its files
// somewhere else); throws FileError when it does not.
QString namedOutputFolder(const QString& folder);

// Documents/Strandwise and its options file; a chosen output folder that is gone falls back to it.
std::unique_ptr<Workplace> desktopWorkplace();
// No options file and no application folder: files go to the given folder, which must exist.
std::unique_ptr<Workplace> commandLineWorkplace(const QString& outputFolder);

} // namespace kinloom
