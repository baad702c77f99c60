#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace corvane::test {

// Every tag exiftool reads from a photo, as "Group:Tag" -> value in its numeric form, leaving out
// what describes the file rather than its content (name, dates, size, permissions).
std::map<std::string, std::string> exiftoolTags(const std::filesystem::path& photo);

// The stored rationals of the GPS tags as exiftool's verbose dump shows them, such as
// "GPSLatitude" -> "22000000/1000000 32000000/1000000 35160000/1000000".
std::map<std::string, std::string> exiftoolGpsRationals(const std::filesystem::path& photo);

// A binary tag's bytes as exiftool extracts them (-b), such as the embedded thumbnail.
std::string exiftoolBinary(const std::filesystem::path& photo, const std::string& tag);

// The file's bytes from its first start-of-scan marker to its end: the image data and trailers.
std::string imageDataAndTrailer(const std::string& jpegBytes);

// The file's bytes without its EXIF APP1 segment: every other segment, the image data, trailers.
std::string withoutExifSegment(const std::string& jpegBytes);

}  // namespace corvane::test
