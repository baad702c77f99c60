#pragma once

#include <QDialog>

#include "progress_display.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvane::app {

// The modal progress window of a background job: a picture, a line of text, a smooth bar and
// Cancel, without a title bar. Cancel, Esc and Alt+F4 only ask the job to stop; the window
// closes when its owner says the job has ended.
class ProgressDialog : public QDialog, public ProgressDisplay {
    Q_OBJECT

public:
    ProgressDialog(QWidget* parent, const QString& text, const QString& pictureResource);

    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    int value() const;
    int maximum() const;
    // Closes the window for good (the job has ended).
    void finish();

signals:
    void cancelRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* bar_;
    QPushButton* cancelButton_;
    bool finished_ = false;
};

}  // namespace corvane::app
