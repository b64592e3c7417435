#pragma once

#include <QObject>

namespace kinloom {

// While a command runs, keys, clicks and wheel turns are thrown away instead of being queued and
// replayed as commands once it ends. A dialog that the command itself shows still gets its input,
// and so do the popups it opens (lists, menus, the completions of a name field).
// Installed on the application, so it sees every event before any window or shortcut does.
class InputDiscarder : public QObject {
    Q_OBJECT
public:
    InputDiscarder();
    ~InputDiscarder() override;

    // Events of this kind are the user's input (and so discarded while a command runs).
    static bool isUserInput(int eventType);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
};

} // namespace kinloom
