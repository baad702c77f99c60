#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace corvane::app {

class JobControl;

// The window's side of the device library: the port list, and the download and erase calls with
// progress and cancel. Port "" lets the library find the logger itself.
namespace DeviceLink {

// The serial ports the system lists, sorted, each once ("ttyS0", "ttyUSB0").
QStringList ports();

struct DownloadResult {
    // The library's result: above 1 on success.
    int code = 0;
    // The reason of a failure, "" on success.
    QString error;
};

// Reads the logger into gps_log.nav of folder. Runs on a worker thread; reports fixes received of
// fixes held through control and stops when control is cancelled.
DownloadResult download(const QString& port, int daylightSaving, int unit,
                        const std::filesystem::path& folder, JobControl& control);
// Stops a download or erase running now, from any thread.
void cancel();
// Erases the logger's memory; the reason of a failure, "" on success.
QString erase(const QString& port);

}  // namespace DeviceLink

}  // namespace corvane::app
