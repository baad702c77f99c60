// The window's preview of a mapping run over 1,000 photos: from choosing the folder to the preview
// table on screen, the capture times read on workers behind the progress dialog. Each iteration
// chooses the folder (the thumbnails start loading), clicks "Photographs Auto-mapping" and stops
// the clock when the preview dialog has painted its first screen of rows; the preview is then
// cancelled, so nothing is written. The data is described in photo_preview_data.h; the log and
// the photos' camera clock are those of bench_photo_preview.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolButton>

#include <filesystem>

#include "geotag/camera_offset.h"
#include "main_window.h"
#include "mapping_preview_dialog.h"
#include "parameters_dialog.h"
#include "photo_preview_data.h"
#include "tdm_kestor.h"
#include "window_bench_dialogs.h"
#include "window_benchmark_main.h"

using namespace corvane::app;

namespace {

// Chooses the folder when asked and shows the preview, timing it.
class PreviewDialogs : public corvane::bench::RefusingDialogs {
public:
    std::optional<std::vector<bool>> choosePhotosToTag(
        QWidget* parent, const std::vector<corvane::PhotoMappingResult>& plan,
        const QString& caption) override {
        MappingPreviewDialog dialog(parent, plan, caption);
        dialog.show();
        QApplication::processEvents();
        shownAfter = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        photos = plan.size();
        return std::nullopt;
    }
    std::optional<FileChoice> openFile(QWidget*, const QString&, const QString&) override {
        return FileChoice{folderChoice, 1};
    }

    QString folderChoice;
    QElapsedTimer clock;
    double shownAfter = -1;
    std::size_t photos = 0;
};

void BM_WindowPreview(benchmark::State& state) {
    const corvane::bench::PhotoPreviewData& data = corvane::bench::photoPreviewData();
    QTemporaryDir folder;
    std::filesystem::copy_file(data.log,
                               std::filesystem::path(folder.path().toStdString()) / "gps_log.nav");
    TdmKestor::Environment environment;
    environment.workingDirectory = folder.path().toStdString();
    environment.settingsFile = folder.filePath(QStringLiteral("corvane.conf"));
    TdmKestor dm(environment);
    TFrmParameters parameters;
    PreviewDialogs dialogs;
    dialogs.folderChoice = QString::fromStdString((data.originals / "IMG_0001.jpg").string());
    TFrmMain window(dm, parameters, dialogs);
    dm.DataModuleCreate();
    dm.CameraClockOffset =
        static_cast<qint32>(corvane::parseCameraOffset(corvane::bench::kPreviewCameraOffset));
    window.show();
    QApplication::processEvents();

    for (auto _ : state) {
        dialogs.shownAfter = -1;
        dialogs.clock.start();
        window.ButtonOpenPhoto->click();
        window.ButtonPhotoMapping->click();
        while (dialogs.shownAfter < 0) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        state.SetIterationTime(dialogs.shownAfter);
    }
    state.counters["photos"] = static_cast<double>(dialogs.photos);
}

BENCHMARK(BM_WindowPreview)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
