#pragma once

#include "app/UserOptions.h"
#include "app/Workplace.h"
#include "core/UserInterface.h"

#include <QString>
#include <memory>
#include <optional>

namespace kinloom {

// What the program remembers and where its files go: the options record and its file, the
// application and output folders, the database file the next open connects to and the dialog
// that chooses it. The workplace decides where the options live and where the files go.
// Failures that leave the program without its folders or options tell the user and throw
// ApplicationQuit.
class OptionsAndFolders {
public:
    static constexpr const char* OptionsFileName = "KinloomOptions.txt";
    static constexpr const char* AppFolderName = "Strandwise";
    // The longest line the options file may hold (in characters), beyond any path a system allows.
    static constexpr int LongestOptionsLine = 32768;

    // A workplace that keeps no options file gives its record (and its database, when it names
    // one) from the start; otherwise the start-up sequence makes the record (makeRecord).
    OptionsAndFolders(UserInterface& ui, std::unique_ptr<Workplace> workplace);
    OptionsAndFolders(const OptionsAndFolders&) = delete;
    OptionsAndFolders& operator=(const OptionsAndFolders&) = delete;

    // The start of a run of the desktop program (InitializeApp): a new record, which names the
    // application folder (created now) where the options file is kept, and the file types.
    void makeRecord();
    // The options record, for reading; throws std::logic_error before it is made. Only the
    // operations below change it.
    const UserOptions& record() const;
    // The filter of the folder dialog of Output Location; set by makeRecord.
    const FileType& csvType() const { return csvType_; }

    // --- folders
    QString GetDefaultFolder();
    QString GetOutputtFolder();

    // --- the options file (nothing happens where the workplace keeps none)
    void CreateOptionsFile();
    void LoadOptions();
    void SaveOptions();
    void DeleteOptionsFile();

    // --- changes to the record
    // The record stops naming a database (SaveOptions writes that down).
    void forgetDatabase();
    // Only the remembered name goes; the path and the file the next open connects to stay.
    void forgetDatabaseName();
    // The chosen output folder goes into the record, which is saved.
    void useOutputFolder(const QString& nativePath);

    // --- the database file
    // The file the next OpenDatabase connects to (native path); nothing while none is chosen.
    const std::optional<QString>& dbFile() const { return dbFile_; }
    // Settles dbFile() on an existing file: the remembered one, else asking until one is chosen.
    void GetDBFileLocation();
    // Whether AskUser first asks "Open or Quit" before the open-file dialog.
    enum class FirstQuestion { Ask, Skip };
    // The open-file dialog; the chosen file is remembered in the record, which is saved. Throws
    // NoFileChosen when the dialog is cancelled.
    QString AskUser(FirstQuestion first);
    // Asks for a database with the open-file dialog (AskUser without its first question); the
    // chosen file is the one the next OpenDatabase connects to.
    void chooseDatabase() { dbFile_ = AskUser(FirstQuestion::Skip); }

private:
    UserOptions& changeableRecord();
    bool keepsOptionsFile() const;
    QString optionsFilePath();
    // The record names this file (its name and native path), and is saved.
    void rememberDatabase(const QString& nativePath);
    // The folder the database chooser starts in: the remembered database's folder, else the
    // folder of the database in use, else Documents. A folder that is gone is passed over.
    QString databaseChooserFolder() const;

    UserInterface& ui_;
    std::unique_ptr<Workplace> workplace_;
    std::unique_ptr<UserOptions> record_;
    std::optional<QString> dbFile_; // native path; empty optional is "none"
    FileType dbType_;
    FileType csvType_;
};

} // namespace kinloom
