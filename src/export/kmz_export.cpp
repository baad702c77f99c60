#include "export/kmz_export.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>

#include "export/kmz_archive.h"
#include "export/kmz_photo_names.h"
#include "export/kmz_writer.h"
#include "export/private_temp_dir.h"
#include "export/thinning.h"
#include "tracklog/text_encoding.h"
#include "tracklog/value_text.h"

namespace corvane {

namespace {

constexpr std::size_t kMaxFileNameCharacters = 255;
constexpr std::size_t kPhotoNameMinimum = 4;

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
        : kmz_(out, options.name), options_(options), photos_({options.name + ".kml"}) {}

    void add(const TrackPoint& fix, std::string_view fileName, bool stop) {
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
        setPhoto(fix, fileName);
        kmz_.AddPoint();
    }

    void save() { kmz_.Save(); }
    const std::vector<KmzPhoto>& photos() const { return photos_.photos(); }

private:
    void setPhoto(const TrackPoint& fix, std::string_view fileName) {
        kmz_.withPic = false;
        kmz_.PicName = fileName;
        if (fileName.empty()) {
            return;
        }
        const std::filesystem::path source =
            std::string(fix.path.view()) + "/" + std::string(fileName);
        std::error_code error;
        if (!std::filesystem::is_regular_file(source, error)) {
            return;
        }
        kmz_.PicName = relativeUrl(photos_.add(source));
        kmz_.withPic = true;
    }

    TKMZ kmz_;
    const KmzExportOptions& options_;
    KmzPhotoNames photos_;
    std::int64_t exported_ = 0;
};

bool isExported(std::size_t position, int recordInterval, bool stop, std::string_view fileName) {
    return isOnInterval(position, recordInterval) || stop ||
           utf8Length(fileName) >= kPhotoNameMinimum;
}

KmzExportResult::Outcome writeKmz(const LogStore& store, const std::filesystem::path& target,
                                  const KmzExportOptions& options, const KmzProgress& progress,
                                  const std::atomic<bool>& cancel) {
    if (store.empty()) {
        throw std::runtime_error("Nothing to export: the view holds no fixes");
    }
    const PrivateTempDir scratch;
    const std::filesystem::path kmlFile = scratch.path() / "document.kml";
    std::ofstream kml(kmlFile, std::ios::binary);
    if (!kml) {
        throw std::runtime_error("Cannot create \"" + kmlFile.string() + "\"");
    }
    KmzDocumentBuilder document(kml, options);
    const std::size_t count = store.recordCount();
    for (std::size_t row = 0; row < count; ++row) {
        if (cancel.load()) {
            return KmzExportResult::Outcome::Cancelled;
        }
        const TrackPoint& fix = store.viewFix(row);
        const std::string_view fileName = utf8Prefix(fix.fileName.view(), kMaxFileNameCharacters);
        const bool stop = row + 1 == count;
        if (isExported(row + 1, options.recordInterval, stop, fileName)) {
            document.add(fix, fileName, stop);
        }
        if (progress) {
            progress(row + 1);
        }
    }
    document.save();
    kml.close();
    if (!kml) {
        throw std::runtime_error("Cannot write \"" + kmlFile.string() + "\"");
    }
    writeKmzArchive(target, options.name + ".kml", kmlFile, document.photos(), cancel);
    return KmzExportResult::Outcome::Written;
}

}  // namespace

KmzExportResult exportViewToKmz(const LogStore& store, const std::filesystem::path& target,
                                const KmzExportOptions& options, const KmzProgress& progress,
                                const std::atomic<bool>& cancel) {
    try {
        return {writeKmz(store, target, options, progress, cancel), {}};
    } catch (const KmzCancelled&) {
        return {KmzExportResult::Outcome::Cancelled, {}};
    } catch (const std::exception& error) {
        return {KmzExportResult::Outcome::Failed, error.what()};
    }
}

}  // namespace corvane
