/*
 * Window holding the track map above its profile in a vertical splitter, with a toolbar for
 * fitting, the profile axis and the tile source, and a status-bar readout of the place under the
 * pointer. Signals from the grid model call viewChanged(). That call either marks the picture
 * stale, when the window is hidden or the grid is frozen, or hands a copy of the view to
 * TrackSceneBuilder. showScene() installs the built scene in both widgets and sets their cursor.
 * Refit requests pile up in refitPending_ until a scene is shown, so a reset that comes while the
 * window is hidden still fits the map later. Window geometry and the tile template are saved
 * through the data module.
 */
#include "track_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "log_table_model.h"
#include "map/tile_url_template.h"
#include "map/track_sample.h"
#include "profile_widget.h"
#include "settings_store.h"
#include "tdm_kestor.h"
#include "tile_loader.h"
#include "track_map_widget.h"
#include "track_scene_builder.h"

namespace corvane::app {

namespace {

// How long a passing message stays in the status line.
constexpr int kMessageMilliseconds = 8000;

// Signs become hemisphere letters, with six decimals: -33.5, 151.25 gives "33.500000° S,
// 151.250000° E". Zero counts as N or E.
QString placeText(const map::LatLon& place) {
    const auto part = [](double value, char positive, char negative) {
        return QStringLiteral("%1\u00b0 %2")
            .arg(QString::number(std::abs(value), 'f', 6))
            .arg(QLatin1Char(value < 0 ? negative : positive));
    };
    return part(place.latitude, 'N', 'S') + QStringLiteral(", ") + part(place.longitude, 'E', 'W');
}

}  // namespace

TrackWindow::TrackWindow(TdmKestor& dataModule, LogTableModel& grid, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      dm_(dataModule),
      grid_(grid),
      map_(new TrackMapWidget(this)),
      profile_(new ProfileWidget(this)),
      splitter_(new QSplitter(Qt::Vertical, this)),
      builder_(new TrackSceneBuilder(this)),
      pointerLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("TrackWindow"));
    setWindowTitle(tr("Track"));
    splitter_->addWidget(map_);
    splitter_->addWidget(profile_);
    // A 3:1 stretch gives the map three quarters of any extra height.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    pointerLabel_->setObjectName(QStringLiteral("PointerLabel"));
    pointerLabel_->setMinimumWidth(260);
    statusBar()->addPermanentWidget(pointerLabel_);
    buildToolBar();
    resize(900, 700);
    // The saved geometry is restored after resize(), so the 900 x 700 size applies only when
    // nothing is stored.
    if (!dm_.TrackWindowGeometry.isEmpty()) {
        restoreGeometry(QByteArray::fromBase64(dm_.TrackWindowGeometry.toLatin1()));
    }

    // A reset means a new view, so the map is fitted to it.
    connect(&grid_, &QAbstractItemModel::modelReset, this, [this] { viewChanged(true); });
    // Photo mappings change the markers, not the view: keep the map where the user has it.
    connect(&grid_, &QAbstractItemModel::dataChanged, this, [this] { viewChanged(false); });
    connect(&grid_, &LogTableModel::cursorRowChanged, this, &TrackWindow::followCursor);
    connect(builder_, &TrackSceneBuilder::built, this, &TrackWindow::showScene);
    connect(map_, &TrackMapWidget::fixClicked, this, &TrackWindow::fixChosen);
    connect(map_, &TrackMapWidget::photoClicked, this, &TrackWindow::photoChosen);
    connect(profile_, &ProfileWidget::fixClicked, this, &TrackWindow::fixChosen);
    connect(profile_, &ProfileWidget::spanSelected, this, &TrackWindow::spanChosen);
    connect(map_, &TrackMapWidget::pointerMoved, this, [this](std::optional<map::LatLon> place) {
        pointerLabel_->setText(place ? placeText(*place) : QString());
    });
    // A failed tile only shows a passing message with its reason. The map goes on drawing without
    // that tile.
    connect(&map_->tiles(), &render::TileLoader::tileFailed, this,
            [this](map::TileId, const QString& reason) {
                statusBar()->showMessage(
                    tr("Map tiles unavailable (%1): drawn without them").arg(reason),
                    kMessageMilliseconds);
            });
}

TrackWindow::~TrackWindow() {
    // A hidden window has already saved its geometry in hideEvent.
    if (isVisible()) {
        saveGeometrySetting();
    }
}

void TrackWindow::buildToolBar() {
    QToolBar* bar = addToolBar(tr("Track"));
    bar->setObjectName(QStringLiteral("TrackToolBar"));
    bar->setMovable(false);
    fitAction_ = bar->addAction(tr("Fit to view"), map_, &TrackMapWidget::fitToView);
    fitAction_->setObjectName(QStringLiteral("FitToView"));
    fitAction_->setToolTip(tr("Show the whole view on the map"));
    distanceAction_ = bar->addAction(tr("Against distance"));
    distanceAction_->setObjectName(QStringLiteral("ProfileAgainstDistance"));
    distanceAction_->setCheckable(true);
    distanceAction_->setToolTip(tr("Draw the profile against the distance travelled, not time"));
    connect(distanceAction_, &QAction::toggled, this, [this](bool distance) {
        profile_->setAxis(distance ? map::ProfileAxis::Distance : map::ProfileAxis::Time);
    });
    bar->addSeparator();
    bar->addWidget(new QLabel(tr("Tiles: "), bar));
    tileSource_ = new QComboBox(bar);
    tileSource_->setObjectName(QStringLiteral("TileSource"));
    tileSource_->setEditable(true);
    tileSource_->setInsertPolicy(QComboBox::NoInsert);
    tileSource_->setMinimumContentsLength(40);
    tileSource_->setToolTip(
        tr("Where map tiles come from: an address with {z}, {x} and {y}, or \"none\""));
    // The list holds the default template and the "none" text. setCurrentText still shows a stored
    // address that is not in the list, because the combo is editable.
    tileSource_->addItem(QString::fromLatin1(TdmKestor::kDefaultTileUrlTemplate));
    tileSource_->addItem(QString::fromLatin1(map::TileUrlTemplate::kNone.data(),
                                             map::TileUrlTemplate::kNone.size()));
    tileSource_->setCurrentText(dm_.TileUrlTemplate);
    bar->addWidget(tileSource_);
    // A choice from the list, or Enter after typing an address the list does not hold.
    connect(tileSource_, &QComboBox::textActivated, this, &TrackWindow::chooseTileSource);
    connect(tileSource_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { chooseTileSource(tileSource_->currentText()); });
    // Applying the stored template here starts the map with it. A stored template that cannot be
    // used leaves tiles off and shows a message.
    applyTileSource(dm_.TileUrlTemplate);
}

void TrackWindow::chooseTileSource(const QString& text) {
    const QString chosen = text.trimmed();
    // Enter on a listed address reports it twice.
    if (chosen == dm_.TileUrlTemplate) {
        return;
    }
    // An address that cannot be used is not kept: the next start uses the last good one.
    if (!applyTileSource(chosen)) {
        return;
    }
    try {
        dm_.SaveTileUrlTemplate(chosen);
    } catch (const SettingsError& error) {
        statusBar()->showMessage(QString::fromUtf8(error.what()), kMessageMilliseconds);
    }
}

bool TrackWindow::applyTileSource(const QString& text) {
    try {
        map_->setTileTemplate(map::TileUrlTemplate::parse(text.toStdString()));
        return true;
    } catch (const map::TileTemplateError& error) {
        // A template that fails to parse turns tiles off rather than keeping the previous source.
        map_->setTileTemplate(std::nullopt);
        statusBar()->showMessage(tr("The tile address cannot be used (%1): drawn without tiles")
                                     .arg(QString::fromUtf8(error.what())),
                                 kMessageMilliseconds);
        return false;
    }
}

bool TrackWindow::updating() const {
    // stale_ covers a view change that has not been handed to the builder yet, for example while
    // the window was hidden.
    return builder_->busy() || stale_;
}

void TrackWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (stale_) {
        // Catches up on changes missed while hidden, keeping any refit that was requested
        // meanwhile.
        viewChanged(refitPending_);
    }
}

void TrackWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    saveGeometrySetting();
}

void TrackWindow::saveGeometrySetting() {
    try {
        // The geometry bytes are stored as base64 text, which the constructor decodes.
        dm_.SaveTrackWindowGeometry(QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const SettingsError&) {
        // The window only opens at its default place next time.
    }
}

void TrackWindow::viewChanged(bool refit) {
    // The OR keeps a refit alive until a scene is shown: a reset while hidden followed by a photo
    // change still refits.
    refitPending_ = refitPending_ || refit;
    // Hidden, the window costs nothing; while a job works on the log it must not read it. Either
    // way the picture is brought up to date when that ends.
    if (!isVisible() || grid_.frozen()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    // The builder gets a copy, so its worker never reads the live log.
    builder_->build(map::copyView(dm_.CDSKestor));
}

void TrackWindow::showScene(const TrackScene& scene) {
    // The refit flag is consumed by the first scene shown after it was set. Later scenes keep the
    // user's view.
    map_->setTrack(scene.geometry, refitPending_);
    profile_->setSeries(scene.profile);
    refitPending_ = false;
    map_->setDistanceUnit(dm_.MesureUnit);
    profile_->setDistanceUnit(dm_.MesureUnit);
    // The cursor is hidden when there is no current row or while the grid is frozen. Units are
    // re-read from the data module on every scene.
    const std::optional<std::uint32_t> cursor =
        dm_.CDSKestor.hasCurrent() && !grid_.frozen()
            ? std::optional(static_cast<std::uint32_t>(dm_.CDSKestor.cursorRow()))
            : std::nullopt;
    map_->setCursorRow(cursor);
    profile_->setCursorRow(cursor);
    emit sceneShown();
}

void TrackWindow::followCursor(int row) {
    const auto cursor = static_cast<std::uint32_t>(row);
    // Both widgets follow the grid's cursor. The map recentres when the fix lies outside it.
    map_->setCursorRow(cursor);
    profile_->setCursorRow(cursor);
}

}  // namespace corvane::app
