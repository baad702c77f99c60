#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace corvane::app {

class ProgressDialog;
class ProgressPanel;

// What the work of a job sees of its job (on the worker thread).
class JobControl {
public:
    bool cancelRequested() const { return cancel_.load(); }
    void setMaximum(long long maximum) { maximum_.store(maximum); }
    void setProgress(long long done) { progress_.store(done); }

private:
    friend class BackgroundJob;
    std::atomic<bool> cancel_{false};
    std::atomic<long long> maximum_{0};
    std::atomic<long long> progress_{0};
};

struct JobOutcome {
    bool cancelled = false;
    bool failed = false;
    // The exception's class and message when the work threw.
    QString errorKind;
    QString errorMessage;
};

// One kind of long operation (a download, a mapping run, a KMZ export): its work runs on a worker
// thread while a modal progress dialog shows real progress. At most one job of a kind runs at a
// time. The dialog closes only when the work has ended; then `done` runs on the UI thread. A job
// may show its progress in a panel of the window instead, leaving the window to the user.
class BackgroundJob : public QObject {
    Q_OBJECT

public:
    using Work = std::function<void(JobControl&)>;
    using Done = std::function<void(const JobOutcome&)>;

    BackgroundJob(QWidget* dialogParent, QString text, QString pictureResource);
    // Shows the progress in panel, with the text of the latest setText.
    BackgroundJob(ProgressPanel* panel, QObject* parent);
    ~BackgroundJob() override;

    // What the next start says it does.
    void setText(const QString& text) { text_ = text; }

    bool isRunning() const { return running_; }
    // Starts the job; returns false, starting nothing, while a job of this kind still runs.
    // onCancel runs on the UI thread when the user cancels (besides the flag the work reads).
    bool start(Work work, Done done, std::function<void()> onCancel = {});
    // Asks the running job to stop.
    void cancel();
    // Blocks until the running job has ended (used when the application closes).
    void waitForFinished();
    // The dialog of the running job, for tests; null when none runs or its panel shows it.
    ProgressDialog* dialog() const { return dialog_; }

private:
    void showProgress();
    void finish();

    QWidget* dialogParent_ = nullptr;
    ProgressPanel* panel_ = nullptr;
    QString text_;
    QString picture_;
    bool running_ = false;
    std::shared_ptr<JobControl> control_;
    std::shared_ptr<JobOutcome> outcome_;
    Done done_;
    std::function<void()> onCancel_;
    QThreadPool besidePool_;
    QFutureWatcher<void> watcher_;
    QTimer ticker_;
    ProgressDialog* dialog_ = nullptr;
};

}  // namespace corvane::app
