/*
 * Builds the frameless, application-modal progress window and routes every way of leaving it
 * through reject(). Until finish() sets finished_, Cancel, Esc and a window-manager close only
 * disable Cancel, relabel it and emit cancelRequested, and the window stays open. The owner moves
 * the bar with setRange and setValue and calls finish() when the job ends; after that, closing
 * behaves as in a plain QDialog.
 */
#include "progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::app {

ProgressDialog::ProgressDialog(QWidget* parent, const QString& text, const QString& pictureResource)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      bar_(new QProgressBar(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)) {
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("ProgressDialog"));

    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(pictureResource).pixmap(48, 48));
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("ProgressText"));
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    bar_->setValue(0);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(label, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bar_);
    layout->addLayout(buttons);

    // The click goes through the overridden reject, so Cancel is handled exactly like Esc.
    connect(cancelButton_, &QPushButton::clicked, this, &ProgressDialog::reject);
}

void ProgressDialog::setRange(int minimum, int maximum) {
    bar_->setRange(minimum, maximum);
}

void ProgressDialog::setValue(int value) {
    bar_->setValue(value);
}

int ProgressDialog::value() const {
    return bar_->value();
}

int ProgressDialog::maximum() const {
    return bar_->maximum();
}

void ProgressDialog::finish() {
    finished_ = true;
    done(QDialog::Accepted);
}

void ProgressDialog::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    // The disabled button is the once-only guard: further Esc presses or close attempts while the
    // job stops emit nothing more.
    if (cancelButton_->isEnabled()) {
        cancelButton_->setEnabled(false);
        cancelButton_->setText(tr("Stopping..."));
        emit cancelRequested();
    }
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open; the close attempt becomes a stop request instead.
    event->ignore();
    reject();
}

}  // namespace corvane::app
