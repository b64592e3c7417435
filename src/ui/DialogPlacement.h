#pragma once

class QDialog;
class QWidget;

namespace kinloom {

// Puts a modal dialog where the user looks: over the centre of its owner window (Qt does that
// itself for an owner on the screen), or over the centre of the screen when the owner is not on
// the screen (not shown yet, or minimised), where Qt would centre it on the hidden window's
// place. Call before the dialog is shown.
void placeDialog(QDialog& dialog, QWidget* owner);

} // namespace kinloom
