#include "app/OptionsAndFolders.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace kinloom {

OptionsAndFolders::OptionsAndFolders(UserInterface& ui, std::unique_ptr<Workplace> workplace)
    : ui_(ui), workplace_(std::move(workplace)) {
    // Without an options file there is nothing to settle at start-up, so such a workplace gives
    // the record from the start and no operation ever meets a missing one.
    record_ = workplace_->startingOptions();
    // A program that names its database hands it in with the record.
    if (record_ && !record_->CurrentDatabase.isEmpty()) dbFile_ = record_->dbFolder;
}

void OptionsAndFolders::makeRecord() {
    auto record = std::make_unique<UserOptions>();
    // The desktop record starts out naming the application folder.
    if (keepsOptionsFile()) record->dbFolder = GetDefaultFolder();
    record_ = std::move(record);
    dbType_ = FileType{QStringLiteral("database/db"), QStringLiteral("db"), QStringLiteral("db"),
                       QStringLiteral("db")};
    csvType_ = FileType{QStringLiteral("comma separated values/csv"), QStringLiteral("csv"),
                        QStringLiteral("csv"), QStringLiteral("csv")};
}

const UserOptions& OptionsAndFolders::record() const {
    if (!record_) throw std::logic_error("The options are not loaded yet");
    return *record_;
}

UserOptions& OptionsAndFolders::changeableRecord() {
    if (!record_) throw std::logic_error("The options are not loaded yet");
    return *record_;
}

void OptionsAndFolders::forgetDatabase() {
    UserOptions& changed = changeableRecord();
    changed.CurrentDatabase.clear();
    changed.dbFolder.clear();
}

void OptionsAndFolders::forgetDatabaseName() {
    changeableRecord().CurrentDatabase.clear();
}

void OptionsAndFolders::useOutputFolder(const QString& nativePath) {
    changeableRecord().OutputFolder = nativePath;
    SaveOptions();
}

void OptionsAndFolders::rememberDatabase(const QString& nativePath) {
    const QFileInfo info(QDir::fromNativeSeparators(nativePath));
    UserOptions& changed = changeableRecord();
    changed.CurrentDatabase = info.fileName();
    changed.dbFolder = QDir::toNativeSeparators(info.absoluteFilePath());
    SaveOptions();
}

} // namespace kinloom
