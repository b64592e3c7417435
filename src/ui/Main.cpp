#include "ui/Main.h"

#include "app/App.h"
#include "export/ExportCommand.h"
#include "ui/DatabaseWaitPainter.h"
#include "ui/InputDiscarder.h"
#include "ui/MainMenuBar.h"
#include "ui/WindowTitles.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSysInfo>
#include <QTextCursor>
#include <QTimer>

namespace kinloom {

namespace {
const QColor kBackground(170, 213, 213);
const QColor kNotesBackground(235, 235, 235);

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

QString Main::statusText() {
    return QStringLiteral("Extract Pedigrix compatible CSV files");
}

QString Main::initialNotes() {
    static const char* const lines[] = {
        "",
        "Things to note when using this app:",
        "",
        ".  Copy the Kinloom.db file to the documents folder for use",
        ".  Output location should NOT be OneDrive, Dropbox, Google drive etc.",
        "",
        ".  Some indexes have been added to the Kinloom.db file to make Ahnentafel processing "
        "quicker",
        "",
        ".  It exports all of the selected data for all profiles",
        ".  To limit imports to just one profile, change the Pedigrix option in F11",
        "",
        ".  For large output files, use a cvs splitter app before importing to Pedigrix",
        "",
        ".  Use File-Open Database to select the Kinloom.db file to use",
        ".  Use File-Output Location to select the folder where results are to be written",
        "",
        ".  If difficulty restarting the app, delete the KinloomOptions.txt file",
        nullptr, // the rule
    };
    QString text;
    for (const char* line : lines) {
        text += line ? QString::fromLatin1(line) : QString(72, QLatin1Char('_'));
        // The text area's own line break: a paragraph break whatever the platform.
        text += QLatin1Char('\n');
    }
    return text;
}

Main::Main(App& app, const exports::Catalog& catalog, QWidget* parent)
    : QMainWindow(parent), app_(app), options_(app.options()), database_(app.database()),
      catalog_(catalog) {
    setObjectName(QStringLiteral("Main"));
    layOut();
    AddMenuHandlers();
    logSubscription_ = app_.log().subscribe([this](const QString& text) { appendToLog(text); });
    opening();
}

Main::~Main() {
    app_.log().unsubscribe(logSubscription_);
}

void Main::layOut() {
    // The program's name until an open names the database; an empty title would show the
    // executable's file name.
    setWindowTitle(WindowTitles::programName());
    menuBar_ = new MainMenuBar(catalog_, this);
    setMenuBar(menuBar_);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    QPalette palette = content_->palette();
    palette.setColor(QPalette::Window, kBackground);
    content_->setPalette(palette);
    content_->setAutoFillBackground(true);
    // The family by name at the platform's default size; Qt falls back where it is missing.
    QFont georgia = content_->font();
    georgia.setFamily(QStringLiteral("Georgia"));
    content_->setFont(georgia);
    setCentralWidget(content_);

    // No layout manager: every control stays where it is put, whatever the window's size.
    // Created in this order, so later controls lie above earlier ones.
    versionFooter_ = makeLabel(content_, "VersionFooter", QRect(648, 580, 150, 20),
                               QStringLiteral("Version"), Qt::AlignRight | Qt::AlignVCenter);
    osVersion_ = makeLabel(content_, "OSVersion", QRect(2, 580, 145, 20), QStringLiteral("Version"),
                           Qt::AlignLeft | Qt::AlignVCenter);

    rectangle1_ = new QFrame(content_);
    rectangle1_->setObjectName(QStringLiteral("Rectangle1"));
    rectangle1_->setGeometry(540, 0, 200, 24);
    rectangle1_->setFrameShape(QFrame::NoFrame);
    rectangle1_->setLineWidth(0);
    QPalette white = rectangle1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    rectangle1_->setPalette(white);
    rectangle1_->setAutoFillBackground(true);

    pageName_ =
        makeLabel(content_, "PageName", QRect(2, 0, 796, 22),
                  QStringLiteral("Extract Pedigrix Compatible Files from a Kinloom Database"),
                  Qt::AlignCenter);
    QFont title = pageName_->font();
    title.setBold(true);
    title.setItalic(true);
    pageName_->setFont(title);
    pageName_->setAutoFillBackground(true);

    status_ =
        makeLabel(content_, "Status", QRect(150, 580, 500, 20), statusText(), Qt::AlignCenter);

    notes_ = new StatusLogView(content_);
    notes_->setObjectName(QStringLiteral("Notes"));
    notes_->setGeometry(2, 20, 796, 560);
    notes_->setReadOnly(true);
    notes_->setUndoRedoEnabled(false); // the log only grows; undo history would double its memory
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    notes_->setTabChangesFocus(true);
    notes_->setFrameShape(QFrame::StyledPanel);
    QPalette notesPalette = notes_->palette();
    notesPalette.setColor(QPalette::Base, kNotesBackground);
    // The selection is not shown while the log does not have the focus.
    notesPalette.setColor(QPalette::Inactive, QPalette::Highlight, kNotesBackground);
    notesPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                          notesPalette.color(QPalette::Active, QPalette::Text));
    notes_->setPalette(notesPalette);
    notes_->setPlainText(initialNotes());
    notes_->moveCursor(QTextCursor::End);
    notes_->setFocus();

    const int menuHeight = menuBar_->isNativeMenuBar() ? 0 : menuBar_->sizeHint().height();
    resize(ContentWidth, ContentHeight + menuHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void Main::opening() {
    // The close button goes: the user leaves through File > Quit, which runs the close-time work.
    // Minimise and maximise stay; there is no full-screen button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    showSystemVersion();
}

void Main::showSystemVersion() {
    // The full name as a tooltip; the label shows the longest form that fits its width: the
    // name, the name without its trailing part in brackets ("Debian GNU/Linux 12"), or the name
    // cut short with an ellipsis.
    const QString full = QSysInfo::prettyProductName();
    osVersion_->setToolTip(full);
    const QFontMetrics metrics(osVersion_->font());
    const int room = osVersion_->contentsRect().width();
    QString shown = full;
    if (metrics.horizontalAdvance(shown) > room) {
        const qsizetype bracket = full.lastIndexOf(QLatin1String(" ("));
        if (bracket > 0 && full.endsWith(QLatin1Char(')'))) shown = full.left(bracket);
    }
    if (metrics.horizontalAdvance(shown) > room)
        shown = metrics.elidedText(full, Qt::ElideRight, room);
    osVersion_->setText(shown);
}

void Main::installMenuBar() {
    if (menuBar() != menuBar_) setMenuBar(menuBar_);
    menuBar_->setVisible(true);
}

void Main::appendToLog(const QString& text) {
    notes_->appendAtEnd(text);
}

void Main::AppendText(const QString& text) {
    appendToLog(text);
    notes_->flush();
    notes_->moveCursor(QTextCursor::End);
    notes_->ensureCursorVisible();
}

void Main::AddMenuHandlers() {
    handlers_ = {
        {QStringLiteral("FileOpenDatabase"), [this] { return openDatabaseCommand(); }},
        {QStringLiteral("FileOutputLocation"), [this] { return outputLocationCommand(); }},
        {QStringLiteral("FileQuit"), [this] { return quitCommand(); }},
    };
    // One handler per export, made from the catalogue the menus are made from.
    for (const exports::ExportCommand& command : catalog_)
        handlers_.emplace(QString::fromLatin1(command.itemName),
                          [this, &command] { return exportCommand(command); });
    // A chosen item reaches its handler through its name alone.
    for (QAction* item : menuBar_->commandItems())
        connect(item, &QAction::triggered, this, [this, item] { dispatch(item->objectName()); });
}

QStringList Main::handlerNames() const {
    QStringList names;
    for (const auto& [name, handler] : handlers_)
        names << name;
    return names;
}

// Everything that holds while one menu command runs on the GUI thread: the log's appends are
// written in pieces at each paint, the user's input is discarded, and SQLite paints the window
// while it works or waits. At the end, input that came in meanwhile is discarded too, before the
// event loop could hand it out as new commands.
class Main::CommandScope {
public:
    explicit CommandScope(Main& window)
        : window_(window), connection_(window.database_.db().handle()),
          painter_(
              connection_, [&window] { window.keepPainting(); },
              [&window] { return window.exporting_ && window.exportStop_; }) {
        window_.running_ = true;
        window_.lastPaint_.invalidate(); // the command's first line is shown at once
        window_.notes_->hold();
    }
    ~CommandScope() {
        if (window_.database_.db().handle() != connection_) painter_.forgetConnection();
        QCoreApplication::processEvents();
        window_.notes_->release();
        window_.running_ = false;
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    Main& window_;
    sqlite3* connection_;
    InputDiscarder discarder_;
    DatabaseWaitPainter painter_;
};

bool Main::dispatch(const QString& itemName) {
    const auto found = handlers_.find(itemName);
    // One command at a time: nothing that happens while one runs starts another.
    if (found == handlers_.end() || ending_ || running_ || endPending_) return false;
    bool handled = false;
    App::Ending ending = App::Ending::Finished;
    {
        const CommandScope scope(*this);
        // No exception may leave a menu command into Qt's event loop.
        ending = app_.runGuarded([&] { handled = found->second(); });
    }
    if (ending != App::Ending::Finished) {
        endApplication(1);
        return false;
    }
    return handled;
}

void Main::whileDatabaseWorks(Connection& connection, const std::function<void()>& work) {
    // Set back however the work ends, by an exception too.
    struct Working {
        bool& flag;
        const bool before;
        explicit Working(bool& f) : flag(f), before(f) { flag = true; }
        ~Working() { flag = before; }
    } working(databaseWorking_);
    const DatabaseWaitPainter painter(connection.handle(), [this] { keepPainting(); });
    work();
}

void Main::keepPainting() {
    if (painting_ || (lastPaint_.isValid() && !lastPaint_.hasExpired(PaintIntervalMs))) return;
    painting_ = true;
    notes_->flush();
    // During a command the user's input is handed to the discarder, which drops it; outside one
    // it waits for the event loop as usual.
    QCoreApplication::processEvents(running_ ? QEventLoop::AllEvents
                                             : QEventLoop::ExcludeUserInputEvents);
    lastPaint_.start();
    painting_ = false;
}

void Main::prepareForDialog() {
    notes_->flush();
    if (running_ && !painting_) {
        painting_ = true;
        QCoreApplication::processEvents();
        painting_ = false;
    }
}

void Main::endApplication(int exitCode) {
    if (ending_) return;
    ending_ = true;
    if (app_.runGuarded([this] { database_.closeWithUpkeep(); }) != App::Ending::Finished)
        exitCode = 1;
    emit quitRequested(exitCode);
}

void Main::stopExport() {
    if (exporting_) exportStop_ = true;
}

void Main::endFromOutside(int exitCode) {
    if (ending_) return;
    endPending_ = true;
    stopExport();
    if (running_ || databaseWorking_) {
        // Asked again until the command (or the database wait of start-up) is over; the timer
        // fires while the window paints during the command too, and then waits again.
        QTimer::singleShot(EndRetryMs, this, [this, exitCode] { endFromOutside(exitCode); });
        return;
    }
    endApplication(exitCode);
}

void Main::closeEvent(QCloseEvent* event) {
    // A close from outside (the window manager) is ignored while a command runs or an open waits
    // for its database: it is input like any other. Quit closes the window from inside its own
    // command and goes through.
    if ((running_ || databaseWorking_) && event->spontaneous()) {
        event->ignore();
        return;
    }
    endApplication(0);
    event->accept();
}

} // namespace kinloom
