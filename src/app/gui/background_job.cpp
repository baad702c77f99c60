#include "background_job.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

#include "error_text.h"
#include "progress_dialog.h"

namespace corvane::app {

BackgroundJob::BackgroundJob(QWidget* dialogParent, QString text, QString pictureResource)
    : dialogParent_(dialogParent), text_(std::move(text)), picture_(std::move(pictureResource)) {
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &BackgroundJob::showProgress);
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &BackgroundJob::finish);
}

BackgroundJob::~BackgroundJob() {
    cancel();
    waitForFinished();
}

bool BackgroundJob::start(Work work, Done done, std::function<void()> onCancel) {
    if (running_) {
        return false;
    }
    running_ = true;
    control_ = std::make_shared<JobControl>();
    outcome_ = std::make_shared<JobOutcome>();
    done_ = std::move(done);
    onCancel_ = std::move(onCancel);

    dialog_ = new ProgressDialog(dialogParent_, text_, picture_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &ProgressDialog::cancelRequested, this, &BackgroundJob::cancel);
    dialog_->open();

    watcher_.setFuture(
        QtConcurrent::run([control = control_, outcome = outcome_, work = std::move(work)] {
            try {
                work(*control);
            } catch (const std::exception& error) {
                outcome->failed = true;
                outcome->errorKind = exceptionKind(error);
                outcome->errorMessage = QString::fromStdString(error.what());
            } catch (...) {
                outcome->failed = true;
                outcome->errorKind = QStringLiteral("Error");
                outcome->errorMessage = QStringLiteral("unknown error");
            }
            outcome->cancelled = control->cancelRequested();
        }));
    ticker_.start();
    return true;
}

void BackgroundJob::cancel() {
    if (!running_ || !control_ || control_->cancelRequested()) {
        return;
    }
    control_->cancel_.store(true);
    if (onCancel_) {
        onCancel_();
    }
}

void BackgroundJob::waitForFinished() {
    if (running_) {
        watcher_.waitForFinished();
    }
}

void BackgroundJob::showProgress() {
    if (dialog_ == nullptr || !control_) {
        return;
    }
    const long long maximum = control_->maximum_.load();
    const long long done = control_->progress_.load();
    // The bar counts in ints: scale very large counts down to a permille.
    if (maximum > 0 && maximum <= 1'000'000'000) {
        dialog_->setRange(0, static_cast<int>(maximum));
        dialog_->setValue(static_cast<int>(std::min(done, maximum)));
    } else if (maximum > 0) {
        dialog_->setRange(0, 1000);
        dialog_->setValue(static_cast<int>(std::min(done, maximum) * 1000 / maximum));
    } else {
        dialog_->setRange(0, 0);  // busy until the work knows how much there is
    }
}

void BackgroundJob::finish() {
    ticker_.stop();
    showProgress();
    if (dialog_ != nullptr) {
        dialog_->finish();
        dialog_ = nullptr;
    }
    running_ = false;
    const JobOutcome outcome = *outcome_;
    Done done = std::move(done_);
    done_ = nullptr;
    onCancel_ = nullptr;
    if (done) {
        done(outcome);
    }
}

}  // namespace corvane::app
