#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kinloom::testing {

// Gives the test a home folder of its own (Qt's Documents location follows HOME, or on Windows
// the test prefix's KINLOOM_TEST_HOME), so nothing touches the real one. The previous environment
// comes back when the object goes away.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString home() const { return dir_.path(); }
    QString documents() const; // $HOME/Documents (may not exist yet)
    QString appFolder() const; // $HOME/Documents/Strandwise
    QString optionsFile() const;
    // A folder inside the temporary home, created with its parents.
    QString makeFolder(const QString& relative) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldRuntime_, oldConfig_, oldData_, oldTestHome_;
};

// Sets HOME, XDG_RUNTIME_DIR and the platform for a whole test program, before Qt starts, so
// that no test can reach the real home folder or need a display.
void isolateTestProcess();

} // namespace kinloom::testing
