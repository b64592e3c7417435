#pragma once

namespace kinloom {

class UserInterface;
struct Question;

// The three-button question: the pointing-hand cursor, then the dialog. True for the action
// button. The cancel button, where one is shown, ends the application (throws ApplicationQuit);
// the alternate button, or the dialog dismissed otherwise, answers false.
bool askYesNoQuit(UserInterface& ui, const Question& question);

} // namespace kinloom
