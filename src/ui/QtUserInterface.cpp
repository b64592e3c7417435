#include "ui/QtUserInterface.h"

#include "ui/DialogPlacement.h"
#include "ui/Main.h"
#include "ui/MessageDialog.h"
#include "ui/WindowTitles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTreeView>

namespace kinloom {

namespace {
// Qt's own file dialog opens so narrow, with a name column of a fixed width, that names and the
// other columns (size, type, date) are cut short. It starts as wide as the main window instead,
// within the screen; the name takes the room the other columns leave, and they take what their
// entries need. A native dialog keeps the size and columns its platform gives it.
void giveRoomForColumns(QFileDialog& dialog, QWidget* owner) {
    QSize size =
        dialog.sizeHint().expandedTo(QSize(Main::ContentWidth, Main::ContentHeight * 3 / 4));
    if (QScreen* screen = owner ? owner->screen() : dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
    // The detail view is the dialog's only tree view (the places on the left are a list).
    if (auto* details = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = details->header();
        for (int column = 0; column < header->count(); ++column)
            header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch
                                                             : QHeaderView::ResizeToContents);
    }
}

std::optional<QString> runFileDialog(QFileDialog& dialog, QWidget* owner,
                                     const QString& initialFolder, const QString& suggestedName,
                                     const FileType& filter) {
    // A start folder that does not exist would end up in the name field; the dialog then opens
    // where Qt chooses instead.
    if (!initialFolder.isEmpty() && QFileInfo(initialFolder).isDir())
        dialog.setDirectory(initialFolder);
    const QString filterText = QtUserInterface::nameFilter(filter);
    if (!filterText.isEmpty()) dialog.setNameFilter(filterText);
    if (!suggestedName.isEmpty()) dialog.selectFile(suggestedName);
    giveRoomForColumns(dialog, owner);
    placeDialog(dialog, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(chosen.first());
}
} // namespace

QString QtUserInterface::nameFilter(const FileType& type) {
    if (type.extension.isEmpty()) return {};
    return QStringLiteral("%1 (*.%2)").arg(type.displayName, type.extension);
}

void QtUserInterface::prepareForDialog() {
    if (window_) window_->prepareForDialog();
}

void QtUserInterface::showMessage(const QString& message, const QString& explanation, MessageKind) {
    prepareForDialog();
    MessageDialog::inform(window_, message, explanation);
}

Answer QtUserInterface::ask(const Question& question) {
    prepareForDialog();
    return MessageDialog::ask(window_, question);
}

std::optional<QString> QtUserInterface::chooseFile(const OpenFileRequest& request) {
    prepareForDialog();
    QFileDialog dialog(window_, WindowTitles::forDialog(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, window_, request.initialFolder, request.suggestedName,
                         request.filter);
}

std::optional<QString> QtUserInterface::chooseFolder(const FolderRequest& request) {
    prepareForDialog();
    QFileDialog dialog(window_, WindowTitles::forDialog(request.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowModality(Qt::ApplicationModal);
    return runFileDialog(dialog, window_, request.initialFolder, request.suggestedName,
                         request.filter);
}

void QtUserInterface::setCursor(Cursor cursor) {
    const Qt::CursorShape shape = cursor == Cursor::Wait ? Qt::WaitCursor : Qt::PointingHandCursor;
    // One override cursor for the whole run: changing it replaces the shape instead of pushing a
    // new entry that would have to be restored as often as it was set.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

void QtUserInterface::setWindowTitle(const QString& title) {
    if (window_) window_->setWindowTitle(title);
}

void QtUserInterface::setVersionFooter(const QString& text) {
    if (window_) window_->VersionFooter()->setText(text);
}

void QtUserInterface::redraw() {
    // A tree export asks after every tree, tens of thousands of times; the window paints at most
    // every Main::PaintIntervalMs, and whatever is skipped is painted by a later call or when the
    // command ends.
    if (window_)
        window_->keepPainting();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::whileDatabaseWorks(Connection& connection,
                                         const std::function<void()>& work) {
    if (window_)
        window_->whileDatabaseWorks(connection, work);
    else
        work();
}

void QtUserInterface::installMenuBar() {
    if (window_) window_->installMenuBar();
}

} // namespace kinloom
