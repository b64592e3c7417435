#include "app/AppFolder.h"
#include "app/Errors.h"
#include "app/UserOptions.h"
#include "app/Workplace.h"

#include <QDir>

namespace kinloom {

namespace {

// The command-line tool reads and writes no options file and must not create the application
// folder: its output folder is named on its command line.
class CommandLineWorkplace : public Workplace {
public:
    explicit CommandLineWorkplace(QString outputFolder) : outputFolder_(std::move(outputFolder)) {}

    std::unique_ptr<UserOptions> startingOptions() override {
        return std::make_unique<UserOptions>();
    }
    std::unique_ptr<UserOptions> initialOptions(App&) override {
        return std::make_unique<UserOptions>();
    }
    QString applicationFolder() override {
        throw FileError("No application folder in this program");
    }
    QString outputFolder(App&, const QString&) override { return namedOutputFolder(outputFolder_); }
    void createOptions(App&) override {}
    void loadOptions(App&) override {}
    void saveOptions(App&) override {}
    void deleteOptions(App&) override {}

private:
    QString outputFolder_;
};

} // namespace

QString namedOutputFolder(const QString& folder) {
    if (!detail::folderExists(folder))
        throw FileError("The output folder does not exist: " + folder.toStdString());
    return QDir::toNativeSeparators(folder);
}

std::unique_ptr<Workplace> commandLineWorkplace(const QString& outputFolder) {
    return std::make_unique<CommandLineWorkplace>(outputFolder);
}

} // namespace kinloom
