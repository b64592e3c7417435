#include "export/ExportRun.h"

#include "app/App.h"
#include "db/DatabaseError.h"

namespace kinloom::exports {

namespace {

// Thrown between rows when the stop hook answers true.
struct Stopped {};

struct QueryAnswer {
    std::optional<RowSet> rows; // positioned on the first row; nothing when failed or empty
    bool failed = false;
};

QueryAnswer runQuery(ExportContext& context, const QString& sql) {
    if (!context.database) return {std::nullopt, true};
    try {
        const QByteArray text = sql.toUtf8();
        RowSet rows(context.database->prepare(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size()))));
        if (rows.AfterLastRow()) return {};
        return {std::optional<RowSet>(std::move(rows)), false};
    } catch (const DatabaseError& error) {
        // A query cut short because the run is being stopped is no fault to report.
        if (!context.stopRequested()) reportDatabaseError(context, error);
        return {std::nullopt, true};
    }
}

std::optional<qint64> countRows(ExportContext& context, const QString& sql) {
    if (sql.isEmpty() || !context.database || !context.hooks.progress) return std::nullopt;
    try {
        const QByteArray text = sql.toUtf8();
        Statement count = context.database->prepare(
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        if (count.step()) return count.int64(0);
    } catch (const DatabaseError&) {
        // The total is a courtesy; the run itself meets and reports any real fault.
    }
    return std::nullopt;
}

class Run {
public:
    Run(ExportContext& context, const ExportCommand& command, const ExportPlan& plan)
        : context_(context), command_(command), plan_(plan) {}

    void execute() {
        announce();
        // Only a live connection is tuned; its settings come back when the run ends.
        std::optional<QueryTuning> tuning;
        if (context_.database) tuning.emplace(*context_.database, plan_.shape);
        total_ = countRows(context_, plan_.countQuery);
        QueryAnswer answer = runQuery(context_, plan_.query);
        if (context_.stopRequested()) return notWritten();
        if (!answer.rows) return nothingFound(answer.failed);
        writeFile(*answer.rows);
    }

private:
    void announce() {
        StatusLog& log = context_.log;
        if (!plan_.notice.isEmpty()) log.append(plan_.notice + nativeEol());
        log.append(QStringLiteral("Writing to ") + command_.fileName() + QStringLiteral(" ") +
                   nativeEol());
        if (!plan_.secondStatusLine.isEmpty()) log.append(plan_.secondStatusLine + nativeEol());
        context_.ui.setCursor(Cursor::Wait);
        context_.ui.redraw(); // the status lines are on the screen before the query runs
    }

    QString targetPath() const {
        return context_.outputFolder() + QLatin1Char('/') + command_.fileName();
    }

    void nothingFound(bool failed) {
        // A failed query (a locked or damaged database, or none connected) says nothing about
        // the data: an earlier file stays. Only a real empty result leaves an empty file.
        if (!failed && plan_.emptyResultLeavesEmptyFile) context_.openOutput(targetPath())->commit();
        context_.log.append(QStringLiteral("No %1 %2 found")
                                .arg(QString::fromLatin1(command_.service),
                                     QString::fromLatin1(command_.kind)));
        finish(0);
    }

    void writeFile(RowSet& rows) {
        std::unique_ptr<ExportOutput> output = context_.openOutput(targetPath());
        CsvWriter out(output->device(), command_.fileName());
        // The titles hold no comma of their own; each becomes one field.
        for (const QString& title : plan_.header.split(QLatin1Char(',')))
            out.text(title);
        out.endLine();
        try {
            const std::unique_ptr<RowWriter> writer = plan_.bind(context_, rows);
            while (!rows.AfterLastRow()) {
                if (context_.stopRequested()) throw Stopped{};
                writeRow(*writer, rows, out);
                rows.MoveNext();
            }
        } catch (const Stopped&) {
            output.reset();
            return notWritten();
        } catch (const DatabaseError& error) {
            // A step cut short by the stop is the stop itself.
            const bool stopping = context_.stopRequested();
            if (!stopping && !plan_.databaseErrorStopsCommand) throw;
            output.reset();
            // The first failure is told once: every later row would most likely fail the same
            // way, and the rows written so far are not the whole export.
            if (!stopping) reportDatabaseError(context_, error);
            return notWritten();
        }
        rows.Close();
        out.flush();
        output->commit();
        if (plan_.endsDotLine) context_.log.append(nativeEol());
        finish(counted_);
    }

    void writeRow(RowWriter& writer, const RowSet& row, CsvWriter& out) {
        ++read_;
        switch (plan_.progress) {
        case Progress::EveryThousandRead:
            if (read_ % 1000 == 0) dot();
            break;
        case Progress::BeforeEveryThousandWritten:
            if (counted_ % 1000 == 0) dot();
            break;
        case Progress::EveryHundredTrees:
        case Progress::None:
            break;
        }
        const RowOutcome outcome = writer.write(row, out);
        if (outcome == RowOutcome::Counted) ++counted_;
        if (plan_.progress == Progress::EveryHundredTrees && outcome != RowOutcome::Skipped) {
            // Tested for every tree whose base person was found, counted or not.
            if (counted_ % 100 == 0)
                dot();
            else
                context_.ui.redraw();
        }
        if (context_.hooks.progress) context_.hooks.progress(read_, total_);
    }

    void dot() {
        context_.log.append(QStringLiteral("."));
        dotted_ = true;
        context_.ui.redraw();
    }

    // The file was dropped and the earlier one stays: "<file> not written" and no count.
    void notWritten() {
        if (plan_.endsDotLine || dotted_) context_.log.append(nativeEol());
        context_.log.append(command_.fileName() + QStringLiteral(" not written"));
        finish(0);
    }

    void finish(qint64 count) {
        endOfExtract(context_.log, count);
        context_.ui.setCursor(Cursor::PointingHand);
    }

    ExportContext& context_;
    const ExportCommand& command_;
    const ExportPlan& plan_;
    std::optional<qint64> total_;
    qint64 read_ = 0;
    qint64 counted_ = 0;
    bool dotted_ = false;
};

} // namespace

void runExport(ExportContext& context, const ExportCommand& command, const ExportPlan& plan) {
    Run(context, command, plan).execute();
}

void reportDatabaseError(ExportContext& context, const std::exception& error) {
    showMessage(context.ui, QStringLiteral("App.GetData Database Error: ") +
                                QString::fromUtf8(error.what()));
}

} // namespace kinloom::exports
