/*
 * Draws a track profile from a shared ProfileSeries and turns mouse input into fix picks and span
 * selections. Every change of series, axis, unit or size goes through relayout, which lays the
 * chart out again and drops the cached picture. paintEvent redraws the cached picture only when it
 * is missing or the wrong size, then draws the drag shading and the cursor line over it. A press
 * records pressX_, moves keep dragX_ inside the plot, and the release decides between a click and
 * a span.
 */
#include "profile_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "map_style.h"

namespace corvane::app {

namespace {

// A press that moves less than this is a click, not a span.
constexpr double kClickSlack = 4;

}  // namespace

ProfileWidget::ProfileWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrackProfile"));
    setMinimumHeight(120);
    setCursor(Qt::CrossCursor);
}

void ProfileWidget::setSeries(std::shared_ptr<const map::ProfileSeries> series) {
    series_ = std::move(series);
    relayout();
}

void ProfileWidget::setAxis(map::ProfileAxis axis) {
    chart_.axis = axis;
    relayout();
}

void ProfileWidget::setCursorRow(std::optional<std::uint32_t> row) {
    cursorRow_ = row;
    update();
}

void ProfileWidget::setDistanceUnit(int unit) {
    unit_ = unit;
    relayout();
}

int ProfileWidget::pixelOfSample(std::size_t index) const {
    // Needs a series and an index within it. The sample's position on the current axis becomes a
    // pixel, rounded to the nearest.
    return static_cast<int>(std::lround(chart_.pixelOf(series_->axis(chart_.axis)[index])));
}

void ProfileWidget::relayout() {
    static const map::ProfileSeries kNoSeries;
    // Without a series an empty one is laid out, so chart_ always matches the current size and
    // axis.
    chart_ = render::profileChart(QRectF(rect()), series_ ? *series_ : kNoSeries, chart_.axis);
    picture_ = QImage();
    update();
}

void ProfileWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ProfileWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!series_ || series_->empty()) {
        painter.fillRect(rect(), render::style::kBackground);
        painter.setPen(render::style::kGraticuleLabel);
        painter.drawText(rect(), Qt::AlignCenter, tr("No fix of the view has a time"));
        return;
    }
    // A null picture, as relayout leaves it, never matches the widget's size, so every relayout
    // forces exactly one redraw.
    if (picture_.size() != size()) {
        picture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        picture_.fill(render::style::kBackground);
        QPainter chartPainter(&picture_);
        render::paintProfile(chartPainter, chart_, *series_, {}, unit_);
    }
    painter.drawImage(0, 0, picture_);
    if (pressX_) {
        const double left = std::min(*pressX_, dragX_);
        const double right = std::max(*pressX_, dragX_);
        painter.fillRect(QRectF(left, chart_.plot.top(), right - left, chart_.plot.height()),
                         render::style::kSelection);
    }
    if (cursorRow_) {
        if (const auto index = series_->indexOfRow(*cursorRow_)) {
            const double x = pixelOfSample(*index);
            painter.setPen(QPen(render::style::kCursorRing, 2));
            painter.drawLine(QPointF(x, chart_.plot.top()), QPointF(x, chart_.plot.bottom()));
        }
    }
}

void ProfileWidget::mousePressEvent(QMouseEvent* event) {
    // Only a left press over a non-empty series starts a drag. Any other press leaves pressX_
    // empty, so move and release ignore it.
    if (event->button() == Qt::LeftButton && series_ && !series_->empty()) {
        pressX_ = event->position().x();
        dragX_ = *pressX_;
    }
}

void ProfileWidget::mouseMoveEvent(QMouseEvent* event) {
    if (pressX_) {
        dragX_ = std::clamp(event->position().x(), chart_.plot.left(), chart_.plot.right());
        update();
    }
}

void ProfileWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressX_) {
        return;
    }
    const double from = *pressX_;
    const double to = std::clamp(event->position().x(), chart_.plot.left(), chart_.plot.right());
    pressX_.reset();
    update();
    // The press position is not clamped but the release is. A press at 100 released at 102 is a
    // click on the nearest fix; released at 110 it selects a span.
    if (std::abs(to - from) < kClickSlack) {
        if (const auto index = series_->nearestIndex(chart_.axis, chart_.positionAt(from))) {
            emit fixClicked(series_->rows()[*index]);
        }
        return;
    }
    const auto span = series_->indicesWithin(chart_.axis, chart_.positionAt(std::min(from, to)),
                                             chart_.positionAt(std::max(from, to)));
    // When indicesWithin finds no span, nothing is emitted.
    if (span) {
        emit spanSelected(series_->timeAt(span->first), series_->timeAt(span->second));
    }
}

}  // namespace corvane::app
