#include "export/ExportProcedure.h"

#include "app/App.h"
#include "db/DatabaseError.h"
#include "export/ExportFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace kinloom::exports {

void announce(App& app, const ExportCommand& command) {
    app.log().append(QStringLiteral("Writing to ") + command.fileName() + QStringLiteral(" ") +
                     nativeEol());
    app.ui().setCursor(Cursor::Wait);
    app.ui().redraw();
}

void reportNothingFound(App& app, const ExportCommand& command) {
    app.log().append(
        QStringLiteral("No %1 %2 found")
            .arg(QString::fromLatin1(command.service), QString::fromLatin1(command.kind)));
}

namespace {
// Where no anonymous temporary file can be made (FAT, network and many synchronised folders), the
// saving code writes "<file>.XXXXXX" beside the target. A run that was killed leaves it behind;
// the next run of the same export removes those of its own file name, and only those.
void removeStaleTemporaryFiles(const QString& folder, const QString& fileName) {
    const QDir dir(QDir::fromNativeSeparators(folder));
    const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(fileName) +
                                 QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QStringList candidates = dir.entryList({fileName + QStringLiteral(".??????")},
                                                 QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : candidates)
        if (own.match(name).hasMatch()) QFile::remove(dir.filePath(name));
}
} // namespace

std::unique_ptr<ExportFile> createExportFile(App& app, const ExportCommand& command) {
    const QString folder = app.GetOutputtFolder();
    removeStaleTemporaryFiles(folder, command.fileName());
    const QString path = folder + QLatin1Char('/') + command.fileName();
    FileMethods::SetPermissions(path);
    return std::make_unique<ExportFile>(path);
}

void appendDot(App& app) {
    app.log().append(QStringLiteral("."));
    app.ui().redraw();
}

void finish(App& app, qint64 count) {
    StringFunctions::EndofExtract(count);
    app.ui().setCursor(Cursor::PointingHand);
}

void reportNotWritten(App& app, const ExportCommand& command, bool endDotLine) {
    if (endDotLine) app.log().append(nativeEol());
    app.log().append(command.fileName() + QStringLiteral(" not written"));
    finish(app, 0);
}

void checkStop(const App& app) {
    if (app.stopRequested()) throw ExportStopped{};
}

void writeHeader(CsvWriter& out, const QString& header) {
    // The titles hold no comma of their own; each becomes one field.
    for (const QString& title : header.split(App::Comma()))
        out.text(title);
    out.endLine();
}

QueryTuning tuneQuery(App& app, QueryShape shape) {
    // Only a live connection is tuned; the closing one runs its own pragmas.
    return QueryTuning(app.db, app.isConnected && !app.isClosing ? shape : QueryShape::Lookups);
}

void runStandardExport(App& app, const StandardExport& plan) {
    if (!plan.notice.isEmpty()) app.log().append(plan.notice + nativeEol());
    announce(app, plan.command);

    const QueryTuning tuning = tuneQuery(app, plan.shape);
    std::optional<RowSet> rows = app.GetData(plan.query);
    if (app.stopRequested()) {
        reportNotWritten(app, plan.command, false);
        return;
    }
    if (!rows || rows->AfterLastRow()) {
        reportNothingFound(app, plan.command);
        finish(app, 0);
        return;
    }

    std::unique_ptr<ExportFile> file = createExportFile(app, plan.command);
    CsvWriter out(file->device(), plan.command.fileName());
    writeHeader(out, plan.header);

    const std::unique_ptr<RowWriter> writer = plan.bind(*rows);
    qint64 written = 0;
    qint64 read = 0;
    bool dotted = false;
    try {
        while (!rows->AfterLastRow()) {
            checkStop(app);
            switch (plan.progress) {
            case Progress::EveryThousandRead:
                if (++read % 1000 == 0) {
                    appendDot(app);
                    dotted = true;
                }
                break;
            case Progress::BeforeEveryThousandWritten:
                if (written % 1000 == 0) {
                    appendDot(app);
                    dotted = true;
                }
                break;
            case Progress::None:
                break;
            }
            if (writer->write(*rows, out)) ++written;
            rows->MoveNext();
        }
    } catch (const ExportStopped&) {
        file.reset();
        reportNotWritten(app, plan.command, dotted);
        return;
    } catch (const DatabaseError&) {
        // A step cut short by the stop is the stop itself; any other failure ends the command.
        if (!app.stopRequested()) throw;
        file.reset();
        reportNotWritten(app, plan.command, dotted);
        return;
    }
    rows->Close();
    out.flush();
    file->commit();

    finish(app, written);
}

} // namespace kinloom::exports
