#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/track_import.h"
#include "xml_handler.h"

namespace corvane::test {

// A file of tests/data/import.
std::filesystem::path importData(const std::string& name);

ImportedLog importFile(const std::string& name, const ImportOptions& options = {});
// What importing the file of tests/data/import says: its error after "<path>, " or "<path>: ",
// or "no error".
std::string importError(const std::string& name, const ImportOptions& options = {});

// The speed from one position to another in seconds, as the import works it out.
double kmhBetween(double lat1, double lon1, double lat2, double lon2, double seconds);

// What a fix should hold. Coordinates are signed; time is "yyyy/MM/dd HH:mm:ss" or empty for a
// null time; altitude and speed are none for null fields.
struct ExpectedFix {
    double latitude;
    double longitude;
    std::string time;
    std::optional<int> altitude;
    std::optional<double> speed;
    int mode = 1;
    int journey = 1;
};
void expectFix(const TrackPoint& fix, const ExpectedFix& expected);
void expectFixes(const std::vector<TrackPoint>& fixes, const std::vector<ExpectedFix>& expected);

// The time of a fix as expectFix takes it.
std::string timeText(const TrackPoint& fix);

// Records what an XML handler is told, one line per call.
class RecordingHandler : public import::XmlHandler {
public:
    explicit RecordingHandler(bool acceptsRuns = true) : acceptsRuns_(acceptsRuns) {}
    void startElement(const import::XmlName& name,
                      std::span<const import::XmlAttribute> attributes) override;
    void endElement(const import::XmlName& name) override;
    // Text pieces are joined (how a parser splits text is its own affair), and blanks between
    // elements left out (the plain-run scanner does not tell them).
    void characters(std::string_view text) override;
    bool acceptsPlainRuns() const override { return acceptsRuns_; }

    std::vector<std::string> events;

private:
    void dropBlankText();
    bool acceptsRuns_;
};

// A point as gpsbabel reads it, from its unicsv output.
struct BabelPoint {
    double latitude;
    double longitude;
    std::string time;  // "yyyy/MM/dd HH:mm:ss" without a fraction; empty when none
};

// The points `TZ=UTC gpsbabel <selection> -i format -f file -o unicsv -F -` prints; selection is
// "-t" (track points), "-r" (route points) or "-w" (waypoints).
std::vector<BabelPoint> readWithGpsbabel(const std::string& format,
                                         const std::filesystem::path& file,
                                         const std::string& selection = "-t");

}  // namespace corvane::test
