#pragma once

#include <QMainWindow>

#include <cstdint>
#include <optional>

#include "tracklog/date_time.h"

class QAction;
class QComboBox;
class QLabel;
class QSplitter;

namespace corvane {
class LogTableModel;
}

namespace corvane::app {

class ProfileWidget;
class TdmKestor;
class TrackMapWidget;
class TrackSceneBuilder;
struct TrackScene;

// The track window: the view on a map above its altitude and speed profile. It follows the view
// the main window shows (tree, filter, landmarks) through the grid's model and keeps the cursor in
// step with the grid both ways. It never changes the log itself: what the user picks is signalled
// for the main window to act on. Non-modal; its place and size are kept in the settings.
class TrackWindow : public QMainWindow {
    Q_OBJECT

public:
    TrackWindow(TdmKestor& dataModule, LogTableModel& grid, QWidget* parent);
    ~TrackWindow() override;

    TrackMapWidget* map() const { return map_; }
    ProfileWidget* profile() const { return profile_; }
    QAction* fitAction() const { return fitAction_; }
    QAction* distanceAction() const { return distanceAction_; }
    QComboBox* tileSource() const { return tileSource_; }
    QLabel* pointerLabel() const { return pointerLabel_; }
    // A view is being projected: the picture still shows the one before.
    bool updating() const;

signals:
    // The user picked a fix (on the map or the profile): its view row.
    void fixChosen(std::uint32_t row);
    // The user clicked a photo marker: the row of the fix that holds the photo.
    void photoChosen(std::uint32_t row);
    // The user selected a span of the profile: the times of its first and last fix.
    void spanChosen(DateTime first, DateTime last);
    // The new view is drawn on the map and the profile (its tiles may still be arriving).
    void sceneShown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildToolBar();
    // The view changed: read it again (later, when hidden or while a job holds the log).
    void viewChanged(bool refit);
    void showScene(const TrackScene& scene);
    void followCursor(int row);
    // The user chose a tile source: use it and keep it in the settings.
    void chooseTileSource(const QString& text);
    // False (drawing without tiles) when the address cannot be used.
    bool applyTileSource(const QString& text);
    void saveGeometrySetting();

    TdmKestor& dm_;
    LogTableModel& grid_;
    TrackMapWidget* map_;
    ProfileWidget* profile_;
    QSplitter* splitter_;
    TrackSceneBuilder* builder_;
    QAction* fitAction_ = nullptr;
    QAction* distanceAction_ = nullptr;
    QComboBox* tileSource_ = nullptr;
    QLabel* pointerLabel_;
    // The view changed while the window could not read it.
    bool stale_ = true;
    bool refitPending_ = true;
};

}  // namespace corvane::app
