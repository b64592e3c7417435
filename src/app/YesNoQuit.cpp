#include "app/YesNoQuit.h"

#include "core/Errors.h"
#include "core/UserInterface.h"

namespace kinloom {

bool askYesNoQuit(UserInterface& ui, const Question& question) {
    ui.setCursor(Cursor::PointingHand);
    const Answer answer = ui.ask(question);
    if (answer == Answer::Action) return true;
    // Only a shown cancel button quits; without one, "cancel" is the dialog being dismissed.
    if (answer == Answer::Cancel && !question.cancelCaption.isEmpty()) throw ApplicationQuit{};
    return false;
}

} // namespace kinloom
