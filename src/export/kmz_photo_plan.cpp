/*
 * Decides, once per photo path, whether a fix's photo goes into the archive, and gives each
 * accepted file one entry with a unique archive name. add caches each path's verdict, either an
 * index into photos_ or a refusal reason, and records a skipped photo for every fix whose photo is
 * refused.
 */
#include "export/kmz_photo_plan.h"

#include "tracklog/date_time.h"

namespace corvane {

namespace {

std::string escapedControls(std::string_view text) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes become \x and two hex digits, a tab for example \x09, so they show up in
        // the described path.
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string KmzSkippedPhoto::describe() const {
    return "\"" + escapedControls(folder + "/" + fileName) + "\" (fix " +
           formatLogDateTime(fixTime) + "): " + reason;
}

KmzPhotoPlan::KmzPhotoPlan(std::string_view documentName, KmzPhotoPreview preview)
    : preview_(std::move(preview)), names_({documentName}) {}

std::variant<std::size_t, std::string> KmzPhotoPlan::verdictOn(const std::filesystem::path& file) {
    try {
        const KmzPhotoFile photo(file, preview_.appliesTo(file) ? KmzPhotoFile::Content::Any
                                                                : KmzPhotoFile::Content::Jpeg);
        if (!photo.isJpeg()) {
            const std::optional<std::string> preview = preview_.jpegPreview(photo.descriptorPath());
            if (!preview || !startsAsJpeg(*preview, preview->size())) {
                throw PhotoRefused("it is not a JPEG image and holds no JPEG preview");
            }
        }
        const PhotoIdentity& identity = photo.identity();
        const auto [known, isNew] =
            byFile_.try_emplace({identity.device, identity.inode}, photos_.size());
        if (isNew) {
            std::filesystem::path name = file.filename();
            if (!photo.isJpeg()) {
                // A non-JPEG file is stored under a .jpg name, so IMG.CR2 becomes IMG.CR2.jpg
                // before names_ makes it unique.
                name += ".jpg";
            }
            photos_.push_back({file, names_.take(name), !photo.isJpeg()});
        }
        return known->second;
    } catch (const PhotoRefused& refused) {
        return std::string(refused.what());
    }
}

std::optional<std::size_t> KmzPhotoPlan::add(const TrackPoint& fix, std::string_view fileName) {
    std::string reason;
    try {
        const std::filesystem::path file = photoPathOf(fix.path.view(), fileName);
        // Only verdicts are cached; a name refused by photoPathOf is refused again, and skipped
        // again, on each call.
        auto known = verdicts_.find(file);
        if (known == verdicts_.end()) {
            known = verdicts_.emplace(file, verdictOn(file)).first;
        }
        if (const auto* index = std::get_if<std::size_t>(&known->second)) {
            return *index;
        }
        reason = std::get<std::string>(known->second);
    } catch (const PhotoRefused& refused) {
        reason = refused.what();
    }
    skipped_.push_back(
        {fix.gpsDateTime, std::string(fix.path.view()), std::string(fileName), std::move(reason)});
    return std::nullopt;
}

}  // namespace corvane
