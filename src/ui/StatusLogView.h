#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace kinloom {

// The status log's text area. It follows its newest line like a terminal: an append scrolls to
// the end while the view is at the bottom, and leaves the view alone once the user has scrolled
// up to read, until they scroll back down. Ctrl+Home and Ctrl+End go to the top and the bottom.
//
// While a command runs, appends may be held back and written in one piece (hold(), release()):
// an export appends a dot per thousand rows, and laying out the growing line of dots once per
// dot costs more than the export's own work for those rows.
class StatusLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit StatusLogView(QWidget* parent = nullptr);

    // Adds the text at the very end, unchanged; the insertion point and selection stay put.
    void appendAtEnd(const QString& text);

    // From hold() on, appends wait in a buffer; flush() writes what waits; release() flushes and
    // ends the holding.
    void hold() { holding_ = true; }
    void flush();
    void release();
    bool isHolding() const { return holding_; }

    // True when the view shows the end of the log (the last line is in view).
    bool isAtBottom() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void insertAtEnd(const QString& text);

    QString pending_;
    bool holding_ = false;
};

} // namespace kinloom
