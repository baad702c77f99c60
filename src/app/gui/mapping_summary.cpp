#include "mapping_summary.h"

#include <QStringList>

#include <algorithm>
#include <vector>

#include "tracklog/date_time.h"

namespace corvane::app {

namespace {

enum class Verdict { Mapped, Skipped, Failed };

Verdict verdictOf(PhotoOutcome outcome) {
    switch (outcome) {
        case PhotoOutcome::Mapped:
            return Verdict::Mapped;
        case PhotoOutcome::ReadFailed:
        case PhotoOutcome::WriteFailed:
            return Verdict::Failed;
        default:
            return Verdict::Skipped;
    }
}

QString photoLine(const PhotoMappingResult& result) {
    const QString name = QString::fromStdString(result.photo.filename().string());
    const QString fixTime = QString::fromStdString(formatLogDateTime(result.fixTime));
    const QString reason = QString::fromStdString(std::string(photoOutcomeText(result.outcome)));
    QString line;
    switch (verdictOf(result.outcome)) {
        case Verdict::Mapped:
            line = QStringLiteral("%1: mapped to the fix of %2").arg(name, fixTime);
            break;
        case Verdict::Skipped:
            line = QStringLiteral("%1: skipped, %2").arg(name, reason);
            break;
        case Verdict::Failed:
            line = QStringLiteral("%1: failed, %2").arg(name, reason);
            break;
    }
    if (!result.message.empty()) {
        line += QStringLiteral(" (%1)").arg(QString::fromStdString(result.message));
    }
    return line;
}

}  // namespace

QString mappingSummary(const PhotoMappingRun& run, std::size_t photosListed, std::size_t maxLines) {
    std::size_t counts[3] = {0, 0, 0};
    for (const PhotoMappingResult& result : run.results) {
        ++counts[static_cast<int>(verdictOf(result.outcome))];
    }
    QStringList lines;
    lines << QStringLiteral("%1 of %2 photographs handled: %3 mapped, %4 skipped, %5 failed.")
                 .arg(run.results.size())
                 .arg(photosListed)
                 .arg(counts[0])
                 .arg(counts[1])
                 .arg(counts[2]);
    if (run.cancelled) {
        lines << QStringLiteral(
            "The mapping was cancelled; the photographs after these are "
            "untouched.");
    }
    lines << QString();
    // What went wrong matters more than what went right: failures first, then skips.
    std::vector<const PhotoMappingResult*> ordered;
    for (const PhotoMappingResult& result : run.results) {
        ordered.push_back(&result);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* left, const auto* right) {
        return verdictOf(left->outcome) > verdictOf(right->outcome);
    });
    for (std::size_t i = 0; i < ordered.size() && i < maxLines; ++i) {
        lines << photoLine(*ordered[i]);
    }
    if (run.results.size() > maxLines) {
        lines << QStringLiteral("... and %1 more.").arg(run.results.size() - maxLines);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace corvane::app
