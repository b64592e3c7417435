// Feeds arbitrary bytes to LoadOptions as the options file and checks that a readable file,
// whatever it holds, is taken without a message or a crash: the first three lines, without their
// line endings, become the three fields, and a field whose line is missing keeps its value.
//
// The process gets a home folder of its own (set once, before Qt looks at it), so the options
// file is written under a temporary Documents folder, never the real one.
#include "FuzzCheck.h"
#include "app/OptionsAndFolders.h"
#include "app/UserOptions.h"
#include "core/Errors.h"
#include "core/UserInterface.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

using namespace kinloom;

// Records the messages; the reader asks no questions, so every other dialog is a finding.
class RecordingUserInterface : public UserInterface {
public:
    QStringList messages;
    int dialogs = 0;

    void showMessage(const QString& message, const QString&, MessageKind) override {
        messages << message;
    }
    Answer ask(const Question&) override {
        ++dialogs;
        return Answer::Cancel;
    }
    std::optional<QString> chooseFile(const OpenFileRequest&) override {
        ++dialogs;
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const FolderRequest&) override {
        ++dialogs;
        return std::nullopt;
    }
    void setCursor(Cursor) override {}
    void setWindowTitle(const QString&) override {}
    void setVersionFooter(const QString&) override {}
    void redraw() override {}
};

struct Harness {
    RecordingUserInterface ui;
    OptionsAndFolders options{ui, desktopWorkplace()};
    QString optionsFile;
};

// Created once and never destroyed: the temporary home is removed at exit, after the last run.
Harness* harness = nullptr;
std::string* temporaryHome = nullptr;

void removeTemporaryHome() {
    if (temporaryHome) QDir(QString::fromStdString(*temporaryHome)).removeRecursively();
}

// What a text reader makes of the file: UTF-8 unless the file starts with a Unicode byte order
// mark (which QTextStream honours and drops).
struct Reading {
    QString text;
    // The file ends inside a character (a cut UTF-8 sequence, an odd byte of UTF-16). QTextStream
    // drops those bytes silently where a U+FFFD would be due, so the line they end is not
    // compared; the lines before it are.
    bool endsInsideCharacter = false;
};

bool cutAtTheEnd(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return bytes.size() % 2 != 0;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return bytes.size() % 4 != 0;
    default:
        break;
    }
    // UTF-8: a lead byte among the last three whose sequence needs more bytes than follow it.
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return back < needed;
    }
    return false;
}

Reading read(const QByteArray& bytes) {
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    return {decoder.decode(bytes), cutAtTheEnd(bytes, encoding)};
}

// The lines of the text: split at LF, a CR before the LF (or at the very end) not part of the
// line, and no line after a final LF. A file whose bytes make no character at all (only a byte
// order mark) still has one line, an empty one.
QStringList linesOf(const QString& text, bool fileIsEmpty) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.back().isEmpty() && (lines.size() > 1 || fileIsEmpty)) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    temporaryHome =
        new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/kinloom-fuzz-home-XXXXXX");
    if (!::mkdtemp(temporaryHome->data())) std::abort();
    std::atexit(removeTemporaryHome);
    const std::string& home = *temporaryHome;
    ::setenv("HOME", home.c_str(), 1);
    ::mkdir((home + "/runtime").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);

    harness = new Harness;
    harness->options.makeRecord(); // as the start-up sequence does; makes the application folder
    harness->optionsFile = harness->options.GetDefaultFolder() + QDir::separator() +
                           QLatin1String(OptionsAndFolders::OptionsFileName);
    FUZZ_CHECK(harness->ui.messages.isEmpty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto writeOptionsFile = [](const QByteArray& content) {
        QFile file(QDir::fromNativeSeparators(harness->optionsFile));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size())
            std::abort(); // the harness itself failed, not the reader
    };

    // The record holds known values before the input is read: a line the input lacks keeps its.
    OptionsAndFolders& options = harness->options;
    const QString kept[] = {QStringLiteral("kept database"), QStringLiteral("/kept/folder.db"),
                            QStringLiteral("/kept/output")};
    writeOptionsFile(
        (kept[0] + QLatin1Char('\n') + kept[1] + QLatin1Char('\n') + kept[2] + QLatin1Char('\n'))
            .toUtf8());
    options.LoadOptions();
    FUZZ_CHECK(options.record().CurrentDatabase == kept[0] &&
               options.record().OutputFolder == kept[2]);
    writeOptionsFile(bytes);
    harness->ui.messages.clear();

    bool quit = false;
    try {
        options.LoadOptions();
    } catch (const ApplicationQuit&) {
        quit = true;
    }
    FUZZ_CHECK(harness->ui.dialogs == 0);

    const Reading reading = read(bytes);
    const QStringList lines = linesOf(reading.text, bytes.isEmpty());
    // A line longer than any path makes the file a damaged one: told once, and the program ends.
    bool tooLong = false;
    for (qsizetype i = 0; i < 3 && i < lines.size(); ++i)
        tooLong = tooLong || lines[i].size() > OptionsAndFolders::LongestOptionsLine;
    if (tooLong) {
        FUZZ_CHECK(quit);
        FUZZ_CHECK(harness->ui.messages.size() == 1);
        return 0;
    }
    FUZZ_CHECK(!quit);
    FUZZ_CHECK(harness->ui.messages.isEmpty());
    const qsizetype compared =
        reading.endsInsideCharacter ? reading.text.count(QLatin1Char('\n')) : 3;
    const QString* const fields[] = {&options.record().CurrentDatabase, &options.record().dbFolder,
                                     &options.record().OutputFolder};
    for (int i = 0; i < 3 && i < compared; ++i)
        FUZZ_CHECK(*fields[i] == (i < lines.size() ? lines[i] : kept[i]));
    return 0;
}
