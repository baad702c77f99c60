#pragma once

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

#include "map/profile_series.h"
#include "profile_painter.h"
#include "tracklog/date_time.h"

namespace corvane::app {

// The profile of the track window: altitude and speed of the view against time or distance, the
// cursor's fix marked. A click picks the nearest fix; a drag selects a span of fixes.
class ProfileWidget : public QWidget {
    Q_OBJECT

public:
    explicit ProfileWidget(QWidget* parent = nullptr);

    void setSeries(std::shared_ptr<const map::ProfileSeries> series);
    const map::ProfileSeries* series() const { return series_.get(); }
    void setAxis(map::ProfileAxis axis);
    map::ProfileAxis axis() const { return chart_.axis; }
    void setCursorRow(std::optional<std::uint32_t> row);
    void setDistanceUnit(int unit);
    // Where the chart stands in the widget (after the last layout).
    const render::ProfileChart& chart() const { return chart_; }
    // The horizontal pixel of a sample.
    int pixelOfSample(std::size_t index) const;

signals:
    void fixClicked(std::uint32_t row);
    // A drag over the chart: the times of the first and last fix it covers.
    void spanSelected(DateTime first, DateTime last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();

    std::shared_ptr<const map::ProfileSeries> series_;
    render::ProfileChart chart_;
    std::optional<std::uint32_t> cursorRow_;
    int unit_ = 0;
    // The chart without cursor and selection, drawn again only when the data or the size change.
    QImage picture_;
    std::optional<double> pressX_;
    double dragX_ = 0;
};

}  // namespace corvane::app
