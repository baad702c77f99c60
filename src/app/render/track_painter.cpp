#include "track_painter.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

#include <vector>

#include "map/web_mercator.h"
#include "map_style.h"

namespace corvane::render {

namespace {

// Up to this many segments the lines get round ends, which hide the notches at sharp turns;
// beyond it the segments are so short and dense that flat ends look the same and draw several
// times faster.
constexpr std::size_t kRoundCapSegments = 4000;

}  // namespace

void paintTrackLines(QPainter& painter, const map::TrackGeometry& geometry, int zoom,
                     QPointF origin, QSizeF size) {
    const map::LodLevel& level = geometry.level(zoom);
    const double scale = map::worldPixels(zoom);
    // Lines just outside still paint their half width inside.
    const double margin = style::kTrackWidth;
    const map::WorldBounds area{(origin.x() - margin) / scale, (origin.y() - margin) / scale,
                                (origin.x() + size.width() + margin) / scale,
                                (origin.y() + size.height() + margin) / scale};
    std::vector<const map::LodChunk*> chunks;
    std::size_t segments = 0;
    for (const map::LodChunk& chunk : level.chunks) {
        if (chunk.bounds.intersects(area)) {
            chunks.push_back(&chunk);
            segments += chunk.count;
        }
    }
    if (chunks.empty()) {
        return;
    }
    const Qt::PenCapStyle cap = segments <= kRoundCapSegments ? Qt::RoundCap : Qt::FlatCap;
    const auto toPixels = [&](map::WorldPoint point) {
        return QPointF(point.x * scale - origin.x(), point.y * scale - origin.y());
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    std::vector<QLineF> lines;
    std::optional<std::uint32_t> lineOfBatch;
    const auto flush = [&] {
        if (!lines.empty()) {
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
            lines.clear();
        }
    };
    for (const map::LodChunk* chunk : chunks) {
        if (lineOfBatch != chunk->line) {
            flush();
            const map::JourneyLine& line = geometry.lines()[chunk->line];
            QPen pen(journeyColour(line.mode, line.journey), style::kTrackWidth);
            pen.setCapStyle(cap);
            painter.setPen(pen);
            lineOfBatch = chunk->line;
        }
        if (chunk->count == 1) {
            // A journey of a single fix: a dot of the line's width.
            const QPointF at = toPixels(level.points[chunk->first]);
            QPen dot = painter.pen();
            dot.setCapStyle(Qt::RoundCap);
            painter.setPen(dot);
            painter.drawPoint(at);
            continue;
        }
        QPointF previous = toPixels(level.points[chunk->first]);
        for (std::uint32_t i = chunk->first + 1; i < chunk->first + chunk->count; ++i) {
            const QPointF next = toPixels(level.points[i]);
            lines.emplace_back(previous, next);
            previous = next;
        }
    }
    flush();
    painter.restore();
}

}  // namespace corvane::render
