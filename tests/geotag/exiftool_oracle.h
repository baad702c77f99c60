#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

// Outside readers of photo metadata, exiftool and the exiv2 program, as test oracles.
namespace corvane::test {

// Every tag exiftool reads from a photo, as "Group:Tag" -> value in its numeric form, leaving out
// what describes the file rather than its content (name, dates, size, permissions).
std::map<std::string, std::string> exiftoolTags(const std::filesystem::path& photo);

// A numeric tag of exiftoolTags ("22.5431") as a number, whatever the locale's decimal
// separator. Throws when the tag is missing or is no number.
double exiftoolNumber(const std::map<std::string, std::string>& tags, const std::string& tag);

// The stored rationals of the GPS tags as exiftool's verbose dump shows them, such as
// "GPSLatitude" -> "22000000/1000000 32000000/1000000 35160000/1000000".
std::map<std::string, std::string> exiftoolGpsRationals(const std::filesystem::path& photo);

// A binary tag's bytes as exiftool extracts them (-b), such as the embedded thumbnail.
std::string exiftoolBinary(const std::filesystem::path& photo, const std::string& tag);

// The warnings of `exiftool -validate` about a photo, each once, without their count.
std::set<std::string> exiftoolWarnings(const std::filesystem::path& photo);

// What the exiv2 program reads from a photo: the lines of `exiv2 -pa` (key, type, count, value)
// and its complaints on stderr, the photo's path replaced by PHOTO.
struct Exiv2Reading {
    std::set<std::string> tags;
    std::set<std::string> complaints;
};
Exiv2Reading exiv2Reading(const std::filesystem::path& photo);

// The file's bytes from its first start-of-scan marker to its end: the image data and trailers.
std::string imageDataAndTrailer(const std::string& jpegBytes);

// The file's bytes without its EXIF APP1 segment: every other segment, the image data, trailers.
std::string withoutExifSegment(const std::string& jpegBytes);

}  // namespace corvane::test
