/*
 * Turns a finished mapping run into a MappingSummary and renders it as text. summariseMapping
 * walks the run's results once, sorts each outcome into mapped, skipped or failed through
 * verdictOf, and adds one display row per result in the run's order. headline and table then read
 * only that summary. table builds every line through line and field, which quote a value only when
 * it holds the separator, a double quote or a line end.
 */
#include "mapping_summary.h"

#include <QStringList>

#include <numeric>

#include "tracklog/date_time.h"

namespace corvane::app {

namespace {

enum class Verdict { Mapped, Skipped, Failed };

// Read, write and refused outcomes count as failures; any outcome not named here falls to the
// default and counts as skipped.
Verdict verdictOf(PhotoOutcome outcome) {
    switch (outcome) {
        case PhotoOutcome::Mapped:
            return Verdict::Mapped;
        case PhotoOutcome::ReadFailed:
        case PhotoOutcome::WriteFailed:
        case PhotoOutcome::Refused:
            return Verdict::Failed;
        default:
            return Verdict::Skipped;
    }
}

QString field(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    // Inner quotes are doubled before the whole value is wrapped: with ',' the text a,"b" becomes
    // "a,""b""".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList& fields, QChar separator) {
    QStringList quoted;
    for (const QString& text : fields) {
        quoted << field(text, separator);
    }
    return quoted.join(separator) + QLatin1Char('\n');
}

}  // namespace

QString MappingSummary::headline() const {
    // rows.size() counts the photos handled, so a run cancelled after 3 of 9 listed photos reads
    // "3 of 9 photographs handled".
    QString text = QStringLiteral("%1 of %2 photographs handled: %3 mapped, %4 skipped, %5 failed.")
                       .arg(rows.size())
                       .arg(photosListed)
                       .arg(mapped)
                       .arg(skipped)
                       .arg(failed);
    if (cancelled) {
        text += QStringLiteral(
            " The mapping was cancelled; the photographs after these are "
            "untouched.");
    }
    return text;
}

QString MappingSummary::table(QChar separator, const std::vector<std::size_t>& rowIndexes) const {
    std::vector<std::size_t> chosen = rowIndexes;
    // An empty choice means every row: iota fills the indexes 0, 1, 2 and so on up to rows.size()
    // - 1.
    if (chosen.empty()) {
        chosen.resize(rows.size());
        std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    }
    QString text = line({QStringLiteral("Photo"), QStringLiteral("Outcome"),
                         QStringLiteral("Fix time"), QStringLiteral("Reason")},
                        separator);
    for (const std::size_t index : chosen) {
        // at() throws std::out_of_range for an index past the last row.
        const Row& row = rows.at(index);
        text += line({row.photo, row.outcome, row.fixTime, row.reason}, separator);
    }
    return text;
}

MappingSummary summariseMapping(const PhotoMappingRun& run, std::size_t photosListed) {
    MappingSummary summary;
    summary.photosListed = photosListed;
    summary.cancelled = run.cancelled;
    for (const PhotoMappingResult& result : run.results) {
        switch (verdictOf(result.outcome)) {
            case Verdict::Mapped:
                ++summary.mapped;
                break;
            case Verdict::Skipped:
                ++summary.skipped;
                break;
            case Verdict::Failed:
                ++summary.failed;
                break;
        }
        summary.rows.push_back(
            {QString::fromStdString(result.photo.string()),
             QString::fromStdString(photoOutcomeText(result)),
             result.row ? QString::fromStdString(formatLogDateTime(result.fixTime)) : QString(),
             QString::fromStdString(result.message)});
    }
    return summary;
}

}  // namespace corvane::app
