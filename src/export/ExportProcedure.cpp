#include "export/ExportProcedure.h"

#include "app/App.h"
#include "export/ExportFile.h"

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

std::unique_ptr<ExportFile> createExportFile(App& app, const ExportCommand& command) {
    const QString path = app.GetOutputtFolder() + QLatin1Char('/') + command.fileName();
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
    if (!rows || rows->AfterLastRow()) {
        reportNothingFound(app, plan.command);
        finish(app, 0);
        return;
    }

    const std::unique_ptr<ExportFile> file = createExportFile(app, plan.command);
    CsvWriter out(file->device(), plan.command.fileName());
    writeHeader(out, plan.header);

    const std::unique_ptr<RowWriter> writer = plan.bind(*rows);
    qint64 written = 0;
    qint64 read = 0;
    while (!rows->AfterLastRow()) {
        switch (plan.progress) {
        case Progress::EveryThousandRead:
            if (++read % 1000 == 0) appendDot(app);
            break;
        case Progress::BeforeEveryThousandWritten:
            if (written % 1000 == 0) appendDot(app);
            break;
        case Progress::None:
            break;
        }
        if (writer->write(*rows, out)) ++written;
        rows->MoveNext();
    }
    rows->Close();
    out.flush();
    file->commit();

    finish(app, written);
}

} // namespace kinloom::exports
