#include <QDateEdit>
#include <QTimeEdit>
#include <QToolButton>

#include "log_table_model.h"
#include "main_window.h"
#include "track_window.h"

namespace corvane::app {

void TFrmMain::wireTrackWindow() {
    connect(ButtonTrack, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonTrackClick(); }); });
}

void TFrmMain::ButtonTrackClick() {
    if (trackWindow_ == nullptr) {
        trackWindow_ = new TrackWindow(dm_, *model_, this);
        connect(trackWindow_, &TrackWindow::fixChosen, this, [this](std::uint32_t row) {
            guarded([this, row] { chooseTrackFix(row, false); });
        });
        connect(trackWindow_, &TrackWindow::photoChosen, this,
                [this](std::uint32_t row) { guarded([this, row] { chooseTrackFix(row, true); }); });
        connect(trackWindow_, &TrackWindow::spanChosen, this,
                [this](DateTime first, DateTime last) {
                    guarded([this, first, last] { filterToTrackSpan(first, last); });
                });
    }
    trackWindow_->show();
    trackWindow_->raise();
    trackWindow_->activateWindow();
}

void TFrmMain::chooseTrackFix(std::uint32_t row, bool withPhoto) {
    // While a job works on the log the track window shows its last picture; the log is the job's.
    if (model_->frozen() || !dm_.CDSKestor.isOpen() || row >= dm_.CDSKestor.recordCount()) {
        return;
    }
    // The store tells the grid, and the grid's model the track window, where the cursor went.
    dm_.CDSKestor.moveTo(row);
    if (withPhoto) {
        showPhotoOfCurrentFix(true);
    }
}

void TFrmMain::filterToTrackSpan(DateTime first, DateTime last) {
    if (model_->frozen()) {
        return;
    }
    // The span goes through the pickers and the filter button, so it follows the button's rules
    // (and the speed lists) and the pickers show what was applied.
    const auto setPickers = [](QDateEdit* date, QTimeEdit* time, DateTime value) {
        const CivilTime civil = value.civil();
        date->setDate(QDate(civil.year, civil.month, civil.day));
        time->setTime(QTime(civil.hour, civil.minute, civil.second));
    };
    setPickers(DatePickerStart, TimePickerStart, first);
    setPickers(DatePickerEnd, TimePickerEnd, last);
    ButtonFilteringClick();
}

}  // namespace corvane::app
