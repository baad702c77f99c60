/*
 * Builds the status-bar progress strip, hidden from construction until begin() shows it with new
 * text, a busy bar and an enabled Cancel; end() only hides it. A Cancel click disables the button
 * before emitting cancelRequested, so a run reports at most one request until begin() is called
 * again.
 */
#include "progress_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace corvane::app {

namespace {

constexpr int kBarWidth = 160;
constexpr int kBarHeight = 12;

}  // namespace

ProgressPanel::ProgressPanel(QWidget* parent)
    : QWidget(parent),
      text_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancelButton_(new QToolButton(this)) {
    setObjectName(QStringLiteral("ProgressPanel"));
    text_->setObjectName(QStringLiteral("ProgressText"));
    bar_->setTextVisible(false);
    bar_->setFixedSize(kBarWidth, kBarHeight);
    cancelButton_->setText(tr("Cancel"));
    cancelButton_->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancelButton_);
    connect(cancelButton_, &QToolButton::clicked, this, [this] {
        cancelButton_->setEnabled(false);
        emit cancelRequested();
    });
    hide();
}

void ProgressPanel::begin(const QString& text) {
    text_->setText(text);
    // A range of 0 to 0 makes QProgressBar show a busy indicator until setRange gives real bounds.
    bar_->setRange(0, 0);
    // Re-enables Cancel, which a click in the previous run left disabled.
    cancelButton_->setEnabled(true);
    show();
}

void ProgressPanel::end() {
    hide();
}

void ProgressPanel::setRange(int minimum, int maximum) {
    bar_->setRange(minimum, maximum);
}

void ProgressPanel::setValue(int value) {
    bar_->setValue(value);
}

int ProgressPanel::value() const {
    return bar_->value();
}

int ProgressPanel::maximum() const {
    return bar_->maximum();
}

QString ProgressPanel::text() const {
    return text_->text();
}

}  // namespace corvane::app
