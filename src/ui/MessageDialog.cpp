/*
 * Builds and runs every modal message box. inform shows a notice with one Okay button that both
 * Enter and Escape press. ask adds buttons from the question's caption fields, then maps the
 * clicked button back to an Answer. Both fill in the texts as plain text and place the box on its
 * owner before exec.
 */
#include "ui/MessageDialog.h"

#include "ui/DialogPlacement.h"
#include "ui/WindowTitles.h"

#include <QMessageBox>
#include <QPushButton>

namespace kinloom::MessageDialog {

namespace {
// Messages carry file paths and database texts: never let Qt take them for rich text.
void fill(QMessageBox& box, const QString& message, const QString& explanation) {
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    if (!explanation.isEmpty()) box.setInformativeText(explanation);
}
} // namespace

void inform(QWidget* owner, const QString& message, const QString& explanation) {
    QMessageBox box(owner);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(WindowTitles::forDialog(QString()));
    fill(box, message, explanation);
    QPushButton* okay = box.addButton(QString::fromLatin1(OkayCaption), QMessageBox::AcceptRole);
    box.setDefaultButton(okay);
    box.setEscapeButton(okay);
    placeDialog(box, owner);
    box.exec();
}

Answer ask(QWidget* owner, const Question& question) {
    QMessageBox box(owner);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(WindowTitles::forDialog(question.title));
    fill(box, question.message, question.explanation);

    QAbstractButton* action = question.actionCaption.isEmpty()
                                  ? box.addButton(QMessageBox::Ok)
                                  : box.addButton(question.actionCaption, QMessageBox::AcceptRole);
    // With no action caption, the standard Ok button is a QPushButton too, so the cast still gives
    // it and it becomes the default.
    box.setDefaultButton(qobject_cast<QPushButton*>(action));
    QAbstractButton* alternate = nullptr;
    if (!question.alternateCaption.isEmpty())
        alternate = box.addButton(question.alternateCaption, QMessageBox::NoRole);
    QAbstractButton* cancel = nullptr;
    if (!question.cancelCaption.isEmpty())
        cancel = box.addButton(question.cancelCaption, QMessageBox::RejectRole);
    // Cancel wins Escape over the alternate button; with neither, no escape button is set.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (alternate)
        box.setEscapeButton(alternate);

    placeDialog(box, owner);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == action) return Answer::Action;
    // The null check matters: without a cancel button, a box closed with no click would match a
    // null cancel.
    if (cancel && clicked == cancel) return Answer::Cancel;
    // Reached for the alternate button and for any close without a click, when clickedButton gives
    // null.
    return Answer::Alternate;
}

} // namespace kinloom::MessageDialog
