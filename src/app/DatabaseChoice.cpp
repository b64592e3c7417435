// Which database file the next open connects to: the remembered one, or one the user chooses.
#include "app/AppFolder.h"
#include "app/OptionsAndFolders.h"
#include "app/SharedFunctions.h"
#include "app/YesNoQuit.h"
#include "core/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kinloom {

void OptionsAndFolders::GetDBFileLocation() {
    if (!record().CurrentDatabase.isEmpty()) dbFile_ = record().dbFolder;
    while (!dbFile_ || !detail::itemExists(*dbFile_))
        dbFile_ = AskUser(FirstQuestion::Ask);
    rememberDatabase(*dbFile_);
}

QString OptionsAndFolders::AskUser(FirstQuestion first) {
    if (first == FirstQuestion::Ask &&
        !askYesNoQuit(ui_, Question{QStringLiteral("Kinloom Database"),
                                    QStringLiteral("Select Open to select an existing database or "
                                                   "Quit to exit."),
                                    QString(), QStringLiteral("Open"), QStringLiteral("Quit"),
                                    QString()}))
        throw ApplicationQuit{};

    const auto chosen = FileMethods::GetFile(OpenFileRequest{
        QStringLiteral("Open Kinloom Database"), databaseChooserFolder(), QString(), dbType_});
    if (!chosen) throw NoFileChosen();
    if (!detail::itemExists(*chosen)) {
        showMessage(ui_, QStringLiteral("No file.  Shutting down."));
        throw ApplicationQuit{};
    }
    rememberDatabase(*chosen);
    return record().dbFolder;
}

QString OptionsAndFolders::databaseChooserFolder() const {
    // Where the remembered database lies: its path without its name. The name is removed where
    // it first occurs, in any letter case.
    const QString& name = record().CurrentDatabase;
    if (!name.isEmpty()) {
        QString start = record().dbFolder;
        const qsizetype at = start.indexOf(name, 0, Qt::CaseInsensitive);
        if (at >= 0) start.remove(at, name.size());
        if (!start.isEmpty() && detail::folderExists(start))
            return QDir::toNativeSeparators(QDir::cleanPath(start));
    }
    // Open Database forgets the name before it asks: the folder of the database in use then.
    if (dbFile_ && !dbFile_->isEmpty()) {
        const QString folder = QFileInfo(QDir::fromNativeSeparators(*dbFile_)).absolutePath();
        if (detail::folderExists(folder)) return QDir::toNativeSeparators(folder);
    }
    // Nothing remembered (a first start): the Documents folder, where the window's notes tell
    // the user to keep the database.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QString() : QDir::toNativeSeparators(documents);
}

} // namespace kinloom
