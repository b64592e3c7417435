#include "ui/KinloomApplication.h"

#include <cstdio>

namespace kinloom {

KinloomApplication::KinloomApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KinloomApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            if (boundary_) {
                boundary_(error);
                return false;
            }
        } catch (...) {
        }
        // Nobody can report it: end without letting it into the event loop.
        std::fputs("kinloom-db-extract: an error escaped every handler\n", stderr);
        QCoreApplication::exit(1);
        return false;
    }
}

} // namespace kinloom
