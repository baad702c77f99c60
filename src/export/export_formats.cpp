#include "export/export_formats.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "export/chunked_output.h"
#include "export/gpx_writer.h"
#include "export/kml_writer.h"
#include "export/nmea_writer.h"
#include "export/number_text.h"
#include "tracklog/nav_line.h"
#include "tracklog/text_encoding.h"
#include "tracklog/value_text.h"

namespace corvane {

void RecordWriter::addWritten(std::string_view) {
    throw std::logic_error("This format writes its records in one piece");
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A format of one line per record and no document around the records: records written apart
// join as they are.
class LineRecordWriter : public RecordWriter {
public:
    explicit LineRecordWriter(std::ostream& out) : out_(out) {}
    explicit LineRecordWriter(std::string& records) : out_(records) {}
    void addWritten(std::string_view records) override {
        out_.append(records);
        out_.passOnIfFull();
    }
    void finish() override { out_.flush(); }

protected:
    // The line is built straight into the output.
    std::string& line() { return out_.buffer(); }
    void endLine() {
        out_.append(kLineEnd);
        out_.passOnIfFull();
    }

private:
    ChunkedOutput out_;
};

// The twelve fields in the log file's own form, so the export reads back as the same fixes.
class NavRecordWriter : public LineRecordWriter {
public:
    using LineRecordWriter::LineRecordWriter;
    void add(const TrackPoint& fix, bool) override {
        appendNavLine(line(), fix);
        endLine();
    }
};

// Time, position, altitude and speed. The hemisphere letters are quoted as the NAV export quotes
// texts, which leaves every letter a logger writes as it is, but keeps a comma, a quote or a line
// end that a hand-edited log holds from breaking the line into other columns.
class CsvRecordWriter : public LineRecordWriter {
public:
    using LineRecordWriter::LineRecordWriter;
    void add(const TrackPoint& fix, bool) override {
        static constexpr Field kFields[] = {Field::GpsDateTime, Field::Longitude, Field::EW,
                                            Field::Latitude,    Field::NS,        Field::Altitude,
                                            Field::Speed};
        for (const Field field : kFields) {
            if (field != Field::GpsDateTime) {
                line().push_back(',');
            }
            appendLogColumn(line(), fix, field);
        }
        endLine();
    }
};

// The writers' text properties are refilled for every record; their buffers are reused.
void assignFieldText(std::string& text, const TrackPoint& fix, Field field) {
    text.clear();
    appendFieldText(text, fix, field);
}

// A coordinate as the GPX schema takes it, plain decimal within -limit to limit; empty for a null
// one and for one that no position has (past the limit, not a number), which leaves its point out.
void assignGpxCoordinate(std::string& text, const TrackPoint& fix, Field field, double signedValue,
                         double limit) {
    text.clear();
    if (!fix.isNull(field) && std::fabs(signedValue) <= limit) {
        appendPlainDecimal(text, signedValue);
    }
}

// The schema's longitudes stop short of 180: the same meridian is -180.
void assignGpxLongitude(std::string& text, const TrackPoint& fix) {
    assignGpxCoordinate(text, fix, Field::Longitude, fix.signedLongitude(), 180);
    if (text == "180") {
        text = "-180";
    }
}

// The schema's dateTime has years of four digits from 0001 on; the log's run from 1900 to 3999,
// so only an edited time could fall outside.
bool hasGpxTime(const TrackPoint& fix) {
    static const DateTime first = DateTime::fromCivil({1, 1, 1, 0, 0, 0});
    static const DateTime afterLast = DateTime::fromCivil({10000, 1, 1, 0, 0, 0});
    return !fix.isNull(Field::GpsDateTime) && fix.gpsDateTime >= first &&
           fix.gpsDateTime < afterLast;
}

class GpxRecordWriter : public RecordWriter {
public:
    GpxRecordWriter(std::ostream& out, const ExportDocument& document)
        : gpx_(out, "Track" + formatDateTime(document.firstFix.gpsDateTime, "MMdd_HHmm")) {}
    explicit GpxRecordWriter(std::string& records) : gpx_(records, TGPX::PointsOnly{}) {}
    void add(const TrackPoint& fix, bool) override {
        gpx_.trkTime.clear();
        if (hasGpxTime(fix)) {
            appendDateTime(gpx_.trkTime, fix.gpsDateTime, "yyyy-MM-ddTHH:mm:ssZ");
        }
        assignGpxCoordinate(gpx_.trkLatitude, fix, Field::Latitude, fix.signedLatitude(), 90);
        assignGpxLongitude(gpx_.trkLongitude, fix);
        assignFieldText(gpx_.trkAltitude, fix, Field::Altitude);
        assignFieldText(gpx_.trkSpeed, fix, Field::Speed);
        std::string& desc = gpx_.trkDesc;
        desc.assign("lat.=").append(gpx_.trkLatitude).append(", lon.=").append(gpx_.trkLongitude);
        desc.append(", Alt.=").append(gpx_.trkAltitude).append("m. Speed=").append(gpx_.trkSpeed);
        desc.append("m/h.");
        gpx_.AddTrackPoint();
    }
    void addWritten(std::string_view records) override { gpx_.AppendTrackPoints(records); }
    void finish() override { gpx_.Save(); }

private:
    TGPX gpx_;
};

// A float field as its text reads back, as if written and read (a null field is the empty text,
// which is no number).
std::optional<double> floatFieldTextValue(const TrackPoint& fix, Field field, double value) {
    return fix.isNull(field) ? std::nullopt : floatTextValue(value);
}

class NmeaRecordWriter : public RecordWriter {
public:
    explicit NmeaRecordWriter(std::ostream& out) : nmea_(out) {}
    explicit NmeaRecordWriter(std::string& records) : nmea_(records) {}
    void add(const TrackPoint& fix, bool) override {
        nmea_.setLongitude(floatFieldTextValue(fix, Field::Longitude, fix.longitude));
        nmea_.setLatitude(floatFieldTextValue(fix, Field::Latitude, fix.latitude));
        assignFieldText(nmea_.Altitude, fix, Field::Altitude);
        nmea_.setGPSDateTime(fix.gpsDateTime);
        nmea_.setSpeed(floatFieldTextValue(fix, Field::Speed, fix.speed));
        nmea_.NS.assign(fix.ns.view());
        nmea_.WE.assign(fix.ew.view());
        nmea_.WriteSentences();
    }
    void addWritten(std::string_view records) override { nmea_.AppendSentences(records); }
    void finish() override { nmea_.Save(); }

private:
    TNMEA nmea_;
};

class KmlRecordWriter : public RecordWriter {
public:
    static constexpr std::size_t kMaxNameCharacters = 255;
    KmlRecordWriter(std::ostream& out, const ExportDocument& document)
        : kml_(out, utf8Prefix(document.name, kMaxNameCharacters)) {}
    void add(const TrackPoint& fix, bool lastRecord) override {
        kml_.LastRecord = lastRecord;
        assignFieldText(kml_.Longitude, fix, Field::Longitude);
        assignFieldText(kml_.Latitude, fix, Field::Latitude);
        assignFieldText(kml_.Altitude, fix, Field::Altitude);
        // The time and the speed are left unset: the document shows neither, and writing the
        // speed's text for every point would cost a fifth of the export.
        kml_.NS.assign(fix.ns.view());
        kml_.WE.assign(fix.ew.view());
        kml_.AddPoint();
    }
    void finish() override { kml_.Save(); }

private:
    TKML kml_;
};

template <typename Writer>
std::unique_ptr<RecordWriter> openWriter(std::ostream& out, const ExportDocument& document) {
    if constexpr (std::is_constructible_v<Writer, std::ostream&, const ExportDocument&>) {
        return std::make_unique<Writer>(out, document);
    } else {
        return std::make_unique<Writer>(out);
    }
}

// The writers built on a string alone write records without a document around them.
template <typename Writer>
std::unique_ptr<RecordWriter> openRecordsWriter(std::string& records) {
    return std::make_unique<Writer>(records);
}

constexpr std::array kFormats = {
    FileFormat{1, "nav", ".nav", false, openWriter<NavRecordWriter>,
               openRecordsWriter<NavRecordWriter>},
    FileFormat{2, "csv", ".csv", false, openWriter<CsvRecordWriter>,
               openRecordsWriter<CsvRecordWriter>},
    FileFormat{3, "gpx", ".gpx", false, openWriter<GpxRecordWriter>,
               openRecordsWriter<GpxRecordWriter>},
    FileFormat{4, "nmea", ".nmea", false, openWriter<NmeaRecordWriter>,
               openRecordsWriter<NmeaRecordWriter>},
    // KML gathers every point into one path, written with the last record.
    FileFormat{5, "kml", ".kml", true, openWriter<KmlRecordWriter>, nullptr},
};

}  // namespace

std::span<const FileFormat> fileFormats() {
    return kFormats;
}

const FileFormat* fileFormatByIndex(int index) {
    for (const FileFormat& format : kFormats) {
        if (format.index == index) {
            return &format;
        }
    }
    return nullptr;
}

std::string fileFormatNames(std::string_view separator) {
    std::string names;
    for (const FileFormat& format : kFormats) {
        if (!names.empty()) {
            names += separator;
        }
        names += format.name;
    }
    return names;
}

std::string fileFormatDialogFilter() {
    std::string filter;
    for (const FileFormat& format : kFormats) {
        if (!filter.empty()) {
            filter += '|';
        }
        filter.append(format.name).append("|*").append(format.extension);
    }
    return filter;
}

const FileFormat* fileFormatByName(std::string_view name) {
    for (const FileFormat& format : kFormats) {
        if (equalsIgnoringCase(format.name, name)) {
            return &format;
        }
    }
    return nullptr;
}

}  // namespace corvane
