#include "cli/ConcurrentExports.h"

#include "app/Workplace.h"
#include "cli/ProgressDisplay.h"
#include "cli/RecordedOutput.h"
#include "cli/StopSignals.h"
#include "core/StatusLog.h"
#include "core/UserInterface.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"
#include "export/ExportCatalog.h"
#include "export/ExportFile.h"
#include "export/ExportRun.h"
#include "export/ProgramContext.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace kinloom::cli {

namespace {

constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
// How often a waiting thread looks at the stop signal, which cannot notify anyone.
constexpr std::chrono::milliseconds SignalPoll{50};

struct Job {
    const exports::ExportCommand* command = nullptr;
    exports::ExportPlan plan; // made before the thread starts (see the Scheduler's constructor)
    RecordedOutput said;
    std::thread thread; // runs the export, and puts its files in place when its turn comes
    std::exception_ptr fatal;
    bool started = false;
    bool finished = false; // its thread will do nothing more
    bool stopped = false;  // the stop hook answered true
};

// Each export runs on a thread of its own, which holds one of the connections while it reads and
// gives it back before it waits for its turn to put its files in place. So every file object an
// export makes is made, put in place and destroyed on that one thread, while the connections go
// on serving the exports after it.
class Scheduler {
public:
    explicit Scheduler(const JobsPlan& plan)
        : plan_(plan), signals_(plan.stopSignals), display_(plan.display), layout_(plan.layout),
          jobs_(plan.commands.size()) {
        const auto& commands = plan.commands;
        // The plans are made here, on the calling thread, and not by the exports' threads: a
        // plan may match its query with a regular expression (the count of a whole table), and
        // no regular expression may run on those threads (see StagedFile::removeStale).
        for (std::size_t i = 0; i < commands.size(); ++i) {
            jobs_[i].command = commands[i];
            jobs_[i].plan = exports::planFor(*commands[i]);
        }
    }

    ~Scheduler() { end(); }

    // Opens up to `workers` connections; answers how many.
    int openConnections(int workers) {
        const Connection::Access access =
            plan_.readOnly ? Connection::Access::ReadOnly : Connection::Access::ReadWrite;
        for (int i = 0; i < workers; ++i) {
            try {
                auto connection = std::make_unique<Connection>(plan_.databaseFile, access);
                // The connection settings of the schema step; the tables are there already.
                schema::applySettings(*connection);
                connections_.push_back(std::move(connection));
            } catch (const DatabaseError&) {
                break; // fewer workers, or none: the exports still run
            }
        }
        current_ = std::make_unique<std::atomic<std::size_t>[]>(connections_.size());
        for (std::size_t w = 0; w < connections_.size(); ++w) {
            current_[w] = None;
            free_.push_back(connections_.size() - 1 - w); // the first connection is taken first
        }
        return static_cast<int>(connections_.size());
    }

    bool run() {
        for (std::size_t w = 0; w < connections_.size(); ++w)
            signals_.watch(static_cast<int>(w) + 1, connections_[w].get());
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            waitUntilFinished(i);
            Job& job = jobs_[i];
            if (!job.started) break; // a stop signal came first; a run in turn ends here too
            job.said.replay(plan_.log, plan_.ui);
            if (job.fatal) {
                end();
                const std::exception_ptr fatal = job.fatal;
                return plan_.guarded([fatal] { std::rethrow_exception(fatal); });
            }
            if (job.stopped) break;
            {
                std::lock_guard lock(mutex_);
                told_ = i + 1;
            }
            changed_.notify_all();
        }
        end();
        return true;
    }

    void closeConnections(const std::function<void(Connection&)>& closing) {
        end();
        for (auto& connection : connections_)
            closing(*connection);
        connections_.clear();
    }

private:
    bool stopsFor(std::size_t index) const {
        return StopSignals::received() != 0 || firstFatal_.load() < index;
    }

    // Starts exports in their order while a connection is free and a thread can be made. Called
    // with mutex_ held.
    void startJobs() {
        while (next_ < jobs_.size() && !free_.empty() && !threadsShort_) {
            const std::size_t index = next_;
            if (stopsFor(index)) {
                // A run in turn would not start it: it is never told.
                jobs_[index].finished = true;
                ++next_;
                continue;
            }
            // Two exports of the same file would write and clean up the same temporary files:
            // the later one starts once the earlier one is in place.
            if (samePendingBefore(index)) break;
            const std::size_t connection = take(index);
            try {
                jobs_[index].thread =
                    std::thread([this, index, connection] { work(index, connection); });
            } catch (const std::system_error&) {
                // The system makes no more threads now (its limit of threads, or no address
                // space for a stack): the export waits until a thread has ended, and runs on
                // the calling thread when none is left (see waitUntilFinished).
                giveBack(connection);
                jobs_[index].started = false;
                --next_;
                threadsShort_ = true;
                break;
            }
            ++threads_;
        }
    }

    // The next export takes a free connection. Called with mutex_ held.
    std::size_t take(std::size_t index) {
        const std::size_t connection = free_.back();
        free_.pop_back();
        current_[connection] = index;
        jobs_[index].started = true;
        ++next_;
        return connection;
    }

    bool samePendingBefore(std::size_t index) const {
        for (std::size_t k = told_; k < index; ++k)
            if (jobs_[k].command->stem() == jobs_[index].command->stem()) return true;
        return false;
    }

    // Runs an export on its own thread, or on the calling thread where no thread could be made.
    void work(std::size_t index, std::size_t connection) {
        bool holding = true;
        try {
            runJob(jobs_[index], index, connection, holding);
        } catch (...) {
            // What no export handles, met while it runs or while it is set up (memory for its
            // log, say), is the application's, as in a run in turn; nothing escapes the thread.
            jobs_[index].fatal = std::current_exception();
            stopAfter(index);
        }
        display_.end(static_cast<int>(index) + 1);
        std::lock_guard lock(mutex_);
        if (holding) giveBack(connection);
        jobs_[index].finished = true;
        // Told under the lock: once it is let go, this thread touches the scheduler no more.
        changed_.notify_all();
    }

    // Called with mutex_ held.
    void giveBack(std::size_t connection) {
        current_[connection] = None;
        free_.push_back(connection);
    }

    void runJob(Job& job, std::size_t index, std::size_t connection, bool& holding) {
        RecordingUserInterface ui(job.said);
        StatusLog log;
        log.subscribe([&job](const QString& text) { job.said.add(text); });
        exports::ExportHooks hooks;
        hooks.stopRequested = [this, &job, index] {
            if (!stopsFor(index)) return false;
            job.stopped = true;
            return true;
        };
        const int place = static_cast<int>(index) + 1;
        hooks.progress = display_.begin(place, *job.command);
        hooks.waitForTurn = [this, index, connection, &holding, place] {
            // Done with its rows: what is left is its turn, which the display does not show.
            display_.end(place);
            std::unique_lock lock(mutex_);
            // The export is done with its connection; the next one may use it meanwhile.
            giveBack(connection);
            holding = false;
            changed_.notify_all();
            while (told_ < index && !ended_ && firstFatal_.load() >= index)
                changed_.wait_for(lock, SignalPoll);
            // The run ended before this export's turn: its files are dropped unseen.
            return told_ >= index;
        };
        // The folder is checked by the export that needs it, as in a run in turn; the check
        // touches no application state, so threads need no lock for it.
        const ExportPlace lent{connections_[connection].get(), log, ui,
                               [folder = plan_.outputFolder] { return namedOutputFolder(folder); }};
        exports::ExportContext context = exports::contextOf(lent, std::move(hooks), layout_);
        exports::runExport(context, *job.command, job.plan);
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

    // Waits for the export's thread to end, starting the exports after it as connections and
    // threads free up.
    void waitUntilFinished(std::size_t index) {
        std::unique_lock lock(mutex_);
        for (;;) {
            joinFinished();
            startJobs();
            if (jobs_[index].finished) break;
            if (!jobs_[index].started && threads_ == 0 && threadsShort_ && !free_.empty()) {
                // Not even one thread can be made, and every export before this one is told: it
                // runs here, as in a run in turn (its turn has come, so it never waits).
                const std::size_t connection = take(index);
                lock.unlock();
                work(index, connection);
                lock.lock();
                threadsShort_ = false; // what it held is given back: ask again for the next
                continue;
            }
            changed_.wait_for(lock, SignalPoll);
        }
    }

    // Joins the threads that have ended, so that their stacks are given back before another
    // thread is asked for. Called with mutex_ held; a finished thread no longer needs it.
    void joinFinished() {
        for (std::size_t k = 0; k < next_; ++k) {
            Job& job = jobs_[k];
            if (!job.finished || !job.thread.joinable()) continue;
            job.thread.join();
            --threads_;
            threadsShort_ = false; // worth asking again
        }
    }

    // Ends the run: exports still waiting for their turn drop their files, and every thread ends.
    void end() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        for (Job& job : jobs_)
            if (job.thread.joinable()) job.thread.join();
        for (std::size_t w = 0; w < connections_.size(); ++w)
            signals_.watch(static_cast<int>(w) + 1, nullptr);
    }

    const JobsPlan& plan_;
    StopSignals& signals_;
    ProgressDisplay& display_;
    const exports::FileLayout layout_;
    std::vector<Job> jobs_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::unique_ptr<std::atomic<std::size_t>[]> current_; // the export on each connection, or None
    std::atomic<std::size_t> firstFatal_{None}; // the first export that ends the application
    std::mutex mutex_;                          // what follows, and every job's flags
    std::condition_variable changed_;
    std::vector<std::size_t> free_; // connections no export holds
    std::size_t next_ = 0;          // the next export to start
    std::size_t told_ = 0;          // the exports before this one have been told and put in place
    std::size_t threads_ = 0;       // threads made and not joined yet
    bool threadsShort_ = false;     // the last thread asked for could not be made
    bool ended_ = false;
};

} // namespace

JobsEnd runConcurrently(const JobsPlan& plan) {
    Scheduler scheduler(plan);
    if (scheduler.openConnections(plan.workers) == 0) return JobsEnd::NotStarted;
    // What the exports tell is printed here, as a run in turn prints it inside its guard.
    bool carriedOn = false;
    plan.guarded([&] { carriedOn = scheduler.run(); });
    scheduler.closeConnections(plan.closing);
    return carriedOn ? JobsEnd::CarriedOn : JobsEnd::MustEnd;
}

} // namespace kinloom::cli
