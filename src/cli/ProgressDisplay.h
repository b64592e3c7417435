#pragma once

#include "cli/CommandLine.h"
#include "cli/ProgressLines.h"
#include "cli/TimeLeft.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kinloom::exports {
struct ExportCommand;
}

namespace kinloom::cli {

// The live progress display of a run on standard error: a line per running export, redrawn in
// place a few times a second and erased when the run ends. Everything the run prints passes
// through it, so that the display is erased before a message or a line of the status log and
// never mixes into them. When standard output is the terminal too, a line of the status log is
// printed once it is complete (the display stands for the dots meanwhile); the bytes are the
// same. Without the display, everything is printed as it comes. Safe to call from any thread.
class ProgressDisplay {
public:
    ProgressDisplay(ProgressMode mode, int exports, std::FILE* out = stdout,
                    std::FILE* err = stderr);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // False when nothing is drawn: the calls below cost nothing then.
    bool shown() const { return shown_; }

    // The export at this place of the run (from 1) starts, and the progress hook that tells
    // the display how far it is (empty while nothing is shown: the run then pays nothing).
    std::function<void(const exports::RunProgress&)> begin(int place,
                                                           const exports::ExportCommand& command);
    // The export has read all it reads (or stopped); it leaves the display.
    void end(int place);

    // Standard output: the status log.
    void writeOut(const QByteArray& bytes);
    // Called once, from the thread that wrote, when a write to standard output finds that the
    // program reading it has gone (a pipe closed at its other end); what follows for standard
    // output is dropped. Set before the run prints.
    void whenOutputCloses(std::function<void()> closed) { outputCloses_ = std::move(closed); }
    // Standard error: a message or a note.
    void writeErr(const QByteArray& bytes);

    // Erases the display for good; what is printed afterwards goes straight out.
    void finish();

private:
    void tick();
    void drawIfDue(ProgressClock::time_point now);
    void erase();
    void flushHeld();
    void putOut(const QByteArray& bytes);

    std::FILE* out_;
    std::FILE* err_;
    const bool shown_;
    const bool holdOut_; // standard output shares the screen: print it in whole lines
    const int count_;

    std::mutex mutex_; // everything below, and every write to either stream
    std::condition_variable wake_;
    // What the progress hook of a running export tells, written by its thread after every row
    // without a lock (a lock per row would cost the run more than the whole display).
    struct Counter {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{-1}; // -1: not known
        std::atomic<qint64> counted{0};
        std::atomic<exports::RunStage> stage{exports::RunStage::Query};
    };
    struct Running {
        ExportProgress shown;
        std::shared_ptr<Counter> counter;
        TimeLeft left; // fed at each redraw while the rows are read
    };
    std::vector<Running> running_;
    QByteArray held_;         // the status log's unfinished line, not on the screen yet
    bool onScreen_ = false;   // the display is on the screen, the cursor at its start
    bool atLineStart_ = true; // nothing printed since the last line break
    bool finished_ = false;
    bool outClosed_ = false; // the reader of standard output has gone
    std::function<void()> outputCloses_;
    ProgressClock::time_point lastDraw_{};
    std::thread ticker_;
};

} // namespace kinloom::cli
