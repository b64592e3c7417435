#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace kinloom {

// The desktop program's QApplication. Its notify() is the boundary of last resort: an exception
// that escapes an event handler never unwinds into Qt's event loop, it goes to the handler set
// with setBoundary (the application's unhandled-error path).
class KinloomApplication : public QApplication {
    Q_OBJECT
public:
    using Boundary = std::function<void(std::exception_ptr)>;

    KinloomApplication(int& argc, char** argv);

    void setBoundary(Boundary boundary) { boundary_ = std::move(boundary); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Boundary boundary_;
};

} // namespace kinloom
