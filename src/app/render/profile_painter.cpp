/*
 * Draws altitude and speed profiles along a time or distance axis. profileChart fixes the plot
 * rectangle inside fixed margins and the span of positions shown. ProfileChart's pixelOf and
 * positionAt convert between positions and pixels, for the painter and for the pointer alike.
 * paintProfile fills the plot and draws the horizontal ticks and labels. Then, for each chosen
 * quantity, it builds a value scale, outlines each journey separately, draws it and labels the
 * scale, and it frames the plot last. renderProfile runs the same steps on a fresh image for one
 * quantity against time.
 */
#include "profile_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <span>
#include <vector>

#include "map/round_numbers.h"
#include "map_style.h"
#include "tracklog/date_time.h"
#include "tracklog/geo_distance.h"

namespace corvane::render {

namespace {

// Space left beside, above and below the plot for the value labels and the axis labels;
// profileChart shrinks the whole area by these.
constexpr double kSideMargin = 46;
constexpr double kTopMargin = 8;
constexpr double kBottomMargin = 20;
// Least pixel gaps between horizontal ticks and between vertical ticks: each step starts as the
// span those pixels cover and is handed to the round-number helpers.
constexpr double kMinTickSpacing = 70;
constexpr double kMinValueTickSpacing = 28;

// A value axis that runs from low at the plot's bottom to high at its top, with a label every
// step.
struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
};

// A vertical scale from a round number below the lowest value to one above the highest.
ValueScale valueScale(std::optional<map::ColumnSpan> range, double pixels) {
    // With no range at all, the scale falls back to 0 to 1.
    double low = range ? range->low : 0;
    double high = range ? range->high : 1;
    // A flat series (a boat, a parked logger) is drawn across the middle, not on the frame.
    if (high - low < 1) {
        // A span under one unit is widened to two units around its middle, so 5 to 5.4 becomes 4.2
        // to 6.2.
        const double middle = (low + high) / 2;
        low = middle - 1;
        high = middle + 1;
    }
    // The step comes from the value span times 28 over the plot height, with the height floored at
    // one pixel. The ends are then snapped outwards to multiples of the step, so with a step of
    // 50, values from 12 to 312 give a scale of 0 to 350.
    const double step =
        map::roundNumberAtLeast((high - low) * kMinValueTickSpacing / std::max(pixels, 1.0));
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

// Maps a value to a pixel row: scale.low lands on the plot's bottom edge and scale.high on its
// top, since screen y grows downwards.
double yOf(const ValueScale& scale, const QRectF& plot, double value) {
    return plot.bottom() - (value - scale.low) / (scale.high - scale.low) * plot.height();
}

// Whole numbers print with no decimals and others with one, so 3.0 shows as 3 and 2.5 as 2.5.
QString numberText(double value) {
    return QString::number(value, 'f', std::fabs(value - std::round(value)) < 1e-9 ? 0 : 1);
}

// Any unit other than the two named falls back to kilometres, here and in unitWord.
double metresPerUnit(int unit) {
    switch (unit) {
        case kUnitMiles:
            return 1609.344;
        case kUnitNauticalMiles:
            return 1852.0;
        default:
            return 1000.0;
    }
}

QString unitWord(int unit) {
    switch (unit) {
        case kUnitMiles:
            return QStringLiteral("mi");
        case kUnitNauticalMiles:
            return QStringLiteral("NM");
        default:
            return QStringLiteral("km");
    }
}

// The labels under the horizontal axis: clock times (with the date when the span passes a day)
// or distances in round numbers of the unit.
void paintAxisLabels(QPainter& painter, const ProfileChart& chart, const map::ProfileSeries& series,
                     int unit) {
    const double pixels = std::max(chart.plot.width(), 1.0);
    const double span = chart.to - chart.from;
    // The axis span that kMinTickSpacing pixels cover; a zero or negative span is replaced by a
    // tiny one.
    const double wanted = std::max(span, 1e-9) * kMinTickSpacing / pixels;
    double step = 0;
    double scale = 1;
    if (chart.axis == map::ProfileAxis::Time) {
        step = map::timeStepAtLeast(wanted);
    } else {
        // Distance steps are picked in the display unit and then turned back into metres, so each
        // label (tick / scale) is a multiple of a step in that unit.
        scale = metresPerUnit(unit);
        step = map::roundNumberAtLeast(wanted / scale) * scale;
    }
    // Time ticks fall on round clock times of the log's days, not on round offsets from the
    // first fix: positions are offsets, so work on the clock and convert.
    const double clock = chart.axis == map::ProfileAxis::Time && !series.empty()
                             ? static_cast<double>(series.timeAt(0).seconds())
                             : 0.0;
    // Spans longer than a day show the date with the minutes, and shorter ones show seconds; the
    // pattern is used only on the time axis.
    const char* pattern = span > DateTime::kSecondsPerDay ? "MM/dd HH:mm" : "HH:mm:ss";
    // Ticks start at the first multiple of step at or after the shown start on the clock. With the
    // first fix at clock 37230, from 0 and a step of 600, the first tick is 37800, drawn at offset
    // 570. On the distance axis clock is 0, and 1e-9 keeps a tick that falls exactly at the end.
    for (double tick = std::ceil((clock + chart.from) / step) * step;
         tick - clock <= chart.to + 1e-9; tick += step) {
        const double x = chart.pixelOf(tick - clock);
        painter.setPen(QPen(style::kGraticule, 1));
        painter.drawLine(QPointF(x, chart.plot.top()), QPointF(x, chart.plot.bottom()));
        painter.setPen(style::kGraticuleLabel);
        const QString text =
            chart.axis == map::ProfileAxis::Time
                ? QString::fromStdString(formatDateTime(
                      DateTime::fromSeconds(static_cast<std::int64_t>(tick)), pattern))
                : numberText(tick / scale) + QLatin1Char(' ') + unitWord(unit);
        // A 120-pixel box centred on the tick, in the bottom margin under the plot.
        painter.drawText(QRectF(x - 60, chart.plot.bottom() + 2, 120, kBottomMargin - 2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

// Prints each step of the scale in the left or right margin, aligned towards the plot, and writes
// the title in the plot's matching top corner.
void paintValueLabels(QPainter& painter, const ProfileChart& chart, const ValueScale& scale,
                      bool left, const QColor& colour, const QString& title) {
    painter.setPen(colour);
    // The loop walks the same multiples of step that valueScale snapped the ends to, so the first
    // and last labels sit level with the plot's bottom and top edges.
    for (double value = scale.low; value <= scale.high + 1e-9; value += scale.step) {
        const double y = yOf(scale, chart.plot, value);
        const QRectF box = left ? QRectF(0, y - 8, kSideMargin - 4, 16)
                                : QRectF(chart.plot.right() + 4, y - 8, kSideMargin - 4, 16);
        painter.drawText(box, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         numberText(value));
    }
    const QRectF titleBox = left ? QRectF(chart.plot.left() + 4, chart.plot.top(), 120, 14)
                                 : QRectF(chart.plot.right() - 124, chart.plot.top(), 120, 14);
    painter.drawText(titleBox, (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop, title);
}

// The outline of one journey's values as the chart draws it: through every sample where they
// are sparser than the pixels, else through each pixel column's highest value (top) and back
// through its lowest (bottom). Missing values split the outline into pieces.
struct Outline {
    std::vector<QPolygonF> tops;
    std::vector<QPolygonF> bottoms;
};

// xs and values are one journey's slices and must not be empty, since their front and back are
// read.
Outline outlineOf(const ProfileChart& chart, std::span<const double> xs,
                  std::span<const float> values, const ValueScale& scale) {
    Outline outline;
    // Appends a top point and a bottom point together and opens a new piece when fresh or at the
    // first point. Tops and bottoms therefore always match in piece count and length, which
    // paintSeries relies on to pair them.
    const auto add = [&](double x, double high, double low, bool fresh) {
        if (fresh || outline.tops.empty()) {
            outline.tops.emplace_back();
            outline.bottoms.emplace_back();
        }
        outline.tops.back() << QPointF(x, yOf(scale, chart.plot, high));
        outline.bottoms.back() << QPointF(x, yOf(scale, chart.plot, low));
    };
    const double left = chart.pixelOf(xs.front());
    const double width = chart.pixelOf(xs.back()) - left;
    // At most about two samples per pixel are drawn one by one, with top equal to bottom. Over 300
    // pixels, 500 samples take this path and 1000 go through columns.
    if (static_cast<double>(xs.size()) <= 2 * width + 2) {
        bool fresh = true;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // A missing value (NaN) is skipped and ends the current piece, so no line bridges the
            // gap.
            if (std::isnan(values[i])) {
                fresh = true;
                continue;
            }
            add(chart.pixelOf(xs[i]), values[i], values[i], fresh);
            fresh = false;
        }
        return outline;
    }
    // One column per pixel, plus one: a width of 300.4 gives 302 columns, each 300.4 / 302 pixels
    // wide, with each point placed at its column's centre.
    const int columns = static_cast<int>(std::ceil(width)) + 1;
    const auto envelope = map::columnEnvelope(xs, values, xs.front(), xs.back(), columns);
    const double columnWidth = width / columns;
    bool fresh = true;
    for (std::size_t c = 0; c < envelope.size(); ++c) {
        // Dense samples leave no column empty but where values are missing.
        if (!envelope[c]) {
            fresh = true;
            continue;
        }
        add(left + (c + 0.5) * columnWidth, envelope[c]->high, envelope[c]->low, fresh);
        fresh = false;
    }
    return outline;
}

// Outlines each journey on its own, so no segment joins the end of one journey to the start of the
// next.
void paintSeries(QPainter& painter, const ProfileChart& chart, const map::ProfileSeries& series,
                 map::ProfileQuantity quantity, const ValueScale& scale, bool filled) {
    const QColor colour =
        quantity == map::ProfileQuantity::Altitude ? style::kAltitude : style::kSpeed;
    const std::span<const double> xs = series.axis(chart.axis);
    const std::span<const float> values = series.values(quantity);
    for (const auto& [first, end] : series.journeys()) {
        const Outline outline = outlineOf(chart, xs.subspan(first, end - first),
                                          values.subspan(first, end - first), scale);
        for (std::size_t piece = 0; piece < outline.tops.size(); ++piece) {
            const QPolygonF& top = outline.tops[piece];
            // The band runs along the tops and back along the bottoms in reverse, closing one
            // polygon. Where top and bottom match it has no area, and the 1.5-pixel pen draws it
            // as a line.
            QPolygonF band = top;
            for (auto point = outline.bottoms[piece].crbegin();
                 point != outline.bottoms[piece].crend(); ++point) {
                band << *point;
            }
            if (filled) {
                // The shaded area drops from the ends of the tops to the plot's bottom and is
                // drawn before the band, so the band lies over it.
                QPolygonF area = top;
                area << QPointF(top.back().x(), chart.plot.bottom())
                     << QPointF(top.front().x(), chart.plot.bottom());
                painter.setPen(Qt::NoPen);
                painter.setBrush(style::kAltitudeFill);
                painter.drawPolygon(area);
            }
            // A band where a column holds many values, a line where it holds one.
            painter.setPen(QPen(colour, 1.5));
            painter.setBrush(colour);
            painter.drawPolygon(band);
        }
    }
}

}  // namespace

// A linear map from axis position to pixel column; profileChart keeps to above from, so the
// divisor is not zero.
double ProfileChart::pixelOf(double position) const {
    return plot.left() + (position - from) / (to - from) * plot.width();
}

// The inverse of pixelOf, with the plot width floored at one pixel.
double ProfileChart::positionAt(double pixel) const {
    return from + (pixel - plot.left()) / std::max(plot.width(), 1.0) * (to - from);
}

ProfileChart profileChart(QRectF area, const map::ProfileSeries& series, map::ProfileAxis axis) {
    ProfileChart chart;
    chart.plot = area.adjusted(kSideMargin, kTopMargin, -kSideMargin, -kBottomMargin);
    chart.axis = axis;
    const auto positions = series.axis(axis);
    if (!positions.empty()) {
        chart.from = positions.front();
        chart.to = positions.back();
    }
    // An empty series or a single position would give a zero span; adding one unit turns a lone
    // sample at 500 into a span from 500 to 501.
    if (chart.to <= chart.from) {
        chart.to = chart.from + 1;
    }
    return chart;
}

void paintProfile(QPainter& painter, const ProfileChart& chart, const map::ProfileSeries& series,
                  ProfileLayers layers, int unit) {
    // The font, pen, brush and render hints changed below are undone by the restore at the end.
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // Only the plot turns white, and the margins keep what the caller painted. The grid and its
    // labels go down before the series, so the series cover the grid lines.
    painter.fillRect(chart.plot, Qt::white);
    paintAxisLabels(painter, chart, series, unit);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Each quantity gets its own scale from its own range, so the heights of altitude and speed
    // are not comparable.
    if (layers.altitude) {
        const ValueScale scale =
            valueScale(series.valueRange(map::ProfileQuantity::Altitude), chart.plot.height());
        paintSeries(painter, chart, series, map::ProfileQuantity::Altitude, scale, true);
        paintValueLabels(painter, chart, scale, true, style::kAltitude, QStringLiteral("Altitude"));
    }
    if (layers.speed) {
        const ValueScale scale =
            valueScale(series.valueRange(map::ProfileQuantity::Speed), chart.plot.height());
        paintSeries(painter, chart, series, map::ProfileQuantity::Speed, scale, false);
        // Speed labels take the left axis when altitude is hidden, and the right one otherwise.
        paintValueLabels(painter, chart, scale, !layers.altitude, style::kSpeed,
                         QStringLiteral("Speed"));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style::kGraticuleLabel, 1));
    // The frame is drawn last and without antialiasing, over the ends of the grid lines and the
    // series.
    painter.drawRect(chart.plot);
    painter.restore();
}

// The margins show the map background, and the layers turn on only the requested quantity;
// painter.end() finishes drawing before the image is returned.
QImage renderProfile(QSize size, const map::ProfileSeries& series, map::ProfileQuantity quantity,
                     int unit) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(style::kBackground);
    QPainter painter(&image);
    const ProfileChart chart =
        profileChart(QRectF(QPointF(0, 0), QSizeF(size)), series, map::ProfileAxis::Time);
    paintProfile(
        painter, chart, series,
        {quantity == map::ProfileQuantity::Altitude, quantity == map::ProfileQuantity::Speed},
        unit);
    painter.end();
    return image;
}

}  // namespace corvane::render
