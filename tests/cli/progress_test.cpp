// The progress display of kinloom-extract: its lines, and the live display on a terminal, which
// must leave standard output and the screen exactly as a run without it does.
#include "ScriptedUserInterface.h" // prints QStrings in failures
#include "TempHome.h"
#include "TestDatabase.h"
#include "ToolRun.h"
#include "cli/ProgressDisplay.h"
#include "cli/ProgressLines.h"
#include "cli/TimeLeft.h"
#include "export/ExportCatalog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#ifdef Q_OS_MACOS
#include <util.h>
#else
#include <pty.h>
#endif
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kinloom::testing {
namespace {

using namespace std::chrono_literals;
using cli::ExportProgress;
using cli::ProgressClock;

// What a terminal shows after it has been sent these bytes: text, line feeds without carriage
// return (a raw terminal), carriage return, and the escape sequences the display uses (erase to
// the end of the line, cursor up, erase below). Lines are assumed narrower than the screen.
QString screenAfter(const QByteArray& bytes) {
    QStringList rows{QString()};
    qsizetype row = 0;
    qsizetype column = 0;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == rows.size()) rows << QString();
            column = 0;
        } else if (c == '\x1b') {
            static const QRegularExpression sequence(R"(^\x1b\[(\d*)([A-Za-z]))");
            const QRegularExpressionMatch m = sequence.match(text.mid(i, 16));
            if (!m.hasMatch()) {
                ADD_FAILURE() << "unknown escape sequence at " << i;
                break;
            }
            i += m.capturedLength() - 1;
            const qsizetype n = m.captured(1).isEmpty() ? 1 : m.captured(1).toLongLong();
            if (m.captured(2) == "K") {
                rows[row].truncate(column);
            } else if (m.captured(2) == "J") {
                rows[row].truncate(column);
                rows.resize(row + 1);
            } else if (m.captured(2) == "A") {
                row = std::max<qsizetype>(0, row - n);
            } else {
                ADD_FAILURE() << "unexpected escape sequence " << m.captured(0).toStdString();
            }
        } else {
            QString& line = rows[row];
            if (line.size() < column) line += QString(column - line.size(), ' ');
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    return rows.join('\n');
}

TEST(ProgressLines, ShowTheStageTheCountsThePercentageAndTheTimes) {
    using exports::RunStage;
    const ProgressClock::time_point start{};
    const struct {
        RunStage stage;
        bool walkedTrees; // counts trees besides the matches it reads
        qint64 done;
        std::optional<qint64> total;
        qint64 counted;
        std::chrono::milliseconds elapsed;
        std::optional<std::chrono::milliseconds> left;
        const char* line;
    } cases[] = {
        {RunStage::Rows, false, 1234, 5000, 1200, 3s, 9200ms,
         "[5/17] FTDNA_Segments  1,234/5,000 rows  24%  0:03 elapsed, 0:10 left"},
        // No total: a count, no percentage.
        {RunStage::Rows, false, 120000, std::nullopt, 0, 2min + 5s, std::nullopt,
         "[5/17] FTDNA_Segments  120,000 rows  2:05 elapsed"},
        // Rows past the total: it was an estimate, and the rows are counted alone.
        {RunStage::Rows, false, 5200, 5000, 5200, 4s, std::nullopt,
         "[5/17] FTDNA_Segments  5,200 rows  0:04 elapsed"},
        // A query that has not given its first row yet: its total where known, no percentage.
        {RunStage::Query, false, 0, 5000, 0, 30s, std::nullopt,
         "[5/17] FTDNA_Segments  querying 5,000 rows  0:30 elapsed"},
        {RunStage::Query, false, 0, std::nullopt, 0, 1s, std::nullopt,
         "[5/17] FTDNA_Segments  querying  0:01 elapsed"},
        // A walk reading its person table, before the trees: what it does, and no count.
        {RunStage::Persons, true, 1, 250000, 0, 3s, std::nullopt,
         "[5/17] FTDNA_Segments  reading persons  0:03 elapsed"},
        // The trees found so far, alone: how many there will be, only the walk tells. The matches
        // read, against all there are.
        {RunStage::Rows, true, 120000, 250000, 4321, 5s, 6s,
         "[5/17] FTDNA_Segments  4,321 trees  120,000/250,000 matches  48%  0:05 elapsed, "
         "0:06 left"},
        // A long run of a big table: hours, and no overflow in the percentage.
        {RunStage::Rows, false, 1'000'000'000, 4'000'000'000, 0, 2h + 1min + 5s, 6h + 3min + 15s,
         "[5/17] FTDNA_Segments  1,000,000,000/4,000,000,000 rows  25%  2:01:05 elapsed, "
         "6:03:15 left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ExportProgress progress;
        progress.place = 5;
        progress.count = 17;
        progress.name = "FTDNA_Segments";
        progress.unit = c.walkedTrees ? "matches" : "rows";
        progress.countedUnit = c.walkedTrees ? "trees" : "";
        progress.stage = c.stage;
        progress.done = c.done;
        progress.total = c.total;
        progress.counted = c.counted;
        progress.started = start;
        progress.left = c.left;
        EXPECT_EQ(cli::progressLine(progress, start + c.elapsed, 200), QString(c.line));
    }
}

TEST(ProgressLines, NeverAsWideAsTheTerminalAndTheTimeLeftBeforeTheTimeGone) {
    const ProgressClock::time_point start{};
    ExportProgress progress;
    progress.place = 16;
    progress.count = 17;
    progress.name = "MyHeritage_Trees";
    progress.unit = "matches";
    progress.countedUnit = "trees";
    progress.stage = exports::RunStage::Rows;
    progress.done = 120000;
    progress.total = 250000;
    progress.counted = 4321;
    progress.started = start;
    // A line that fills the last column would wrap.
    EXPECT_EQ(cli::progressLine(progress, start + 3s, 30),
              QString("[16/17] MyHeritage_Trees  4,3"));
    // Too wide for both times: the time left stays.
    progress.left = 65s;
    EXPECT_EQ(cli::progressLine(progress, start + 3s, 80),
              QString("[16/17] MyHeritage_Trees  4,321 trees  120,000/250,000 matches  48%  1:05 "
                      "left"));
    EXPECT_EQ(cli::progressLine(progress, start + 3s, 100),
              QString("[16/17] MyHeritage_Trees  4,321 trees  120,000/250,000 matches  48%  0:03 "
                      "elapsed, 1:05 left"));
}

// The time left, told by a clock of the test's own: rows arrive at the paces of each case, the
// display asking four times a second, and the answer after the last sample is checked.
TEST(TimeLeft, ToldOnlyOnceEnoughIsDoneAtAPaceThatHolds) {
    struct Stretch {
        std::chrono::milliseconds length;
        qint64 rowsPerSecond;
    };
    const struct {
        const char* name;
        std::vector<Stretch> stretches;
        std::optional<qint64> total;
        std::optional<qint64> secondsLeft; // nothing: no time may be told
    } cases[] = {
        // 15,000 rows a second for 5 s: 75,000 of 300,000 done, 225,000 left take 15 s.
        {"a steady pace", {{5s, 15000}}, 300000, 15},
        {"the first second", {{1s, 15000}}, 300000, std::nullopt},
        {"the first two seconds", {{2250ms, 15000}}, 300000, std::nullopt},
        {"a stall", {{5s, 15000}, {2s, 0}}, 300000, std::nullopt},
        {"a stall that ends", {{5s, 15000}, {2s, 0}, {1s, 15000}}, 300000, std::nullopt},
        {"a burst", {{5s, 15000}, {1s, 90000}}, 300000, std::nullopt},
        // A new pace that held long enough: the time left at the new pace.
        {"a pace that changed and settled", {{5s, 15000}, {9s, 30000}}, 945000, 20},
        // Rows past the total: it was an estimate, rows came in after it was counted.
        {"a total that was an estimate", {{5s, 15000}}, 60000, std::nullopt},
        // 5 s at 100 rows a second is too little of 10 million to say anything.
        {"too little of a large total", {{5s, 100}}, 10000000, std::nullopt},
        {"no total", {{5s, 15000}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cli::TimeLeft estimate;
        cli::TimeLeft::Clock::time_point now{};
        qint64 done = 0;
        std::optional<std::chrono::milliseconds> told = estimate.update(now, done, c.total);
        for (const Stretch& stretch : c.stretches)
            for (auto gone = 0ms; gone < stretch.length; gone += 250ms) {
                now += 250ms;
                done += stretch.rowsPerSecond / 4;
                told = estimate.update(now, done, c.total);
            }
        if (!c.secondsLeft) {
            EXPECT_FALSE(told) << told->count() << " ms";
            continue;
        }
        ASSERT_TRUE(told);
        EXPECT_NEAR(static_cast<double>(told->count()), *c.secondsLeft * 1000.0, 250.0);
    }

    // Restarted (the run read its person table meanwhile), it waits for a pace of its own.
    cli::TimeLeft estimate;
    cli::TimeLeft::Clock::time_point now{};
    for (qint64 done = 0; done <= 75000; done += 3750) {
        now += 250ms;
        static_cast<void>(estimate.update(now, done, 300000));
    }
    ASSERT_TRUE(estimate.update(now + 250ms, 78750, 300000));
    estimate.restart();
    now += 10s;
    EXPECT_FALSE(estimate.update(now, 78750, 300000));
    EXPECT_FALSE(estimate.update(now + 250ms, 82500, 300000));
}

TEST(ProgressLines, FormatDurations) {
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {{0ms, "0:00"},          {59999ms, "0:59"}, {61s, "1:01"},
                 {59min + 59s, "59:59"}, {1h, "1:00:00"},   {100h + 2min + 3s, "100:02:03"},
                 {-5s, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(cli::formatDuration(c.duration), QString(c.text)) << c.duration.count();
}

TEST(ProgressLines, OneLinePerRunningExportOrASummaryOfTheRest) {
    const ProgressClock::time_point start{};
    std::vector<ExportProgress> running;
    for (int place : {9, 3, 7, 4}) {
        ExportProgress progress;
        progress.place = place;
        progress.count = 17;
        progress.name = "E" + QString::number(place);
        progress.unit = "rows";
        progress.stage = exports::RunStage::Rows;
        progress.done = 5;
        progress.started = start;
        running.push_back(progress);
    }
    EXPECT_EQ(cli::progressLines(running, start, 80, 4),
              QStringList({"[3/17] E3  5 rows  0:00 elapsed", "[4/17] E4  5 rows  0:00 elapsed",
                           "[7/17] E7  5 rows  0:00 elapsed", "[9/17] E9  5 rows  0:00 elapsed"}));
    EXPECT_EQ(cli::progressLines(running, start, 80, 3),
              QStringList({"[3/17] E3  5 rows  0:00 elapsed", "[4/17] E4  5 rows  0:00 elapsed",
                           "and 2 more running (7, 9 of 17)"}));
    EXPECT_TRUE(cli::progressLines({}, start, 80, 3).isEmpty());
}

// A file to stand for a standard stream that is no terminal.
std::FILE* scratchFile(const QTemporaryDir& dir, const char* name) {
    return std::fopen(QFile::encodeName(dir.filePath(name)).constData(), "w+b");
}

QByteArray readAll(std::FILE* file) {
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, static_cast<qsizetype>(n));
    return bytes;
}

// The display itself, on files instead of a terminal (--progress=always): a line per running
// export, redrawn as it goes, erased before a message and at the end.
TEST(ProgressDisplay, DrawsRunningExportsAndErasesThemBeforeMessagesAndAtTheEnd) {
    QTemporaryDir dir;
    std::FILE* out = scratchFile(dir, "out");
    std::FILE* err = scratchFile(dir, "err");
    ASSERT_TRUE(out && err);
    {
        cli::ProgressDisplay display(cli::ProgressMode::Always, 3, out, err);
        ASSERT_TRUE(display.shown());
        const auto segments = display.begin(1, *exports::findExport("FTDNA_Segments"));
        const auto trees = display.begin(2, *exports::findExport("MyHeritage_Trees"));
        ASSERT_TRUE(segments && trees);
        segments({exports::RunStage::Rows, 50, 200, 48});
        trees({exports::RunStage::Rows, 7, std::nullopt, 5});
        display.writeOut("Writing to FTDNA_Segments.csv \n.");
        std::this_thread::sleep_for(600ms); // a redraw or two
        display.writeErr("kinloom-extract: a message\n");
        display.end(1);
        display.end(2);
        display.finish();
        display.writeOut("\n1 written\n"); // after the end: straight out
    }
    const QByteArray shown = readAll(err);
    EXPECT_TRUE(shown.startsWith("[1/3] FTDNA_Segments  querying  0:00 elapsed"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("[1/3] FTDNA_Segments  50/200 rows  25%  0:00 elapsed\n"
                               "[2/3] MyHeritage_Trees  5 trees  7 matches  0:00 elapsed"))
        << shown.toStdString();
    // Back to the first of its two lines once drawn, and cleared from there at once.
    EXPECT_TRUE(shown.contains("elapsed\r\x1b[1A\x1b[J"));
    EXPECT_EQ(screenAfter(shown), "kinloom-extract: a message\n");
    EXPECT_EQ(readAll(out), "Writing to FTDNA_Segments.csv \n.\n1 written\n");
    std::fclose(out);
    std::fclose(err);
}

TEST(ProgressDisplay, NeverAndNoTerminalShowNothingAndPassEverythingOn) {
    for (const cli::ProgressMode mode : {cli::ProgressMode::Never, cli::ProgressMode::Auto}) {
        QTemporaryDir dir;
        std::FILE* out = scratchFile(dir, "out");
        std::FILE* err = scratchFile(dir, "err");
        ASSERT_TRUE(out && err);
        {
            cli::ProgressDisplay display(mode, 1, out, err);
            EXPECT_FALSE(display.shown());
            EXPECT_FALSE(display.begin(1, *exports::findExport("FTDNA_Segments")));
            display.writeOut("Writing to FTDNA_Segments.csv \n.");
            display.writeErr("a message\n");
        }
        EXPECT_EQ(readAll(out), "Writing to FTDNA_Segments.csv \n.");
        EXPECT_EQ(readAll(err), "a message\n");
        std::fclose(out);
        std::fclose(err);
    }
}

#ifndef Q_OS_WIN

// A pseudo-terminal of 100 columns in raw mode, as a person's terminal is: the "terminal" end
// for the program and the other end that receives what the screen would show.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    PseudoTerminal() {
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        termios mode{};
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
    }
    ~PseudoTerminal() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    // What arrives next: waits up to a second for a first byte, then takes what follows at once.
    QByteArray next() const {
        QByteArray bytes;
        for (int wait = 1000;; wait = 20) {
            pollfd ready{master, POLLIN, 0};
            char buffer[4096];
            if (poll(&ready, 1, wait) <= 0) break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        return bytes;
    }
    void setColumns(int columns) const {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 30;
        ioctl(master, TIOCSWINSZ, &size);
    }
    // Everything received so far.
    QByteArray received() const {
        QByteArray bytes;
        for (;;) {
            pollfd ready{master, POLLIN, 0};
            char buffer[4096];
            if (poll(&ready, 1, 100) <= 0) break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        return bytes;
    }
};

// When standard output shares the terminal, a redraw must not land on an unfinished line of
// the status log (a line of dots): such a line reaches the screen once complete.
TEST(ProgressDisplay, KeepsAnUnfinishedLogLineUntilItEndsWhenBothShareTheTerminal) {
    PseudoTerminal terminal;
    ASSERT_GE(terminal.master, 0);
    std::FILE* screen = fdopen(dup(terminal.slave), "w");
    ASSERT_TRUE(screen);
    {
        cli::ProgressDisplay display(cli::ProgressMode::Auto, 1, screen, screen);
        ASSERT_TRUE(display.shown());
        const auto icws = display.begin(1, *exports::findExport("FTDNA_ICWs"));
        display.writeOut("Writing to FTDNA_ICWs.csv \n.");
        icws({exports::RunStage::Rows, 1000, 2500, 1000});
        std::this_thread::sleep_for(600ms);
        display.writeOut(".");
        icws({exports::RunStage::Rows, 2000, 2500, 2000});
        std::this_thread::sleep_for(300ms);
        display.writeOut("2500 written\n----------\n");
        display.end(1);
    }
    std::fclose(screen);
    const QByteArray shown = terminal.received();
    EXPECT_TRUE(shown.contains("[1/1] FTDNA_ICWs  2,000/2,500 rows  80%")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("\x1b[J..2500 written\n")) << shown.toStdString();
    EXPECT_EQ(screenAfter(shown), "Writing to FTDNA_ICWs.csv \n..2500 written\n----------\n");
}

// A terminal of some columns that wraps a line reaching its last column onto the next row, and
// that, made narrower, either wraps its lines anew (most terminals: the rows of one line follow
// it, and the cursor stays where it was in its line) or cuts them (xterm). It knows what the
// display sends: text, carriage return, line feed (as a terminal's own line discipline sends
// it, with a carriage return), cursor up, erase to the end of the line and below.
class WrappingScreen {
public:
    explicit WrappingScreen(int columns) : columns_(columns) {}

    void feed(const QByteArray& bytes) {
        const QString text = QString::fromUtf8(bytes);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == '\r') {
                column_ = 0;
            } else if (c == '\n') {
                down();
            } else if (c == '\x1b') {
                static const QRegularExpression sequence(R"(^\x1b\[(\d*)([AJK]))");
                const QRegularExpressionMatch m = sequence.match(text.mid(i, 16));
                if (!m.hasMatch()) {
                    ADD_FAILURE() << "unexpected escape sequence at " << i;
                    return;
                }
                i += m.capturedLength() - 1;
                if (m.captured(2) == "A") {
                    row_ = std::max<qsizetype>(0, row_ - std::max(1, m.captured(1).toInt()));
                    column_ = std::min(column_, columns_ - 1);
                } else {
                    rows_[row_].text.truncate(column_);
                    rows_[row_].wrapped = false;
                    if (m.captured(2) == "J") rows_.resize(row_ + 1);
                }
            } else {
                if (column_ == columns_) { // the last column is full: on to the next row
                    rows_[row_].wrapped = true;
                    down();
                }
                QString& row = rows_[row_].text;
                if (row.size() < column_) row += QString(column_ - row.size(), ' ');
                row.replace(column_, 1, c);
                ++column_;
            }
        }
    }

    void narrow(int columns, bool rewrap) {
        if (!rewrap) {
            for (Row& row : rows_)
                row.text.truncate(columns);
            columns_ = columns;
            column_ = std::min(column_, columns - 1);
            return;
        }
        QList<Row> rows;
        qsizetype row = 0;
        int column = 0;
        for (qsizetype first = 0; first < rows_.size();) {
            QString line;
            qsizetype cursorAt = -1; // where the cursor is in this line
            qsizetype last = first;
            for (;; ++last) {
                if (last == row_) cursorAt = line.size() + column_;
                line += rows_[last].text;
                if (!rows_[last].wrapped || last + 1 == rows_.size()) break;
                line += QString(columns_ - rows_[last].text.size(), ' ');
            }
            const qsizetype start = rows.size();
            for (qsizetype at = 0; at == 0 || at < line.size(); at += columns)
                rows.append(Row{line.mid(at, columns), at + columns < line.size()});
            if (cursorAt >= 0) {
                row = start + cursorAt / columns;
                column = static_cast<int>(cursorAt % columns);
                while (rows.size() <= row)
                    rows.append(Row{});
            }
            first = last + 1;
        }
        rows_ = rows;
        row_ = row;
        column_ = column;
        columns_ = columns;
    }

    // The screen's lines, each with the rows it wraps onto, ended by line feeds.
    QString lines() const {
        QString text;
        for (const Row& row : rows_)
            text += row.text + (row.wrapped ? "" : "\n");
        return text.chopped(1);
    }

private:
    struct Row {
        QString text;
        bool wrapped = false; // goes on in the next row
    };
    void down() {
        if (++row_ == rows_.size()) rows_.append(Row{});
        column_ = 0;
    }

    QList<Row> rows_{Row{}};
    qsizetype row_ = 0;
    int column_ = 0;
    int columns_;
};

// A terminal made narrower while the display stands on it: the lines it drew take more rows
// than when drawn, or are cut. Either way nothing of the display is left, neither on its next
// redraw nor at the end, and the status log stays whole.
TEST(ProgressDisplay, ATerminalMadeNarrowerKeepsNoFragmentOfIt) {
    PseudoTerminal terminal;
    ASSERT_GE(terminal.master, 0);
    std::FILE* screen = fdopen(dup(terminal.slave), "w");
    ASSERT_TRUE(screen);
    QByteArray wide, narrowed;
    {
        cli::ProgressDisplay display(cli::ProgressMode::Auto, 2, screen, screen);
        ASSERT_TRUE(display.shown());
        display.writeOut("Begun\n");
        const auto trees = display.begin(1, *exports::findExport("MyHeritage_Trees"));
        const auto icws = display.begin(2, *exports::findExport("FTDNA_ICWs"));
        trees({exports::RunStage::Rows, 3, 125000, 3});
        icws({exports::RunStage::Rows, 1000, 2500, 1000});
        wide = terminal.next();  // drawn at once: the first export
        wide += terminal.next(); // the next redraw, both; the one after comes a while later
        terminal.setColumns(20);
        std::this_thread::sleep_for(400ms); // redrawn at the new width
        display.writeOut("Ended\n");
        display.end(1);
        display.end(2);
    }
    std::fclose(screen);
    narrowed = terminal.received();
    ASSERT_TRUE(wide.contains("[2/2] FTDNA_ICWs  1,000/2,500 rows")) << wide.toStdString();
    ASSERT_TRUE(narrowed.contains("[1/2] MyHeritage_Tr\n")) << narrowed.toStdString();
    for (const bool rewrap : {true, false}) {
        SCOPED_TRACE(rewrap ? "lines wrapped anew" : "lines cut");
        WrappingScreen shown(100);
        shown.feed(wide);
        shown.narrow(20, rewrap);
        shown.feed(narrowed);
        EXPECT_EQ(shown.lines(), "Begun\nEnded\n");
    }
}

// kinloom-extract with its standard error on a pseudo-terminal, and its standard output there
// too, in a file or in a pipe.
struct TerminalRun {
    int exitCode = -1;
    QByteArray screen; // every byte the terminal received
    QByteArray out;    // standard output, when it went to a file or a pipe
};

enum class Output { Terminal, File, Pipe };

TerminalRun runOnTerminal(const QStringList& arguments, Output output,
                          const QString& outputFile = {}) {
    TerminalRun result;
    PseudoTerminal terminal;
    if (terminal.master < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    const int master = terminal.master;
    const int slave = terminal.slave;
    int piped[2] = {-1, -1};
    if (output == Output::Pipe && pipe(piped) != 0) {
        ADD_FAILURE() << "no pipe";
        return result;
    }
    const int outFd = output == Output::Terminal ? slave
                      : output == Output::Pipe   ? piped[1]
                                                 : ::open(QFile::encodeName(outputFile).constData(),
                                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::vector<QByteArray> storage{QByteArray(KINLOOM_EXTRACT_PATH)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd, 1);
        dup2(slave, 2);
        ::close(master);
        if (piped[0] >= 0) ::close(piped[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(slave);
    terminal.slave = -1;
    if (output != Output::Terminal) ::close(outFd);
    // The terminal, and the pipe's reading end where there is one; each is read until it ends
    // (EIO for the terminal once every holder of its other end has closed it).
    pollfd ends[2] = {{master, POLLIN, 0}, {piped[0], POLLIN, 0}};
    QByteArray* received[2] = {&result.screen, &result.out};
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        if (poll(ends, 2, 60000) <= 0) {
            ADD_FAILURE() << "the run did not end";
            kill(child, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(ends[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                received[i]->append(buffer, n);
                continue;
            }
            if (i == 1) ::close(ends[i].fd);
            ends[i].fd = -1;
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (output == Output::File) {
        QFile file(outputFile);
        if (file.open(QIODevice::ReadOnly)) result.out = file.readAll();
    }
    return result;
}

class ProgressOnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        db = home.home() + "/Kinloom.db";
        QString script = schemaTablesScript();
        // Enough in-common-with pairs for a line of dots, and a query that fails, for a message.
        script += "insert into FTDNA_ICW2 (eKitMatch1, eKitMatch2) "
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500) "
                  "select 'K' || i, 'M' || i from n;"
                  "drop table GM_Segment; create view GM_Segment as select * from nowhere_table;";
        createDatabase(db, script);
    }
    QStringList arguments(const QString& progress, const QString& jobs = "1") const {
        return {"--db", db,       "--out",      home.home() + "/out", "--jobs",
                jobs,   progress, "FTDNA_ICWs", "GedMatch_Segments",  "MyHeritage_Trees"};
    }
    TempHome home;
    QString db;
};

TEST_F(ProgressOnTerminal, ShownOnStandardErrorWhileStandardOutputStaysTheStatusLog) {
    // The same run without a terminal: the status log, and the one message.
    const ToolResult plain =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=auto"));
    ASSERT_EQ(plain.exitCode, 1) << plain.err.toStdString();
    ASSERT_TRUE(plain.out.contains("Writing to FTDNA_ICWs.csv \n..2500 written\n"))
        << plain.out.toStdString();
    ASSERT_TRUE(
        plain.err.startsWith("kinloom-extract: " + QDir::toNativeSeparators(db) + ": App.GetData"));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const QString outFile = home.home() + "/stdout.txt";
        const TerminalRun run =
            runOnTerminal(arguments("--progress=auto", jobs), Output::File, outFile);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(run.out), plain.out);
        // The first export to start is drawn at once; with --jobs it may be any of them.
        EXPECT_TRUE(run.screen.contains(jobs == QString("1") ? "[1/3] FTDNA_ICWs  " : "/3] "))
            << run.screen.toStdString();
        // Erased before the message and at the end: the screen holds the message alone.
        EXPECT_EQ(screenAfter(run.screen), plain.err);
    }
}

TEST_F(ProgressOnTerminal, NeverShowsNothingAndNoTerminalShowsNothingEither) {
    const QString outFile = home.home() + "/stdout.txt";
    const TerminalRun never = runOnTerminal(arguments("--progress=never"), Output::File, outFile);
    const ToolResult plain =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=auto"));
    EXPECT_EQ(never.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(never.screen), plain.err); // the message, and not a byte more
    EXPECT_EQ(QString::fromUtf8(never.out), plain.out);
    // Without a terminal, --progress=always draws on standard error; standard output is the same.
    const ToolResult always =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=always"));
    const ToolResult never2 =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=never"));
    EXPECT_EQ(always.out, plain.out);
    EXPECT_EQ(never2.out, plain.out);
    EXPECT_EQ(never2.err, plain.err);
    EXPECT_TRUE(always.err.contains("[1/3] FTDNA_ICWs  "));
    EXPECT_EQ(screenAfter(always.err.toUtf8()), plain.err);
    // A wrong value is a usage error.
    const ToolResult wrong =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=sometimes"));
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("--progress needs auto, always or never, not sometimes"));
}

TEST_F(ProgressOnTerminal, SharingTheTerminalWithStandardOutputLeavesExactlyTheLogOnTheScreen) {
    const ToolResult plain =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=never"));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const TerminalRun run = runOnTerminal(arguments("--progress=auto", jobs), Output::Terminal);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.screen.contains("/3] "));
        // The log and the message in the order a run without the display prints them.
        const TerminalRun never =
            runOnTerminal(arguments("--progress=never", jobs), Output::Terminal);
        EXPECT_EQ(screenAfter(run.screen), screenAfter(never.screen));
        EXPECT_TRUE(screenAfter(never.screen).startsWith(plain.out.left(40)));
        // Every byte of standard output reaches the terminal once, in order.
        QString withoutDisplay = QString::fromUtf8(run.screen);
        withoutDisplay.remove(QRegularExpression(R"(\[\d+/3\][^\r]*\r(\x1b\[\d+A)?|\x1b\[J)"));
        EXPECT_EQ(withoutDisplay, QString::fromUtf8(never.screen));
    }
}

// Standard output through a pipe (kinloom-extract ... | tee run.log): the program reading it may
// print the log on the same terminal at any moment, where a display could not make room for it
// and the two would run into each other ("...elapsed124625 written"). By default nothing is
// drawn then; --progress=always draws all the same.
TEST_F(ProgressOnTerminal, APipeOnStandardOutputTurnsTheDisplayOffUnlessAlwaysIsAsked) {
    const ToolResult plain =
        runTool(QStringLiteral(KINLOOM_EXTRACT_PATH), arguments("--progress=never"));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const TerminalRun piped = runOnTerminal(arguments("--progress=auto", jobs), Output::Pipe);
        EXPECT_EQ(piped.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(piped.out), plain.out);
        EXPECT_EQ(QString::fromUtf8(piped.screen), plain.err); // the message, and not a byte more
        const TerminalRun asked = runOnTerminal(arguments("--progress=always", jobs), Output::Pipe);
        EXPECT_EQ(QString::fromUtf8(asked.out), plain.out);
        EXPECT_TRUE(asked.screen.contains("/3] ")) << asked.screen.toStdString();
        EXPECT_EQ(screenAfter(asked.screen), plain.err);
    }
}

#endif

} // namespace
} // namespace kinloom::testing
