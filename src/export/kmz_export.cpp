#include "export/kmz_export.h"

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "export/kmz_archive.h"
#include "export/kmz_deflater.h"
#include "export/kmz_photo_plan.h"
#include "export/kmz_writer.h"
#include "export/thinning.h"
#include "fileio/safe_replace.h"
#include "tracklog/text_encoding.h"
#include "tracklog/value_text.h"

namespace corvane {

namespace {

constexpr std::size_t kMaxFileNameCharacters = 255;
constexpr std::size_t kPhotoNameMinimum = 4;
// The fastest level: on an 81 MB document (1,000,000 fixes, every tenth exported) it takes 0.16 s
// of CPU for 3.6 MB, where level 6 takes 0.40 s for 2.8 MB and level 9 0.97 s for 2.7 MB; the
// megabyte saved is a tenth of a percent of an archive with its photos (BM_KmlDeflate).
constexpr int kKmlDeflateLevel = 1;

// SPEED rounded half to even, as a whole number of km/h.
int roundedSpeed(double speed) {
    const double rounded = std::nearbyint(speed);
    constexpr double kLimit = std::numeric_limits<int>::max();
    if (!(std::fabs(rounded) <= kLimit)) {
        return rounded < 0 ? -std::numeric_limits<int>::max() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(rounded);
}

class KmzDocumentBuilder {
public:
    KmzDocumentBuilder(std::ostream& out, const KmzExportOptions& options)
        : kmz_(out, options.name), options_(options) {}

    // photoName: the archive name of the fix's photo, or null when it shows none.
    void add(const TrackPoint& fix, bool stop, const std::string* photoName) {
        kmz_.SeqNo = formatInteger(++exported_);
        kmz_.Stop = stop;
        kmz_.Latitude = signedLatitudeText(fix);
        kmz_.Longitude = signedLongitudeText(fix);
        kmz_.Altitude = fieldText(fix, Field::Altitude);
        kmz_.Speed = roundedSpeed(fix.speed);
        kmz_.StartName = formatDateTime(fix.gpsDateTime, "yyyy/MM/dd HH:mm:ss");
        kmz_.Name =
            kmz_.StartName + " Altitude: " + kmz_.Altitude + " Speed: " + formatInteger(kmz_.Speed);
        const DateTime utc = fix.gpsDateTime.plusSeconds(-3600LL * options_.timeZoneDifferent);
        kmz_.TimeStamp = formatDateTime(utc, "yyyy-MM-ddTHH:mm:ssZ");
        kmz_.withPic = photoName != nullptr;
        kmz_.PicName = kmz_.withPic ? relativeUrl(*photoName) : std::string();
        kmz_.AddPoint();
    }

    void save() { kmz_.Save(); }

private:
    TKMZ kmz_;
    const KmzExportOptions& options_;
    std::int64_t exported_ = 0;
};

bool isExported(std::size_t position, int recordInterval, bool stop, std::string_view fileName) {
    return isOnInterval(position, recordInterval) || stop ||
           utf8Length(fileName) >= kPhotoNameMinimum;
}

using Outcome = KmzExportResult::Outcome;

// Builds the document fix by fix, choosing each exported fix's photo as it goes and handing each
// new photo to the archive at once; stops early, answering Cancelled, once cancel is set.
Outcome buildDocument(const LogStore& store, const KmzExportOptions& options,
                      const KmzProgress& progress, const std::atomic<bool>& cancel,
                      KmzPhotoPlan& plan, Deflater& deflater, KmzArchiveWriter& archive) {
    std::ostream kml(&deflater);
    KmzDocumentBuilder document(kml, options);
    const std::size_t count = store.recordCount();
    for (std::size_t row = 0; row < count; ++row) {
        if (cancel.load()) {
            return Outcome::Cancelled;
        }
        const TrackPoint& fix = store.viewFix(row);
        const std::string_view fileName = utf8Prefix(fix.fileName.view(), kMaxFileNameCharacters);
        const bool stop = row + 1 == count;
        if (isExported(row + 1, options.recordInterval, stop, fileName)) {
            const std::size_t photosBefore = plan.photos().size();
            const auto photo = fileName.empty() ? std::nullopt : plan.add(fix, fileName);
            if (plan.photos().size() != photosBefore) {
                archive.pack(plan.photos().back());
            }
            document.add(fix, stop, photo ? &plan.photos()[*photo].archiveName : nullptr);
        }
        if (progress) {
            progress(row + 1);
        }
    }
    document.save();
    deflater.finish();
    return Outcome::Written;
}

Outcome writeKmz(const LogStore& store, const std::filesystem::path& target,
                 const KmzExportOptions& options, const KmzProgress& progress,
                 const std::atomic<bool>& cancel, std::vector<KmzSkippedPhoto>& skipped) {
    if (store.empty()) {
        throw std::runtime_error("Nothing to export: the view holds no fixes");
    }
    SafeReplace archive(target);
    const std::string kmlName = options.name + ".kml";
    KmzPhotoPlan plan(kmlName, options.photoPreview);
    KmzArchiveWriter writer(archive, options.photoPreview, cancel);
    Deflater deflater(kKmlDeflateLevel);
    if (buildDocument(store, options, progress, cancel, plan, deflater, writer) ==
        Outcome::Cancelled) {
        return Outcome::Cancelled;
    }
    writer.finish(kmlName, deflater);
    archive.commit();
    skipped = plan.skipped();
    return Outcome::Written;
}

}  // namespace

KmzExportResult exportViewToKmz(const LogStore& store, const std::filesystem::path& target,
                                const KmzExportOptions& options, const KmzProgress& progress,
                                const std::atomic<bool>& cancel) {
    KmzExportResult result;
    try {
        result.outcome = writeKmz(store, target, options, progress, cancel, result.skippedPhotos);
    } catch (const KmzCancelled&) {
        result.outcome = Outcome::Cancelled;
    } catch (const KmzPhotoError& error) {
        // Named in the form every failed write takes: the user's file first.
        result.outcome = Outcome::Failed;
        result.error = "Cannot create file \"" + target.string() + "\". " + error.what();
    } catch (const std::exception& error) {
        result.outcome = Outcome::Failed;
        result.error = error.what();
    }
    return result;
}

}  // namespace corvane
