#pragma once

#include <QString>
#include <memory>

namespace kinloom {

class UserInterface;
class UserOptions;

// Where the options record lives between runs.
enum class OptionsKept { InFile, Nowhere };

// Where a program keeps what it remembers between runs and where its files go. The desktop
// program and the command-line tool differ by the workplace they give their application object,
// not by flags inside it. A workplace answers questions; it never calls the application object.
class Workplace {
public:
    virtual ~Workplace() = default;

    // The options record the application object starts with: the paths the program was given.
    // Nothing when the start-up sequence makes it (InitializeApp).
    virtual std::unique_ptr<UserOptions> startingOptions() = 0;
    // InFile: the options file in the application folder is made, read, written and deleted.
    virtual OptionsKept optionsKept() const = 0;
    // The application folder, created when missing (a complaint about its rights goes to ui);
    // throws FileError where there is none.
    virtual QString applicationFolder(UserInterface& ui) = 0;
    // The folder export files go to, for the folder the options record names. Throws FileError
    // when there is none; throws ApplicationQuit, having told the user, when the program must end.
    virtual QString outputFolder(const QString& chosen, UserInterface& ui) = 0;
};

// Documents/Strandwise and its options file; a chosen output folder that is gone falls back to it.
std::unique_ptr<Workplace> desktopWorkplace();
// No options file and no application folder: the record starts with the given folder (and the
// database, when one is given), and files go to that folder, which must exist.
std::unique_ptr<Workplace> commandLineWorkplace(const QString& outputFolder,
                                                const QString& databaseFile = {});

// The folder a program named for its files, which must exist (a script must not find its files
// somewhere else); throws FileError when it does not.
QString namedOutputFolder(const QString& folder);

} // namespace kinloom
