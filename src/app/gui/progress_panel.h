#pragma once

#include <QWidget>

#include "progress_display.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace corvane::app {

// The progress of work the window goes on beside (loading a log, making a large view): a line of
// text, a bar and Cancel, in the status bar, hidden while nothing runs. Cancel only asks the work
// to stop; the panel hides when its owner says the work has ended.
class ProgressPanel : public QWidget, public ProgressDisplay {
    Q_OBJECT

public:
    explicit ProgressPanel(QWidget* parent);

    // Shows text with a bar that is busy until a range is set, and Cancel.
    void begin(const QString& text);
    void end();
    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    int value() const;
    int maximum() const;
    QString text() const;

signals:
    void cancelRequested();

private:
    QLabel* text_;
    QProgressBar* bar_;
    QToolButton* cancelButton_;
};

}  // namespace corvane::app
