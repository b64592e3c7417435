#include "cli/ConcurrentExports.h"

#include "app/App.h"
#include "cli/RecordedOutput.h"
#include "cli/StopSignals.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"
#include "export/ExportFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace kinloom::cli {

namespace {

constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
// How often a waiting thread looks at the stop signal, which cannot notify anyone.
constexpr std::chrono::milliseconds SignalPoll{50};

struct Job {
    const exports::ExportCommand* command = nullptr;
    RecordedOutput said;
    // Lives until the files are put in place: their complaints are told through it.
    std::unique_ptr<RecordingUserInterface> ui;
    std::function<void()> putInPlace; // empty when the export left nothing to put in place
    std::size_t saidBeforePutInPlace = 0;
    std::exception_ptr fatal;
    bool started = false;
    bool finished = false;
    bool stopped = false; // the stop hook answered true
};

class Scheduler {
public:
    Scheduler(App& app, StopSignals& stopSignals,
              const std::vector<const exports::ExportCommand*>& commands,
              std::optional<qint64> splitLines)
        : app_(app), signals_(stopSignals), splitLines_(splitLines), jobs_(commands.size()) {
        for (std::size_t i = 0; i < commands.size(); ++i)
            jobs_[i].command = commands[i];
    }

    ~Scheduler() { joinWorkers(); }

    // Opens up to `workers` connections; answers how many.
    int openConnections(int workers) {
        const Connection::Access access =
            app_.db.isReadOnly() ? Connection::Access::ReadOnly : Connection::Access::ReadWrite;
        for (int i = 0; i < workers; ++i) {
            try {
                auto connection = std::make_unique<Connection>(*app_.dbFile, access);
                // The connection settings of the schema step; the tables are there already.
                schema::applySettings(*connection);
                connections_.push_back(std::move(connection));
            } catch (const DatabaseError&) {
                break; // fewer workers, or none: the exports still run
            }
        }
        current_ = std::make_unique<std::atomic<std::size_t>[]>(connections_.size());
        for (std::size_t w = 0; w < connections_.size(); ++w)
            current_[w] = None;
        return static_cast<int>(connections_.size());
    }

    bool run() {
        for (std::size_t w = 0; w < connections_.size(); ++w) {
            signals_.watch(static_cast<int>(w) + 1, connections_[w].get());
            workers_.emplace_back([this, w] { work(w); });
        }
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            waitUntilFinished(i);
            Job& job = jobs_[i];
            if (!job.started) break; // a stop signal came first; a run in turn ends here too
            tell(job, i);
            if (job.fatal) {
                joinWorkers();
                const std::exception_ptr fatal = job.fatal;
                return app_.RunGuarded([fatal] { std::rethrow_exception(fatal); });
            }
            if (job.stopped) break;
        }
        joinWorkers();
        return true;
    }

    void closeConnections(const std::function<void(Connection&)>& closing) {
        joinWorkers();
        for (auto& connection : connections_)
            closing(*connection);
        connections_.clear();
    }

private:
    bool stopsFor(std::size_t index) const {
        return StopSignals::received() != 0 || firstFatal_.load() < index;
    }

    void work(std::size_t worker) {
        for (;;) {
            std::size_t index = None;
            {
                std::unique_lock lock(mutex_);
                if (next_ >= jobs_.size()) break;
                index = next_++;
                // Two exports of the same file would write and clean up the same temporary
                // files: the later one starts once the earlier one is in place.
                while (!stopsFor(index) && samePendingBefore(index))
                    changed_.wait_for(lock, SignalPoll);
                jobs_[index].started = !stopsFor(index);
                current_[worker] = index;
            }
            if (jobs_[index].started) runJob(jobs_[index], index, *connections_[worker]);
            {
                std::lock_guard lock(mutex_);
                current_[worker] = None;
                jobs_[index].finished = true;
            }
            changed_.notify_all();
        }
    }

    bool samePendingBefore(std::size_t index) const {
        for (std::size_t k = told_; k < index; ++k)
            if (jobs_[k].command->stem() == jobs_[index].command->stem()) return true;
        return false;
    }

    void runJob(Job& job, std::size_t index, Connection& connection) {
        job.ui = std::make_unique<RecordingUserInterface>(job.said);
        RecordingUserInterface& ui = *job.ui;
        StatusLog log;
        log.subscribe([&job](const QString& text) { job.said.add(text); });
        exports::ExportHooks hooks;
        hooks.stopRequested = [this, &job, index] {
            if (!stopsFor(index)) return false;
            job.stopped = true;
            return true;
        };
        hooks.putInPlace = [&job](std::function<void()> step) {
            job.putInPlace = std::move(step);
            job.saidBeforePutInPlace = job.said.size();
        };
        exports::ExportContext context{&connection,
                                       log,
                                       ui,
                                       [this] {
                                           // The application object belongs to no thread in
                                           // particular; one at a time.
                                           std::lock_guard lock(appMutex_);
                                           return app_.GetOutputtFolder();
                                       },
                                       exports::exportFiles(exports::shownTo(ui)),
                                       std::move(hooks),
                                       splitLines_};
        try {
            exports::runExport(context, *job.command);
        } catch (...) {
            job.fatal = std::current_exception();
            stopAfter(index);
        }
    }

    // An export that ends the application: every export after it stops now, and a statement
    // under way on their connections is interrupted (a long sort does not ask the stop hook).
    void stopAfter(std::size_t index) {
        std::size_t first = firstFatal_.load();
        while (index < first && !firstFatal_.compare_exchange_weak(first, index)) {
        }
        for (std::size_t w = 0; w < connections_.size(); ++w) {
            const std::size_t running = current_[w].load();
            if (running != None && running > index) connections_[w]->interrupt();
        }
        changed_.notify_all();
    }

    void waitUntilFinished(std::size_t index) {
        std::unique_lock lock(mutex_);
        while (!jobs_[index].finished)
            changed_.wait_for(lock, SignalPoll);
    }

    // Puts the job's files in place and tells what it said, as the run in turn would have: when
    // putting in place fails, nothing it said after that point is told.
    void tell(Job& job, std::size_t index) {
        if (job.putInPlace) {
            try {
                job.putInPlace();
            } catch (...) {
                job.said.truncate(job.saidBeforePutInPlace);
                job.fatal = std::current_exception();
                stopAfter(index);
            }
            job.putInPlace = {};
        }
        job.said.replay(app_.log(), app_.ui());
        {
            std::lock_guard lock(mutex_);
            told_ = index + 1;
        }
        changed_.notify_all();
    }

    void joinWorkers() {
        for (std::thread& worker : workers_)
            if (worker.joinable()) worker.join();
        for (std::size_t w = 0; w < connections_.size(); ++w)
            signals_.watch(static_cast<int>(w) + 1, nullptr);
    }

    App& app_;
    StopSignals& signals_;
    std::optional<qint64> splitLines_;
    std::vector<Job> jobs_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::unique_ptr<std::atomic<std::size_t>[]> current_; // each worker's job, or None
    std::vector<std::thread> workers_;
    std::atomic<std::size_t> firstFatal_{None}; // the first export that ends the application
    std::mutex mutex_;                          // next_, told_ and every job's flags
    std::condition_variable changed_;
    std::size_t next_ = 0; // the next export a worker takes
    std::size_t told_ = 0; // the exports before this one have been told and put in place
    std::mutex appMutex_;
};

} // namespace

std::optional<bool> runConcurrently(App& app, StopSignals& stopSignals,
                                    const std::vector<const exports::ExportCommand*>& commands,
                                    int workers, std::optional<qint64> splitLines,
                                    const std::function<void(Connection&)>& closing) {
    Scheduler scheduler(app, stopSignals, commands, splitLines);
    if (scheduler.openConnections(workers) == 0) return std::nullopt;
    const bool carriedOn = scheduler.run();
    scheduler.closeConnections(closing);
    return carriedOn;
}

} // namespace kinloom::cli
