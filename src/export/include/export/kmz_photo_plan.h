#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "export/kmz_photo_file.h"
#include "export/kmz_photo_names.h"
#include "tracklog/track_point.h"

namespace corvane {

// Where the archive finds a picture for a photo that is no JPEG: a camera's RAW file embeds a JPEG
// preview. Both are empty where no reader of such photos is at hand.
struct KmzPhotoPreview {
    // Whether the photo a fix names is of a kind that embeds one, by its name: other files that
    // are no JPEGs are left out unread.
    std::function<bool(const std::filesystem::path& photo)> embedsPreview;
    // The preview as a JPEG file's bytes; none when the photo holds none. Given a path that names
    // the photo file opened and checked ("/proc/self/fd/N"), so that the file read is the file
    // checked.
    std::function<std::optional<std::string>(const std::filesystem::path& file)> jpegPreview;

    bool appliesTo(const std::filesystem::path& photo) const {
        return embedsPreview && jpegPreview && embedsPreview(photo);
    }
};

// A photo going into the archive: where it is read from and its name at the archive root. A photo
// packed by its preview is named after it with ".jpg" added: IMG_1.CR2.jpg.
struct KmzPhoto {
    std::filesystem::path source;
    std::string archiveName;
    bool byPreview = false;
};

// A fix whose photo stays out of the archive (its balloon shows no photo), and why.
struct KmzSkippedPhoto {
    DateTime fixTime;
    // PATH and FILENAME as the log gives them.
    std::string folder;
    std::string fileName;
    std::string reason;

    // One line for people: the photo as the fix names it, the fix's time and the reason; control
    // characters a log may hold are written as escapes, so one photo never looks like two lines.
    std::string describe() const;
};

// Decides, fix by fix, which photos an archive packs: each photo file once, however many fixes
// and paths name it, under a name of its own. A photo that cannot be packed safely (see
// photoPathOf and KmzPhotoFile) is left out and the fix is recorded with the reason. A photo that
// is no JPEG is packed by the JPEG preview it embeds, when preview finds one.
class KmzPhotoPlan {
public:
    // documentName: the KML document's name in the archive, which no photo may take.
    explicit KmzPhotoPlan(std::string_view documentName, KmzPhotoPreview preview = {});

    // The photo of an exported fix whose FILENAME, as exported, is fileName (not empty): its
    // index in photos(), or none when it is left out.
    std::optional<std::size_t> add(const TrackPoint& fix, std::string_view fileName);

    const std::vector<KmzPhoto>& photos() const { return photos_; }
    const std::vector<KmzSkippedPhoto>& skipped() const { return skipped_; }

private:
    std::variant<std::size_t, std::string> verdictOn(const std::filesystem::path& file);

    KmzPhotoPreview preview_;
    KmzPhotoNames names_;
    // Every path looked at: its photo's index, or why it stays out.
    std::map<std::filesystem::path, std::variant<std::size_t, std::string>> verdicts_;
    // Every photo file by its device and inode, so that two paths to one file give one entry.
    std::map<std::pair<dev_t, ino_t>, std::size_t> byFile_;
    std::vector<KmzPhoto> photos_;
    std::vector<KmzSkippedPhoto> skipped_;
};

}  // namespace corvane
