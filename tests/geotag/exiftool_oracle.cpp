/*
 * Runs the exiftool and exiv2 command-line programs through popen and parses their output. This
 * gives tests an outside reading of a photo's tags, GPS rationals, binary tag values, warnings and
 * complaints. It also walks a JPEG's header segments by their lengths, so tests can compare the
 * image data or the file without its EXIF segment. exiftoolTags and exiv2Reading throw
 * runtime_error when they read nothing, so a missing tool fails loudly instead of matching an
 * empty result.
 */
#include "exiftool_oracle.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace corvane::test {

namespace {

// Test paths come from TempDir and the data folder; quoting keeps their blanks harmless.
std::string quoted(const std::filesystem::path& path) {
    // Wraps the path in single quotes for the shell; a quote inside is closed, escaped and
    // reopened, so a'b becomes 'a'\''b'.
    std::string out = "'";
    for (const char c : path.string()) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string runCommand(const std::string& command) {
    // pclose is the deleter, so the pipe is closed on every exit, including the throw below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    std::array<char, 4096> buffer;
    // The loop ends when fread returns 0, at end of output or on error.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
        output.append(buffer.data(), read);
    }
    return output;
}

}  // namespace

std::map<std::string, std::string> exiftoolTags(const std::filesystem::path& photo) {
    const std::string output =
        runCommand("exiftool -args -n -G1 -a -u --System:all --ExifTool:all " + quoted(photo));
    std::map<std::string, std::string> tags;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (line.starts_with("-") && equals != std::string::npos) {
            // The key runs from after the leading '-' up to the first '='. With duplicates the
            // later line wins in the map.
            tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
        }
    }
    if (tags.empty()) {
        throw std::runtime_error("exiftool read no tags from " + photo.string());
    }
    return tags;
}

double exiftoolNumber(const std::map<std::string, std::string>& tags, const std::string& tag) {
    const std::string& text = tags.at(tag);
    double value = 0;
    // The whole text must be a number; trailing characters are refused as well as parse errors.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::runtime_error(tag + " is no number: " + text);
    }
    return value;
}

std::map<std::string, std::string> exiftoolGpsRationals(const std::filesystem::path& photo) {
    const std::string output = runCommand("exiftool -v3 -GPS:all " + quoted(photo));
    // Captures a GPS tag name and the digits, slashes and blanks inside the first parentheses
    // after " = ". A later line for the same tag overwrites an earlier one.
    const std::regex line(" (GPS[A-Za-z]+) = [^(\\n]*\\(([0-9/ ]*)\\)");
    std::map<std::string, std::string> rationals;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        rationals[(*it)[1].str()] = (*it)[2].str();
    }
    return rationals;
}

std::string exiftoolBinary(const std::filesystem::path& photo, const std::string& tag) {
    return runCommand("exiftool -b -" + tag + " " + quoted(photo));
}

namespace {

// A set drops order and duplicate lines, so comparisons ignore the order in which the tool printed
// them.
std::set<std::string> lines(const std::string& text) {
    std::set<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        all.insert(line);
    }
    return all;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::set<std::string> exiftoolWarnings(const std::filesystem::path& photo) {
    // grep removes the summary lines ("N Warning(s)", optionally "(M minor)", and "OK"), leaving
    // only the messages.
    return lines(runCommand("exiftool -q -q -validate -warning -error -a -s3 " + quoted(photo) +
                            " | grep -v -E '^([0-9]+ Warnings?( \\([0-9]+ minor\\))?|OK)$'"));
}

Exiv2Reading exiv2Reading(const std::filesystem::path& photo) {
    Exiv2Reading reading;
    reading.tags = lines(runCommand("exiv2 -pa " + quoted(photo) + " 2>/dev/null"));
    // The redirection order sends stderr into the pipe and discards stdout. The photo's path
    // becomes PHOTO, so complaints compare equal across temporary folders.
    reading.complaints = lines(replaceAll(
        runCommand("exiv2 -pa " + quoted(photo) + " 2>&1 >/dev/null"), photo.string(), "PHOTO"));
    if (reading.tags.empty() && reading.complaints.empty()) {
        throw std::runtime_error("exiv2 read nothing from " + photo.string());
    }
    return reading;
}

namespace {

struct Segment {
    std::size_t begin;
    std::size_t end;
};

// The header segments, walked by their lengths (an embedded thumbnail carries start-of-scan bytes
// of its own inside the EXIF segment), and where the image data starts.
std::vector<Segment> headerSegments(const std::string& jpegBytes, std::size_t& scanBegin) {
    std::vector<Segment> segments;
    // Starts at 2 to skip the start-of-image marker.
    std::size_t at = 2;
    // Four bytes are needed for a marker and its length. A byte other than 0xFF ends the walk.
    while (at + 4 <= jpegBytes.size() && static_cast<unsigned char>(jpegBytes[at]) == 0xFF) {
        if (static_cast<unsigned char>(jpegBytes[at + 1]) == 0xDA) {
            scanBegin = at;
            return segments;
        }
        // The big-endian length counts itself but not the marker. A length of 0x0010 at offset 2
        // gives an end of 2 + 2 + 16 = 20.
        const std::size_t end = at + 2 + (static_cast<unsigned char>(jpegBytes[at + 2]) << 8) +
                                static_cast<unsigned char>(jpegBytes[at + 3]);
        segments.push_back({at, end});
        at = end;
    }
    // Reached when the bytes run out or a non-marker byte appears before start-of-scan.
    throw std::runtime_error("no start-of-scan marker");
}

}  // namespace

std::string imageDataAndTrailer(const std::string& jpegBytes) {
    std::size_t scanBegin = 0;
    headerSegments(jpegBytes, scanBegin);
    // Everything from the start-of-scan marker to the end, any trailer included.
    return jpegBytes.substr(scanBegin);
}

std::string withoutExifSegment(const std::string& jpegBytes) {
    std::size_t scanBegin = 0;
    std::string out = jpegBytes.substr(0, 2);
    for (const Segment& segment : headerSegments(jpegBytes, scanBegin)) {
        const std::string bytes = jpegBytes.substr(segment.begin, segment.end - segment.begin);
        // Only an APP1 segment whose body starts with "Exif\0\0" is dropped; every other segment
        // is copied in order.
        if (!(bytes.starts_with("\xFF\xE1") && bytes.substr(4, 6) == std::string("Exif\0\0", 6))) {
            out += bytes;
        }
    }
    return out + jpegBytes.substr(scanBegin);
}

}  // namespace corvane::test
