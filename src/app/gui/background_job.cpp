#include "background_job.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

#include "error_text.h"
#include "progress_dialog.h"
#include "progress_panel.h"

namespace corvane::app {

namespace {

// The nice value of work done beside the window: the thread (and the threads it starts, which
// inherit it) gets about a tenth of the weight of the UI thread when both want the processor.
constexpr int kBesideNice = 10;

void yieldToUiThread() {
    // Linux keeps the nice value per thread. A pool thread that cannot be lowered simply runs as
    // it is.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBesideNice);
}

}  // namespace

BackgroundJob::BackgroundJob(QWidget* dialogParent, QString text, QString pictureResource)
    : dialogParent_(dialogParent), text_(std::move(text)), picture_(std::move(pictureResource)) {
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &BackgroundJob::showProgress);
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &BackgroundJob::finish);
}

BackgroundJob::BackgroundJob(ProgressPanel* panel, QObject* parent)
    : QObject(parent), panel_(panel) {
    besidePool_.setMaxThreadCount(1);
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, &BackgroundJob::showProgress);
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &BackgroundJob::finish);
    connect(panel_, &ProgressPanel::cancelRequested, this, &BackgroundJob::cancel);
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

    if (panel_ != nullptr) {
        panel_->begin(text_);
    } else {
        dialog_ = new ProgressDialog(dialogParent_, text_, picture_);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog_, &ProgressDialog::cancelRequested, this, &BackgroundJob::cancel);
        dialog_->open();
    }

    // Work beside which the user goes on using the window runs in a pool of its own, behind the
    // UI thread.
    QThreadPool* pool = panel_ != nullptr ? &besidePool_ : QThreadPool::globalInstance();
    watcher_.setFuture(
        QtConcurrent::run(pool, [control = control_, outcome = outcome_, work = std::move(work),
                                 beside = panel_ != nullptr] {
            if (beside) {
                yieldToUiThread();
            }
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
    ProgressDisplay* display = panel_ != nullptr ? static_cast<ProgressDisplay*>(panel_) : dialog_;
    if (display == nullptr || !control_) {
        return;
    }
    const long long maximum = control_->maximum_.load();
    const long long done = control_->progress_.load();
    // The bar counts in ints: scale very large counts down to a permille.
    if (maximum > 0 && maximum <= 1'000'000'000) {
        display->setRange(0, static_cast<int>(maximum));
        display->setValue(static_cast<int>(std::min(done, maximum)));
    } else if (maximum > 0) {
        display->setRange(0, 1000);
        display->setValue(static_cast<int>(std::min(done, maximum) * 1000 / maximum));
    } else {
        display->setRange(0, 0);  // busy until the work knows how much there is
    }
}

void BackgroundJob::finish() {
    ticker_.stop();
    showProgress();
    if (dialog_ != nullptr) {
        dialog_->finish();
        dialog_ = nullptr;
    }
    if (panel_ != nullptr) {
        panel_->end();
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
