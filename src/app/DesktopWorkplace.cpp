#include "app/App.h"
#include "app/AppFolder.h"
#include "app/Errors.h"
#include "app/UserOptions.h"
#include "app/Workplace.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace kinloom {

namespace {

// Documents/Strandwise holds the options file; export files go to the chosen folder, or there.
class DesktopWorkplace : public Workplace {
public:
    std::unique_ptr<UserOptions> startingOptions() override { return nullptr; }

    std::unique_ptr<UserOptions> initialOptions(App& app) override {
        return std::make_unique<UserOptions>(app);
    }

    QString applicationFolder() override { return detail::ensureAppFolder(); }

    QString outputFolder(App& app, const QString& chosen) override {
        try {
            // A chosen folder that is gone, or that is now a file, falls back to the default
            // folder.
            if (detail::folderExists(chosen)) return QDir::toNativeSeparators(chosen);
            return detail::ensureAppFolder();
        } catch (const std::exception&) {
            Utilities::ShowMsg(QStringLiteral("GetOutputFolder error"));
            app.Quit();
        }
    }

    void createOptions(App& app) override {
        const QString folder = app.GetDefaultFolder();
        if (folder.isEmpty()) {
            showMessage(app.ui(), QStringLiteral("Options file setup issue"));
            return;
        }
        const QString file = folder + QDir::separator() + QLatin1String(App::OptionsFileName);
        if (detail::itemExists(file)) return;
        app.SaveOptions();
    }

    void loadOptions(App& app) override {
        const QString path = app.optionsFilePath();
        if (!detail::itemExists(path)) return;
        QFile file(QDir::fromNativeSeparators(path));
        if (!file.open(QIODevice::ReadOnly))
            throw FileError("Cannot open the options file: " + file.errorString().toStdString());
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        // Line 1, 2 and 3 are the three fields; a line that is missing keeps its field's value.
        // Nothing after the third line is read, and a line longer than any path is a damaged
        // file: a huge file must not stall the start or fill the memory.
        UserOptions& options = *app.Options;
        QString* const fields[] = {&options.CurrentDatabase, &options.dbFolder,
                                   &options.OutputFolder};
        for (QString* field : fields) {
            if (in.atEnd()) break;
            QString text = in.readLine(App::LongestOptionsLine + 1);
            if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
                throw FileError("Cannot read the options file");
            if (text.size() > App::LongestOptionsLine)
                throw FileError("An options line is too long");
            *field = std::move(text);
        }
    }

    void saveOptions(App& app) override {
        const QString path = app.optionsFilePath();
        const bool existed = detail::itemExists(path);
        // Written aside and put in place whole: a failed save keeps the previous file intact.
        QSaveFile file(QDir::fromNativeSeparators(path));
        if (!file.open(QIODevice::WriteOnly))
            throw FileError("Cannot write the options file: " + file.errorString().toStdString());
        const UserOptions& options = *app.Options;
        const QString text = options.CurrentDatabase + nativeEol() + options.dbFolder +
                             nativeEol() + options.OutputFolder + nativeEol();
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw FileError("Cannot write the options file: " + file.errorString().toStdString());
        if (!existed) FileMethods::ApplyCreatedPermissions(path, false);
    }

    void deleteOptions(App& app) override {
        const QString path = app.optionsFilePath();
        if (!detail::itemExists(path)) return;
        QFile file(QDir::fromNativeSeparators(path));
        if (!file.remove())
            throw FileError("Cannot delete the options file: " + file.errorString().toStdString());
    }
};

} // namespace

std::unique_ptr<Workplace> desktopWorkplace() { return std::make_unique<DesktopWorkplace>(); }

} // namespace kinloom
