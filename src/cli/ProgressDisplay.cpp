#include "cli/ProgressDisplay.h"

#include "cli/ConsoleText.h"
#include "cli/Terminal.h"
#include "export/ExportCatalog.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kinloom::cli {

namespace {
using namespace std::chrono_literals;

// At most this often: fast enough to look live, slow enough to cost nothing and not to flicker.
constexpr auto RedrawInterval = 250ms;
// More running exports than this share a summary line.
constexpr int MostLines = 8;

bool showsOn(ProgressMode mode, std::FILE* out, std::FILE* err) {
    switch (mode) {
    case ProgressMode::Never:
        return false;
    case ProgressMode::Always:
        enableCursorControl(err);
        return true;
    case ProgressMode::Auto:
        break;
    }
    // The program that reads a pipe (tee, say) may print the status log on the same terminal,
    // where the display, not knowing when, could not make room for it: the two would run into
    // each other. A console that cannot move the cursor would show the redraws one after another.
    return isTerminal(err) && !isPipe(out) && enableCursorControl(err);
}

// Writes the bytes; false when they did not all reach the stream.
bool put(std::FILE* stream, const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    errno = 0;
#ifdef Q_OS_WIN
    ::SetLastError(ERROR_SUCCESS);
#endif
    return writeUtf8(stream, bytes);
}

// After a write failed: whether the program reading the pipe (or socket) has closed its end.
bool readerGone() {
#ifdef Q_OS_WIN
    // The C library's error for a pipe without reader depends on its version; the system's does
    // not.
    const DWORD error = ::GetLastError();
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return true;
#endif
    return errno == EPIPE;
}
} // namespace

ProgressDisplay::ProgressDisplay(ProgressMode mode, int exports, std::FILE* out, std::FILE* err)
    : out_(out), err_(err), shown_(showsOn(mode, out, err)),
      holdOut_(shown_ && isTerminal(out) && isTerminal(err)), count_(exports) {
    if (!shown_) return;
    try {
        ticker_ = std::thread([this] { tick(); });
    } catch (const std::system_error&) {
        // No thread to be had: the display is drawn as exports start, and not in between.
    }
}

ProgressDisplay::~ProgressDisplay() {
    finish();
}

std::function<void(const exports::RunProgress&)>
ProgressDisplay::begin(int place, const exports::ExportCommand& command) {
    if (!shown_) return {};
    std::lock_guard lock(mutex_);
    Running running{{}, std::make_shared<Counter>(), {}};
    ExportProgress& progress = running.shown;
    progress.place = place;
    progress.count = count_;
    progress.name = command.stem();
    // A tree walk reads a row per match and counts the trees it finds (how many, only the walk
    // tells); every other export reads a row per line (before its filter).
    if (std::holds_alternative<exports::WalkedTreesSource>(command.source)) {
        progress.unit = QStringLiteral("matches");
        progress.countedUnit = QStringLiteral("trees");
    } else {
        progress.unit = QStringLiteral("rows");
    }
    progress.started = ProgressClock::now();
    running_.push_back(running);
    // A run that starts is shown at once; a short one may end before the next tick.
    drawIfDue(progress.started);
    return [counter = running.counter](const exports::RunProgress& told) {
        counter->done.store(told.read, std::memory_order_relaxed);
        counter->total.store(told.total.value_or(-1), std::memory_order_relaxed);
        counter->counted.store(told.counted, std::memory_order_relaxed);
        counter->stage.store(told.stage, std::memory_order_relaxed);
    };
}

void ProgressDisplay::end(int place) {
    if (!shown_) return;
    std::lock_guard lock(mutex_);
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [place](const Running& r) { return r.shown.place == place; }),
                   running_.end());
}

void ProgressDisplay::writeOut(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    if (!holdOut_ || finished_) {
        putOut(bytes);
        return;
    }
    held_ += bytes;
    const qsizetype lineEnd = held_.lastIndexOf('\n');
    if (lineEnd < 0) return;
    erase();
    putOut(held_.left(lineEnd + 1));
    held_.remove(0, lineEnd + 1);
    atLineStart_ = true;
}

void ProgressDisplay::writeErr(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    erase();
    // What standard output said before the message comes before it on the screen too.
    flushHeld();
    put(err_, bytes);
    if (!bytes.isEmpty()) atLineStart_ = bytes.endsWith('\n');
}

void ProgressDisplay::finish() {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        finished_ = true;
        erase();
        flushHeld();
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
}

void ProgressDisplay::tick() {
    std::unique_lock lock(mutex_);
    while (!finished_) {
        wake_.wait_for(lock, RedrawInterval / 2);
        if (!finished_) drawIfDue(ProgressClock::now());
    }
}

// Called with mutex_ held.
void ProgressDisplay::drawIfDue(ProgressClock::time_point now) {
    if (finished_ || !atLineStart_ || now - lastDraw_ < RedrawInterval) return;
    lastDraw_ = now;
    const TerminalSize size = terminalSize(err_);
    std::vector<ExportProgress> running;
    for (Running& r : running_) {
        ExportProgress progress = r.shown;
        progress.stage = r.counter->stage.load(std::memory_order_relaxed);
        progress.done = r.counter->done.load(std::memory_order_relaxed);
        progress.counted = r.counter->counted.load(std::memory_order_relaxed);
        if (const qint64 total = r.counter->total.load(std::memory_order_relaxed); total >= 0)
            progress.total = total;
        // The pace of the rows alone: the time a query or a person table took says nothing
        // about it.
        if (progress.stage != exports::RunStage::Rows)
            r.left.restart();
        else
            progress.left = r.left.update(now, progress.done, progress.total);
        running.push_back(std::move(progress));
    }
    const QStringList lines = progressLines(std::move(running), now, size.columns,
                                            std::clamp(size.rows - 2, 1, MostLines));
    erase();
    if (lines.isEmpty()) return;
    // The cursor goes back to the start of the display as soon as it is drawn, so that erasing
    // it is clearing from there to the end of the screen, whatever rows its lines take by then:
    // a terminal made narrower meanwhile wraps them anew into more rows (most terminals do),
    // which going up by the rows they took when drawn would not reach.
    QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8() + '\r';
    if (lines.size() > 1) bytes += "\x1b[" + QByteArray::number(lines.size() - 1) + 'A';
    put(err_, bytes);
    onScreen_ = true;
}

// Called with mutex_ held. Clears the display and what is below it; the cursor is at its start.
void ProgressDisplay::erase() {
    if (!onScreen_) return;
    put(err_, "\x1b[J");
    onScreen_ = false;
}

// Called with mutex_ held.
void ProgressDisplay::putOut(const QByteArray& bytes) {
    if (outClosed_ || put(out_, bytes) || !readerGone()) return;
    outClosed_ = true;
    if (outputCloses_) outputCloses_();
}

// Called with mutex_ held.
void ProgressDisplay::flushHeld() {
    if (held_.isEmpty()) return;
    putOut(held_);
    held_.clear();
    atLineStart_ = false;
}

} // namespace kinloom::cli
