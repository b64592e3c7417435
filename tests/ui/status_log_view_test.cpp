#include "ui/StatusLogView.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace kinloom::testing {
namespace {

// A log as tall as the window's, already holding more lines than it shows.
class StatusLogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.resize(796, 560);
        log.setReadOnly(true);
        log.show();
        for (int i = 0; i < 100; ++i)
            log.appendAtEnd(QStringLiteral("line %1\n").arg(i));
        ASSERT_GT(bar()->maximum(), 0);
    }
    QScrollBar* bar() { return log.verticalScrollBar(); }

    StatusLogView log;
};

TEST_F(StatusLogViewTest, FollowsTheEndUntilTheUserScrollsUpAndAgainOnceBackAtTheBottom) {
    // Following from the start: the view is at the end after every append.
    EXPECT_TRUE(log.isAtBottom());
    log.appendAtEnd(QStringLiteral("Writing to FTDNA_Segments.csv \n"));
    EXPECT_EQ(bar()->value(), bar()->maximum());

    // Scrolled up to read: appends leave the view where it is.
    bar()->setValue(bar()->maximum() / 2);
    const int reading = bar()->value();
    for (int i = 0; i < 20; ++i)
        log.appendAtEnd(QStringLiteral(".........\n"));
    EXPECT_EQ(bar()->value(), reading);
    EXPECT_GT(bar()->maximum(), reading);

    // Back at the bottom: it follows again.
    bar()->setValue(bar()->maximum());
    log.appendAtEnd(QStringLiteral("1994 written\n----------\n"));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_TRUE(log.toPlainText().endsWith(QStringLiteral("1994 written\n----------\n")));
}

TEST_F(StatusLogViewTest, HeldAppendsAppearTogetherAndFollowTheEnd) {
    const QString before = log.toPlainText();
    log.hold();
    for (int i = 0; i < 30; ++i)
        log.appendAtEnd(QStringLiteral("."));
    EXPECT_EQ(log.toPlainText(), before); // nothing laid out yet
    log.flush();
    EXPECT_EQ(log.toPlainText(), before + QString(30, QLatin1Char('.')));
    log.appendAtEnd(QStringLiteral("\n30 written\n"));
    log.release();
    EXPECT_FALSE(log.isHolding());
    EXPECT_TRUE(log.toPlainText().endsWith(QStringLiteral("..\n30 written\n")));
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(StatusLogViewTest, CtrlHomeAndCtrlEndGoToTheTopAndTheBottom) {
    QTest::keyClick(&log, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar()->value(), 0);
    // At the top, new lines leave the view there.
    log.appendAtEnd(QStringLiteral("new line\n"));
    EXPECT_EQ(bar()->value(), 0);
    QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    // And from there it follows again.
    log.appendAtEnd(QStringLiteral("another line\n"));
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

} // namespace
} // namespace kinloom::testing
