/*
 * Gives the command-line tool a workplace built from its command line: the starting options carry
 * the named output folder and database file, no options are kept anywhere, and asking for an
 * application folder throws FileError.
 */
#include "app/AppFolder.h"
#include "app/UserOptions.h"
#include "app/Workplace.h"
#include "core/Errors.h"

#include <QDir>
#include <QFileInfo>

namespace kinloom {

namespace {

// The command-line tool reads and writes no options file and must not create the application
// folder: its output folder and its database are named on its command line.
class CommandLineWorkplace : public Workplace {
public:
    CommandLineWorkplace(QString outputFolder, QString databaseFile)
        : outputFolder_(std::move(outputFolder)), databaseFile_(std::move(databaseFile)) {}

    std::unique_ptr<UserOptions> startingOptions() override {
        auto options = std::make_unique<UserOptions>();
        options->OutputFolder = outputFolder_;
        // An empty database name leaves CurrentDatabase and dbFolder as the new UserOptions has
        // them; otherwise "data/tree.db" gives the name "tree.db" and, in dbFolder, the absolute
        // path with native separators.
        if (!databaseFile_.isEmpty()) {
            const QFileInfo database(databaseFile_);
            options->CurrentDatabase = database.fileName();
            options->dbFolder = QDir::toNativeSeparators(database.absoluteFilePath());
        }
        return options;
    }
    OptionsKept optionsKept() const override { return OptionsKept::Nowhere; }
    QString applicationFolder(UserInterface&) override {
        throw FileError("No application folder in this program");
    }
    // The folder asked for is ignored: each call checks the folder from the command line again.
    QString outputFolder(const QString&, UserInterface&) override {
        return namedOutputFolder(outputFolder_);
    }

private:
    QString outputFolder_;
    QString databaseFile_;
};

} // namespace

QString namedOutputFolder(const QString& folder) {
    // Throws FileError naming the folder when nothing is there or the path names a file.
    if (!detail::folderExists(folder))
        throw FileError("The output folder does not exist: " +
                        QDir::toNativeSeparators(folder).toStdString());
    return QDir::toNativeSeparators(folder);
}

std::unique_ptr<Workplace> commandLineWorkplace(const QString& outputFolder,
                                                const QString& databaseFile) {
    return std::make_unique<CommandLineWorkplace>(outputFolder, databaseFile);
}

} // namespace kinloom
