/*
 * Wraps the device library's C calls for the window: listing ports, downloading, erasing and
 * cancelling. download keeps a ProgressHook for as long as it runs. The hook sends the library's
 * process-wide progress callback to that download's JobControl and clears it on return.
 */
#include "device_link.h"

#include "background_job.h"
#include "device/kavlink.h"

namespace corvane::app::DeviceLink {

namespace {

// context is the JobControl given to the hook; held becomes the maximum and received the progress.
void reportProgress(void* context, long long received, long long held) {
    auto* control = static_cast<JobControl*>(context);
    control->setMaximum(held);
    control->setProgress(received);
}

// The library's progress callback is process-wide: hold it only for the length of one call.
class ProgressHook {
public:
    explicit ProgressHook(JobControl& control) {
        KavSetProgressCallback(&reportProgress, &control);
    }
    ~ProgressHook() { KavSetProgressCallback(nullptr, nullptr); }
    ProgressHook(const ProgressHook&) = delete;
    ProgressHook& operator=(const ProgressHook&) = delete;
};

}  // namespace

QStringList ports() {
    // The library returns names separated by newlines; empty pieces are dropped.
    return QString::fromUtf8(KavListPorts()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

DownloadResult download(const QString& port, int daylightSaving, int unit,
                        const std::filesystem::path& folder, JobControl& control) {
    const ProgressHook hook(control);
    // portName outlives the call, so the pointer given to the library stays valid.
    const QByteArray portName = port.toUtf8();
    DownloadResult result;
    result.code = DownloadTo(portName.constData(), daylightSaving, unit, folder.c_str());
    // A code of 1 or less is a failure, and the library's last error becomes the reason.
    if (result.code <= 1) {
        result.error = QString::fromUtf8(KavLastError());
    }
    return result;
}

void cancel() {
    KavCancel();
}

QString erase(const QString& port) {
    const QByteArray portName = port.toUtf8();
    // Purge returns 1 on success; any other value takes the library's last error.
    return Purge(portName.constData()) == 1 ? QString() : QString::fromUtf8(KavLastError());
}

}  // namespace corvane::app::DeviceLink
