// The menu commands of the main window: the three file commands and one per catalogue export.
#include "app/App.h"
#include "core/Errors.h"
#include "export/ProgramContext.h"
#include "export/StaleFiles.h"
#include "ui/Main.h"

#include <QFileInfo>

namespace kinloom {

namespace {
const QString kInvalidDatabase = QStringLiteral(
    "Invalid database file or restricted location.  Move db file to documents folder.");
const QString kInvalidOutput = QStringLiteral("Invalid output file location.");
const QString kNoFolder = QStringLiteral("No folder selected");
const QString kNoDatabaseTitle = QStringLiteral("Kinloom DB Extract (no database open)");
const QString kNoDatabaseFooter = QStringLiteral("No database open");
const QString kNoDatabaseForExport = QStringLiteral(
    "No database is open: nothing was read.  Use File-Open Database to select the Kinloom.db "
    "file to use");

} // namespace

bool Main::openDatabaseCommand() {
    // The options file keeps naming the earlier database until the dialog has an answer: a run
    // killed while it is open starts again with that database. AskUser saves a chosen file
    // itself; when the command ends without one, the options are saved naming none, so that the
    // next start asks.
    bool unsaved = false;
    const auto saveWithoutDatabase = [&] {
        if (unsaved) options_.SaveOptions();
        unsaved = false;
    };
    try {
        database_.closeDatabase();
        options_.forgetDatabase();
        unsaved = true;
        options_.chooseDatabase();
        unsaved = false;
        // The old database's name must not stay in the title once it is closed.
        if (!database_.OpenDatabase()) {
            showNoDatabase();
            database_.logOpenFailure();
        }
        return true;
    } catch (const ApplicationQuit&) {
        // "No file", or another fatal path inside, has already told the user.
        saveWithoutDatabase();
        throw;
    } catch (...) {
        // Cancelling the open dialog arrives here too.
        app_.ui().setCursor(Cursor::PointingHand);
        Utilities::ShowMsg(kInvalidDatabase);
        saveWithoutDatabase();
        app_.quit();
    }
}

void Main::showNoDatabase() {
    app_.ui().setWindowTitle(kNoDatabaseTitle);
    app_.ui().setVersionFooter(kNoDatabaseFooter);
}

bool Main::outputLocationCommand() {
    try {
        const FolderRequest request{QStringLiteral("Output Directory"),
                                    options_.record().OutputFolder, QString(), options_.csvType()};
        const std::optional<QString> chosen = app_.ui().chooseFolder(request);
        if (chosen && QFileInfo::exists(*chosen)) {
            options_.useOutputFolder(*chosen);
            app_.log().append(QStringLiteral("Output to: ") + options_.GetOutputtFolder() +
                              nativeEol());
        } else {
            Utilities::ShowMsg(kNoFolder);
        }
        return true;
    } catch (const ApplicationQuit&) {
        throw;
    } catch (...) {
        app_.ui().setCursor(Cursor::PointingHand);
        Utilities::ShowMsg(kInvalidOutput);
        app_.quit();
    }
}

bool Main::quitCommand() {
    // Closing the window runs the close-time work and ends the application.
    close();
    return true;
}

bool Main::exportCommand(const exports::ExportCommand& command) {
    // The export's own report ("No ... found") cannot tell a missing database from a service
    // without data; this line tells the user which it is.
    if (!database_.isConnected() || database_.isClosing())
        app_.log().append(kNoDatabaseForExport + nativeEol());
    struct Exporting {
        Main& window;
        explicit Exporting(Main& w) : window(w) {
            window.exporting_ = true;
            window.exportStop_ = false;
        }
        ~Exporting() { window.exporting_ = false; }
    } exporting(*this);
    exports::ExportHooks hooks;
    hooks.stopRequested = [this] { return exportStop_; };
    exports::ExportContext context = exports::contextOf(database_.exportPlace(), std::move(hooks));
    // Where the file goes, what killed runs of any export left is cleared first.
    context.outputFolder = [folder = std::move(context.outputFolder), this] {
        const QString answer = folder();
        exports::removeStaleFiles(answer, catalog_);
        return answer;
    };
    exports::runExport(context, command);
    return true;
}

} // namespace kinloom
