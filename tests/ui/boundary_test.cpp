// The handler of last resort: an exception that leaves an event handler is stopped in
// KinloomApplication::notify and ends the application through the unhandled-error path.
#include "UiHarness.h"
#include "core/Errors.h"
#include "ui/KinloomApplication.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kinloom::testing {
namespace {

// Throws from its event handler, as a faulty handler anywhere in the program could.
class Thrower : public QObject {
public:
    enum class Kind { Error, Quit };
    explicit Thrower(Kind kind) : kind_(kind) {}
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (kind_ == Kind::Quit) throw ApplicationQuit{};
        throw std::runtime_error("disk on fire");
    }

private:
    Kind kind_;
};

class BoundaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWith(desk.makeDatabase()));
        ASSERT_TRUE(QFileInfo::exists(desk.home.optionsFile()));
        application()->setBoundary(
            [this](std::exception_ptr error) { desk.session->handleEscapedException(error); });
    }
    void TearDown() override { application()->setBoundary({}); }

    static KinloomApplication* application() {
        return static_cast<KinloomApplication*>(QCoreApplication::instance());
    }

    ScriptedDesk desk;
};

TEST_F(BoundaryTest, ErrorFromAnEventHandlerReachesTheUnhandledErrorHandler) {
    Thrower thrower(Thrower::Kind::Error);
    // Posted, so the exception leaves the handler inside the event loop's own dispatch.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    ASSERT_TRUE(runUntil([&] { return desk.exitCode.has_value(); }, 5000));
    EXPECT_EQ(desk.exitCode, 1);
    ASSERT_EQ(desk.ui.messages.size(), 1);
    EXPECT_TRUE(desk.ui.messages.front().endsWith(QStringLiteral("\n\ndisk on fire")));
    EXPECT_FALSE(QFileInfo::exists(desk.home.optionsFile()));
    EXPECT_TRUE(desk.app().database().isClosing());
}

TEST_F(BoundaryTest, QuitFromAnEventHandlerEndsWithoutAMessage) {
    Thrower thrower(Thrower::Kind::Quit);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    EXPECT_EQ(desk.exitCode, 1);
    EXPECT_TRUE(desk.ui.messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(desk.home.optionsFile()));
}

TEST(BoundaryWithoutHandlerTest, NotifyStillStopsTheException) {
    Thrower thrower(Thrower::Kind::Error);
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&thrower, &event));
}

} // namespace
} // namespace kinloom::testing

int main(int argc, char** argv) {
    kinloom::testing::isolateTestProcess();
    kinloom::KinloomApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
