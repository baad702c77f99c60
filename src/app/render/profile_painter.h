#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

#include <optional>

#include "map/profile_series.h"

class QPainter;

namespace corvane::render {

// Where a profile is drawn and which span of its axis it shows: the window asks it where a
// pointer lies, the painter where a sample goes.
struct ProfileChart {
    // The series' area, inside the axis labels.
    QRectF plot;
    map::ProfileAxis axis = map::ProfileAxis::Time;
    double from = 0;
    double to = 1;

    double pixelOf(double position) const;
    double positionAt(double pixel) const;
};

// The chart of series along axis in area: the whole series, axis labels around it.
ProfileChart profileChart(QRectF area, const map::ProfileSeries& series, map::ProfileAxis axis);

// Which quantities a profile shows.
struct ProfileLayers {
    bool altitude = true;
    bool speed = true;
};

// Draws the axes and the series: altitude as a shaded area against the left axis, speed as a line
// against the right one. Distances are labelled in the distance unit (tracklog's kUnit...), times
// in the log's clock. A million samples cost one pass: each pixel column draws the range of its
// samples.
void paintProfile(QPainter& painter, const ProfileChart& chart, const map::ProfileSeries& series,
                  ProfileLayers layers, int unit);

// The batch tool's picture: one quantity against time.
QImage renderProfile(QSize size, const map::ProfileSeries& series, map::ProfileQuantity quantity,
                     int unit);

}  // namespace corvane::render
