#include "profile_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "map/round_numbers.h"
#include "map_style.h"
#include "tracklog/date_time.h"
#include "tracklog/geo_distance.h"

namespace corvane::render {

namespace {

constexpr double kSideMargin = 46;
constexpr double kTopMargin = 8;
constexpr double kBottomMargin = 20;
constexpr double kMinTickSpacing = 70;
constexpr double kMinValueTickSpacing = 28;

struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
};

// A vertical scale from a round number below the lowest value to one above the highest.
ValueScale valueScale(std::optional<map::ColumnSpan> range, double pixels) {
    const double low = range ? range->low : 0;
    const double high = range ? range->high : 1;
    const double span = std::max(high - low, 1.0);
    const double step =
        map::roundNumberAtLeast(span * kMinValueTickSpacing / std::max(pixels, 1.0));
    return {std::floor(low / step) * step, std::ceil(high / step) * step + (high == low ? step : 0),
            step};
}

double yOf(const ValueScale& scale, const QRectF& plot, double value) {
    return plot.bottom() - (value - scale.low) / (scale.high - scale.low) * plot.height();
}

QString numberText(double value) {
    return QString::number(value, 'f', std::fabs(value - std::round(value)) < 1e-9 ? 0 : 1);
}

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
    const double wanted = std::max(span, 1e-9) * kMinTickSpacing / pixels;
    double step = 0;
    double scale = 1;
    if (chart.axis == map::ProfileAxis::Time) {
        step = map::timeStepAtLeast(wanted);
    } else {
        scale = metresPerUnit(unit);
        step = map::roundNumberAtLeast(wanted / scale) * scale;
    }
    // Time ticks fall on round clock times of the log's days, not on round offsets from the
    // first fix: positions are offsets, so work on the clock and convert.
    const double clock = chart.axis == map::ProfileAxis::Time && !series.empty()
                             ? static_cast<double>(series.timeAt(0).seconds())
                             : 0.0;
    const char* pattern = span > DateTime::kSecondsPerDay ? "MM/dd HH:mm" : "HH:mm:ss";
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
        painter.drawText(QRectF(x - 60, chart.plot.bottom() + 2, 120, kBottomMargin - 2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void paintValueLabels(QPainter& painter, const ProfileChart& chart, const ValueScale& scale,
                      bool left, const QColor& colour, const QString& title) {
    painter.setPen(colour);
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

// Splits the columns into runs without gaps and hands each run's columns to draw.
template <typename Draw>
void forEachRun(const std::vector<std::optional<map::ColumnSpan>>& columns, Draw draw) {
    std::size_t start = 0;
    while (start < columns.size()) {
        while (start < columns.size() && !columns[start]) {
            ++start;
        }
        std::size_t end = start;
        while (end < columns.size() && columns[end]) {
            ++end;
        }
        if (end > start) {
            draw(start, end);
        }
        start = end;
    }
}

void paintSeries(QPainter& painter, const ProfileChart& chart, const map::ProfileSeries& series,
                 map::ProfileQuantity quantity, const ValueScale& scale, bool filled) {
    const int columns = std::max(1, static_cast<int>(chart.plot.width()));
    const auto envelope = map::columnEnvelope(series.axis(chart.axis), series.values(quantity),
                                              chart.from, chart.to, columns);
    const double columnWidth = chart.plot.width() / columns;
    const QColor colour =
        quantity == map::ProfileQuantity::Altitude ? style::kAltitude : style::kSpeed;
    forEachRun(envelope, [&](std::size_t start, std::size_t end) {
        // The band from each column's highest value down to its lowest: a line where a column
        // holds one sample, a filled band where it holds many.
        QPainterPath band;
        for (std::size_t c = start; c < end; ++c) {
            const QPointF top(chart.plot.left() + (c + 0.5) * columnWidth,
                              yOf(scale, chart.plot, envelope[c]->high));
            c == start ? band.moveTo(top) : band.lineTo(top);
        }
        for (std::size_t c = end; c-- > start;) {
            band.lineTo(chart.plot.left() + (c + 0.5) * columnWidth,
                        yOf(scale, chart.plot, envelope[c]->low));
        }
        band.closeSubpath();
        if (filled) {
            QPainterPath area;
            area.moveTo(chart.plot.left() + (start + 0.5) * columnWidth, chart.plot.bottom());
            for (std::size_t c = start; c < end; ++c) {
                area.lineTo(chart.plot.left() + (c + 0.5) * columnWidth,
                            yOf(scale, chart.plot, envelope[c]->high));
            }
            area.lineTo(chart.plot.left() + (end - 0.5) * columnWidth, chart.plot.bottom());
            area.closeSubpath();
            painter.fillPath(area, style::kAltitudeFill);
        }
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(colour);
        painter.drawPath(band);
    });
}

}  // namespace

double ProfileChart::pixelOf(double position) const {
    return plot.left() + (position - from) / (to - from) * plot.width();
}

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
    if (chart.to <= chart.from) {
        chart.to = chart.from + 1;
    }
    return chart;
}

void paintProfile(QPainter& painter, const ProfileChart& chart, const map::ProfileSeries& series,
                  ProfileLayers layers, int unit) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.fillRect(chart.plot, Qt::white);
    paintAxisLabels(painter, chart, series, unit);
    painter.setRenderHint(QPainter::Antialiasing, true);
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
        paintValueLabels(painter, chart, scale, !layers.altitude, style::kSpeed,
                         QStringLiteral("Speed"));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style::kGraticuleLabel, 1));
    painter.drawRect(chart.plot);
    painter.restore();
}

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
