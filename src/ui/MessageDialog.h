#pragma once

#include "core/UserInterface.h"

#include <QString>

class QWidget;

namespace kinloom {

// The one place that builds a QMessageBox. Every dialog is modal; with an owner it is attached to
// that window and centred on it. Titles carry the program's name (WindowTitles::forDialog).
namespace MessageDialog {

// The caption of the single button of a notice.
inline constexpr const char* OkayCaption = "Okay";

// A notice with one "Okay" button, no title of its own (the program's name) and no icon. The
// explanation, when not empty, is the smaller second text.
void inform(QWidget* owner, const QString& message, const QString& explanation);

// A question with the question icon. An empty action caption gives the platform's own default
// button; an empty alternate or cancel caption leaves that button out. Escape presses the cancel
// button, or the alternate one when there is no cancel button; a dialog closed without any button
// answers Alternate.
Answer ask(QWidget* owner, const Question& question);

} // namespace MessageDialog

} // namespace kinloom
