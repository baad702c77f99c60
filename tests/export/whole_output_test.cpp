// The exports' bytes must not change when their writing is made faster: the whole file of every
// line-based and XML format, for a long generated log that the reader parses and the export
// writes in blocks on two threads, is checked against the digest of the file as it was written
// before any such change (and as the golden and oracle tests judge it correct).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "export/file_export.h"
#include "export_test_fixes.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

// The generator's raw numbers are fixed by the standard (unlike its distributions), so the log is
// the same with every library.
class LogText {
public:
    std::string generate(int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) {
            appendLine(text);
        }
        return text;
    }

private:
    std::uint64_t below(std::uint64_t bound) { return random_() % bound; }

    static std::string padded(std::uint64_t value, std::size_t width) {
        std::string digits = std::to_string(value);
        return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
    }

    // Mostly one second on, sometimes hours, days or years (through leap days and new years).
    void appendTime(std::string& text) {
        const std::uint64_t kind = below(4096);
        seconds_ += kind == 0 ? below(3 * 366 * 86400) : kind < 64 ? below(86400) : 1;
        if (kind % 64 == 1) {
            return;  // no time
        }
        std::int64_t days = static_cast<std::int64_t>(seconds_ / 86400);
        const std::uint64_t secondOfDay = seconds_ % 86400;
        // Days from 2008-01-01 to a civil date, one year at a time (the log spans a few dozen).
        int year = 2008;
        const auto daysIn = [](int y) { return y % 4 == 0 && y % 100 != 0 ? 366 : 365; };
        while (days >= daysIn(year)) {
            days -= daysIn(year);
            ++year;
        }
        static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0;
        for (; days >= kMonthDays[month] + (month == 1 && daysIn(year) == 366 ? 1 : 0); ++month) {
            days -= kMonthDays[month] + (month == 1 && daysIn(year) == 366 ? 1 : 0);
        }
        text += std::to_string(year) + "/" + padded(static_cast<std::uint64_t>(month + 1), 2) +
                "/" + padded(static_cast<std::uint64_t>(days + 1), 2) + " " +
                padded(secondOfDay / 3600, 2) + ":" + padded(secondOfDay / 60 % 60, 2) + ":" +
                padded(secondOfDay % 60, 2);
    }

    // Six decimals as loggers write them, and now and then fewer, a zero, a tiny or huge value,
    // one with more digits than a double keeps, an exponent, or none at all.
    void appendCoordinate(std::string& text, std::uint64_t degrees) {
        const std::uint64_t kind = below(24);
        if (kind < 14) {
            text += std::to_string(below(degrees)) + "." + padded(below(1'000'000), 6);
        } else if (kind < 17) {
            const std::size_t decimals = below(10);
            text += std::to_string(below(degrees));
            if (decimals > 0) {
                text += "." + padded(below(1'000'000'000) % 1'000'000'000, 9).substr(0, decimals);
            }
        } else if (kind == 17) {
            text += "0";
        } else if (kind == 18) {
            text += "0.00000" + std::to_string(1 + below(99));
        } else if (kind == 19) {
            text += std::to_string(below(degrees)) + "." + std::to_string(random_());
        } else if (kind == 20) {
            text += std::to_string(1 + below(9)) + "E" + std::to_string(below(20)) + "";
        } else if (kind == 21) {
            text += "1.5e-" + std::to_string(below(12));
        } else if (kind == 22) {
            text += std::to_string(degrees - 1) + ".99999999999999";
        }
    }

    void appendHemisphere(std::string& text, const char* letters) { text += letters[below(4)]; }

    void appendLine(std::string& text) {
        appendTime(text);
        text += ",";
        appendCoordinate(text, 181);
        text += ",";
        appendHemisphere(text, "EEW ");
        text += ",";
        appendCoordinate(text, 91);
        text += ",";
        appendHemisphere(text, "NNSs");
        text += ",";
        if (below(16) != 0) {
            text += std::to_string(static_cast<std::int64_t>(below(9500)) - 500);
        }
        text += ",";
        const std::uint64_t speedKind = below(8);
        if (speedKind < 5) {
            text += std::to_string(below(200)) + "." + std::to_string(below(10));
        } else if (speedKind < 7) {
            text += std::to_string(below(300));
        }
        text += "," + std::to_string(below(4)) + "," + std::to_string(1 + below(5)) + ",,";
        if (below(500) == 0) {
            text +=
                below(2) == 0 ? "IMG_" + padded(below(10000), 4) + ".JPG" : "\"a&b<c>\"\".jpg\"";
        }
        text += ",\r\n";
    }

    std::mt19937_64 random_{20080315};
    std::uint64_t seconds_ = 1800;
};

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

TEST(WholeOutputTest, EveryFormatWritesTheBytesItAlwaysWrote) {
    std::vector<TrackPoint> fixes = parseLogText(LogText().generate(70'001));
    for (const test::HostileFix& hostile : test::hostileFixes()) {
        fixes.push_back(hostile.fix);
    }
    LogStore store;
    store.assign(fixes);
    const test::TempDir dir;
    const struct {
        std::string_view format;
        int interval;
        std::uint64_t digest;
    } cases[] = {
        {"nav", 1, 0x2f3a5a595e027de8},  {"csv", 1, 0x2663a06bc808011b},
        {"gpx", 1, 0x6d443712af538595},  {"gpx", 3, 0xac7079c0d1580c85},
        {"nmea", 1, 0xabdea0a3d6cc0daa}, {"nmea", 3, 0xb981ddac8c7dc2dc},
        {"kml", 1, 0x1346c452d69c6bca},  {"kml", 3, 0xa8a826ded96c1b45},
    };
    for (const auto& c : cases) {
        const std::filesystem::path written =
            exportViewToFile(store, *fileFormatByName(c.format), dir / "out", c.interval);
        std::string bytes = test::readFileBytes(written);
        // The KML document is named after the path, which differs from run to run.
        const std::string documentName = (dir / "out").string();
        if (const std::size_t at = bytes.find(documentName); at != std::string::npos) {
            bytes.replace(at, documentName.size(), "out");
        }
        EXPECT_EQ(fnv1a(bytes), c.digest)
            << std::hex << c.format << " every " << c.interval << ": " << fnv1a(bytes) << " over "
            << std::dec << bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace corvane
