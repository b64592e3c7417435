// Compiled with the core libraries' settings by a test that expects this to fail: widgets belong
// to the desktop front end.
#include <QWidget>
