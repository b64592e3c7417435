#include "ui/QtUserInterface.h"

#include "ui/Main.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

namespace kinloom {

namespace {
std::optional<QString> runFileDialog(QFileDialog& dialog, const QString& initialFolder,
                                     const QString& suggestedName, const FileType& filter) {
    // A start folder that does not exist would end up in the name field; the dialog then opens
    // where Qt chooses instead.
    if (!initialFolder.isEmpty() && QFileInfo(initialFolder).isDir())
        dialog.setDirectory(initialFolder);
    const QString filterText = QtUserInterface::nameFilter(filter);
    if (!filterText.isEmpty()) dialog.setNameFilter(filterText);
    if (!suggestedName.isEmpty()) dialog.selectFile(suggestedName);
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
    QFileDialog dialog(window_, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog, request.initialFolder, request.suggestedName, request.filter);
}

std::optional<QString> QtUserInterface::chooseFolder(const FolderRequest& request) {
    prepareForDialog();
    QFileDialog dialog(window_, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowModality(Qt::ApplicationModal);
    return runFileDialog(dialog, request.initialFolder, request.suggestedName, request.filter);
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
