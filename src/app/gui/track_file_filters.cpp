/*
 * Builds the ordered list of open-dialog filters, each a description, space-separated patterns and
 * the TrackFormatChoice it selects: eight fixed entries ending in "All files", then one per
 * gpsbabel format in the order given. dialogFilter flattens the list into alternating description
 * and pattern fields joined by '|', and format maps the dialog's 1-based filter index back to its
 * choice.
 */
#include "track_file_filters.h"

#include <QStringList>

namespace corvane::app {

namespace {

// "*.gpx *.GPX": names are told apart by case here, and devices write either.
QString patternsOf(std::initializer_list<const char*> extensions) {
    // All lower-case patterns come first, then all upper-case: {"nmea", "nma"} gives "*.nmea *.nma
    // *.NMEA *.NMA".
    QStringList patterns;
    for (const char* extension : extensions) {
        patterns << QStringLiteral("*.") + QLatin1String(extension);
    }
    for (const char* extension : extensions) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(extension).toUpper();
    }
    return patterns.join(QLatin1Char(' '));
}

// A description goes between the filter list's separators and before its patterns.
QString filterText(const std::string& text) {
    QString cleaned = QString::fromStdString(text);
    // A '|' would split the description into extra fields and shift every later
    // description-pattern pair; simplified() also turns line breaks and runs of spaces into single
    // spaces.
    cleaned.replace(QLatin1Char('|'), QLatin1Char('/'));
    return cleaned.simplified();
}

}  // namespace

TrackFileFilters::TrackFileFilters(const std::vector<GpsbabelFormat>& gpsbabelFormats) {
    filters_ = {
        {QStringLiteral("Track files"),
         patternsOf({"nav", "gpx", "nmea", "nma", "kml", "kmz", "csv"}),
         {TrackFormat::Auto, {}}},
        {QStringLiteral("NAV log"), patternsOf({"nav"}), {TrackFormat::Nav, {}}},
        {QStringLiteral("GPX"), patternsOf({"gpx"}), {TrackFormat::Gpx, {}}},
        {QStringLiteral("NMEA 0183"),
         patternsOf({"nmea", "nma", "txt", "log"}),
         {TrackFormat::Nmea, {}}},
        {QStringLiteral("KML"), patternsOf({"kml"}), {TrackFormat::Kml, {}}},
        {QStringLiteral("KMZ"), patternsOf({"kmz"}), {TrackFormat::Kmz, {}}},
        {QStringLiteral("gpsbabel unicsv CSV"),
         patternsOf({"csv", "txt"}),
         {TrackFormat::Unicsv, {}}},
        {QStringLiteral("All files"), QStringLiteral("*"), {TrackFormat::Auto, {}}},
    };
    for (const GpsbabelFormat& format : gpsbabelFormats) {
        const std::string extension =
            isPlainGpsbabelFormatName(format.extension) ? format.extension : std::string();
        filters_.push_back(
            {filterText(format.description + " (gpsbabel " + format.name + ")"),
             extension.empty() ? QStringLiteral("*") : patternsOf({extension.c_str()}),
             TrackFormatChoice::gpsbabel(format.name)});
    }
}

QString TrackFileFilters::dialogFilter() const {
    QStringList parts;
    for (const Filter& filter : filters_) {
        // Two fields per filter, so filter n (1-based) is fields 2n - 1 and 2n, the numbering
        // format() expects.
        parts << filter.description << filter.patterns;
    }
    return parts.join(QLatin1Char('|'));
}

TrackFormatChoice TrackFileFilters::format(int filterIndex) const {
    // Index 0 and anything past the last filter give a default-constructed choice.
    if (filterIndex < 1 || filterIndex > size()) {
        return {};
    }
    return filters_[static_cast<std::size_t>(filterIndex - 1)].format;
}

}  // namespace corvane::app
