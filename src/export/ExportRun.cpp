#include "export/ExportRun.h"

#include "core/Errors.h"
#include "core/Query.h"
#include "core/StatusLog.h"
#include "core/UserInterface.h"
#include "db/DatabaseError.h"
#include "export/ExportFile.h"
#include "export/ExportLock.h"
#include "export/FileSet.h"
#include "export/PartFiles.h"

#include <QBuffer>
#include <QDir>
#include <new>
#include <optional>
#include <string>

namespace kinloom::exports {

namespace {

// Thrown between rows when the stop hook answers true.
struct Stopped {};

QueryAnswer runQuery(ExportContext& context, const QString& sql) {
    return kinloom::runQuery(context.database, sql, context.ui,
                             [&context] { return context.stopRequested(); });
}

std::optional<qint64> countRows(ExportContext& context, const QString& sql) {
    if (sql.isEmpty() || !context.database || !context.hooks.progress) return std::nullopt;
    try {
        Statement count = context.database->prepare(sql);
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

    // Every error an export can meet in its data, its file or its memory stops this export
    // alone: the unfinished file is dropped where the error unwinds it, the earlier file stays,
    // and the message is told once. Anything else is no export's to handle.
    void execute() {
        announce();
        try {
            const Outcome outcome = readAndWrite();
            if (outcome.commit) putInPlace(outcome.commit);
            report(outcome);
        } catch (const DatabaseError& error) {
            // A step cut short by the stop is the stop itself.
            if (!context_.stopRequested()) showQueryError(context_.ui, error);
            notWritten();
        } catch (const MissingColumnError& error) {
            showQueryError(context_.ui, error);
            notWritten();
        } catch (const FileError& error) {
            stop(QString::fromUtf8(error.what()));
        } catch (const std::bad_alloc&) {
            stop(QStringLiteral("Could not write %1: the program ran out of memory")
                     .arg(target_.isEmpty() ? command_.fileName()
                                            : QDir::toNativeSeparators(target_)));
        }
    }

private:
    enum class Result { NotWritten, NothingFound, Written };

    // How the reading part of a run ended, and the step that puts what it wrote in place.
    struct Outcome {
        Result result = Result::NotWritten;
        std::function<void()> commit;       // empty: nothing to put in place
        std::vector<PartFiles::Part> parts; // written in parts: their names and records
    };

    // Runs the query and writes its rows. Every use of the connection ends here: what is put in
    // place afterwards may wait for other exports, and the connection may serve one of them.
    Outcome readAndWrite() {
        // Only a live connection is tuned; its settings come back when the rows are read.
        std::optional<QueryTuning> tuning;
        if (context_.database) tuning.emplace(*context_.database, plan_.shape);
        progress_.total = countRows(context_, plan_.countQuery);
        // The stage, and the total, are worth showing while the query sorts, before the first
        // row comes.
        tell(RunStage::Query);
        QueryAnswer answer = runQuery(context_, plan_.query);
        if (context_.stopRequested()) return {};
        if (!answer.rows) return nothingFound(answer.failed);
        if (context_.layout.splitLines)
            return writeParts(*answer.rows, *context_.layout.splitLines);
        return writeFile(*answer.rows);
    }

    void announce() {
        StatusLog& log = context_.log;
        if (!plan_.notice.isEmpty()) log.append(plan_.notice + nativeEol());
        log.append(QStringLiteral("Writing to ") + command_.fileName() + QStringLiteral(" ") +
                   nativeEol());
        if (!plan_.secondStatusLine.isEmpty()) log.append(plan_.secondStatusLine + nativeEol());
        context_.ui.setCursor(Cursor::Wait);
        context_.ui.redraw(); // the status lines are on the screen before the query runs
    }

    // The export's file in the output folder; remembered, so that a message can name it.
    QString targetPath(const QString& folder) {
        target_ = folder + QLatin1Char('/') + command_.fileName();
        return target_;
    }

    Outcome nothingFound(bool failed) {
        // A failed query (a locked or damaged database, or none connected) says nothing about
        // the data: an earlier file stays. Only a real empty result leaves an empty file.
        Outcome outcome{Result::NothingFound, {}, {}};
        if (!failed && plan_.emptyResultLeavesEmptyFile) {
            std::shared_ptr<ExportOutput> output =
                context_.openOutput(targetPath(preparedFolder()));
            // The file's put-in-place removes the parts an earlier split run of the export left.
            outcome.commit = [output] { output->commit(); };
        }
        return outcome;
    }

    Outcome writeFile(RowSet& rows) {
        std::unique_ptr<ExportOutput> output = context_.openOutput(targetPath(preparedFolder()));
        CsvWriter out(output->device(), target_);
        writeHeader(out);
        if (!writeRows(rows, out, [] {})) return {};
        out.flush();
        return {Result::Written,
                [output = std::shared_ptr<ExportOutput>(std::move(output))] { output->commit(); },
                {}};
    }

    // Each row is written on its own into memory, where its records are counted, and then goes
    // to the part it fits in. This costs a copy per row, which the path without parts never pays.
    // Rows the plan keeps together are gathered first and go to their part as one.
    Outcome writeParts(RowSet& rows, qint64 limit) {
        QByteArray header;
        {
            QBuffer device(&header);
            device.open(QIODevice::WriteOnly);
            CsvWriter out(device, command_.fileName());
            writeHeader(out);
            out.flush();
        }
        const QString folder = preparedFolder();
        const QString target = targetPath(folder);
        auto parts = std::make_shared<PartFiles>(folder, command_.stem(), header, limit,
                                                 shownTo(context_.ui));
        QByteArray row;
        QBuffer device(&row);
        device.open(QIODevice::WriteOnly);
        CsvWriter out(device, target);
        std::optional<int> keyColumn;
        if (!plan_.keepTogether.empty()) keyColumn = rows.column(plan_.keepTogether);
        QByteArray together; // the rows of the current key not yet given to a part
        qint64 togetherRecords = 0;
        std::string togetherKey;
        const auto addTogether = [&] {
            parts->addRow(together, togetherRecords);
            together.resize(0);
            togetherRecords = 0;
        };
        const bool written = writeRows(rows, out, [&] {
            out.flush();
            const qint64 records = countRecords(row);
            if (keyColumn) {
                const std::string_view key = rows.bytes(*keyColumn);
                if (key != togetherKey) {
                    addTogether();
                    togetherKey.assign(key);
                }
                together += row;
                togetherRecords += records;
            } else {
                parts->addRow(row, records);
            }
            row.resize(0); // keeps its room for the next row
            device.seek(0);
        });
        if (!written) return {};
        addTogether();
        parts->finish(); // the last part is on the disk before its turn to be put in place
        return {Result::Written, [parts] { parts->commit(); }, parts->parts()};
    }

    // The first line of the file, and of each part.
    void writeHeader(CsvWriter& out) {
        if (context_.layout.byteOrderMark) out.byteOrderMark();
        // The titles hold no comma of their own; each becomes one field.
        for (const QString& title : plan_.header.split(QLatin1Char(',')))
            out.text(title);
        out.endLine();
    }

    // Writes every row, calling afterRow after each. False when the stop hook stopped the
    // command; errors propagate, and the caller's output is dropped on the way out.
    template <typename AfterRow> bool writeRows(RowSet& rows, CsvWriter& out, AfterRow afterRow) {
        try {
            std::unique_ptr<RowWriter> writer;
            while (!rows.afterLastRow()) {
                if (context_.stopRequested()) throw Stopped{};
                writeRow(writer, rows, out);
                afterRow();
                rows.moveNext();
            }
        } catch (const Stopped&) {
            return false;
        }
        rows.close();
        return true;
    }

    // The one place a finished file (or set of parts) is committed; it throws FileError when
    // that fails, which the run reports as its own.
    void putInPlace(const std::function<void()>& commit) {
        if (context_.hooks.waitForTurn && !context_.hooks.waitForTurn()) return;
        commit();
    }

    QString outputFolder() const { return context_.outputFolder(); }

    // The folder the export's files go to, where a run killed while it put this export's files
    // in place is first undone, so that the new files replace one complete earlier set. The
    // export's lock is held from here until the run ends: what it restores, clears and replaces
    // is no other live run's.
    QString preparedFolder() {
        const QString folder = outputFolder();
        if (!lock_) lock_.emplace(folder, command_.stem());
        if (restoreFileSet(folder, command_.stem()))
            context_.log.append(QStringLiteral("Restored the earlier files of ") +
                                command_.fileName() + QStringLiteral(" after an interrupted run") +
                                nativeEol());
        return folder;
    }

    // The writer is bound to the rows' columns as the first row is mapped, after that row's
    // progress step: a column the rows lack ends the run where the first row's mapping meets it.
    void writeRow(std::unique_ptr<RowWriter>& writer, const RowSet& row, CsvWriter& out) {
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
        if (!writer) {
            writer = plan_.bind(context_, row);
            if (context_.hooks.progress)
                writer->tellStages([this](RunStage stage) { tell(stage); });
        }
        const RowOutcome outcome = writer->write(row, out);
        if (outcome == RowOutcome::Counted) ++counted_;
        if (plan_.progress == Progress::EveryHundredTrees && outcome != RowOutcome::Skipped) {
            // Tested for every tree whose base person was found, counted or not.
            if (counted_ % 100 == 0)
                dot();
            else
                context_.ui.redraw();
        }
        if (context_.hooks.progress) {
            progress_.read = read_;
            progress_.counted = counted_;
            tell(RunStage::Rows);
        }
    }

    void tell(RunStage stage) {
        progress_.stage = stage;
        if (context_.hooks.progress) context_.hooks.progress(progress_);
    }

    void dot() {
        context_.log.append(QStringLiteral("."));
        dotted_ = true;
        context_.ui.redraw();
    }

    void report(const Outcome& outcome) {
        switch (outcome.result) {
        case Result::NotWritten:
            return notWritten();
        case Result::NothingFound:
            context_.log.append(QStringLiteral("No %1 %2 found")
                                    .arg(QString::fromLatin1(command_.service),
                                         QString::fromLatin1(command_.kind)));
            return finish(0);
        case Result::Written:
            break;
        }
        // A file that fits the limit is reported as it is without parts; a split one lists its
        // parts on lines of their own before the count.
        const bool split = outcome.parts.size() > 1;
        if (plan_.endsDotLine || (split && dotted_)) context_.log.append(nativeEol());
        if (split)
            for (const PartFiles::Part& part : outcome.parts)
                context_.log.append(QStringLiteral("Wrote %1 (%2 %3)")
                                        .arg(part.fileName)
                                        .arg(part.records)
                                        .arg(part.records == 1 ? QStringLiteral("record")
                                                               : QStringLiteral("records")) +
                                    nativeEol());
        finish(counted_);
    }

    // The command stops with its message (a file error without words shows none).
    void stop(const QString& message) {
        if (!message.isEmpty()) showMessage(context_.ui, message);
        notWritten();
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
    QString target_;
    std::optional<ExportLock> lock_;
    RunProgress progress_; // what the progress hook is told
    qint64 read_ = 0;
    qint64 counted_ = 0;
    bool dotted_ = false;
};

} // namespace

void runExport(ExportContext& context, const ExportCommand& command, const ExportPlan& plan) {
    Run(context, command, plan).execute();
}

} // namespace kinloom::exports
