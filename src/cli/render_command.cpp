/*
 * Turns a log into a PNG picture without a window. runRender reads the options, starts an
 * offscreen QGuiApplication, loads and filters the log, and copies the view into samples. It then
 * draws either a fitted map, with tiles fetched through a local event loop, or a time profile. The
 * image is encoded in memory before the target file is replaced, so an encoding failure never
 * touches the target.
 */
#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageWriter>

#include <charconv>
#include <iostream>
#include <ostream>

#include "cli_command.h"
#include "fileio/safe_replace.h"
#include "filter_option.h"
#include "log_file_option.h"
#include "map/profile_series.h"
#include "map/tile_range.h"
#include "map/tile_url_template.h"
#include "map/track_geometry.h"
#include "map_painter.h"
#include "profile_painter.h"
#include "tdm_kestor.h"
#include "tile_loader.h"

namespace corvane::cli {

namespace {

// The smallest width or height "--size" accepts, in pixels.
constexpr int kMinSide = 16;
// A bigger picture than any screen, small enough to stay within memory (256 MB of pixels).
constexpr int kMaxSide = 8192;

QSize takeSizeOption(Arguments& args) {
    const std::optional<std::string> text = takeOptionValue(args, "--size");
    if (!text) {
        return {1024, 768};
    }
    // For "800x600", cross is 3, width comes from "800" and height from "600".
    const std::size_t cross = text->find('x');
    int width = 0;
    int height = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // Each number must fill its side of the "x" exactly, so "800x600x2" fails on the height. The
    // cross > 0 and cross + 1 < size checks are needed because from_chars on an empty range leaves
    // ptr at the range's start, which would let "x600" or "800x" pass. A number too large for int
    // leaves width or height at 0, which the range check below rejects.
    const bool parsed = cross != std::string::npos &&
                        std::from_chars(begin, begin + cross, width).ptr == begin + cross &&
                        std::from_chars(begin + cross + 1, end, height).ptr == end && cross > 0 &&
                        cross + 1 < text->size();
    if (!parsed || width < kMinSide || height < kMinSide || width > kMaxSide || height > kMaxSide) {
        throw UsageError("--size takes WIDTHxHEIGHT, each from 16 to 8192 pixels (\"" + *text +
                         "\" given)");
    }
    return {width, height};
}

std::optional<map::TileUrlTemplate> takeTilesOption(Arguments& args) {
    const std::optional<std::string> text = takeOptionValue(args, "--tiles");
    if (!text) {
        return std::nullopt;
    }
    try {
        // Any text the parser rejects becomes a usage error that names the given text.
        return map::TileUrlTemplate::parse(*text);
    } catch (const map::TileTemplateError& error) {
        throw UsageError("--tiles " + *text + ": " + error.what());
    }
}

std::optional<map::ProfileQuantity> takeProfileOption(Arguments& args) {
    const std::optional<std::string> text = takeOptionValue(args, "--profile");
    if (!text) {
        return std::nullopt;
    }
    // Only these exact words are accepted; anything else is a usage error.
    if (*text == "altitude") {
        return map::ProfileQuantity::Altitude;
    }
    if (*text == "speed") {
        return map::ProfileQuantity::Speed;
    }
    throw UsageError("--profile takes altitude or speed");
}

// Fetches the tiles the picture shows, waiting on an event loop of its own (the batch tool has
// no window to keep alive meanwhile). Tiles that cannot be had are named on stderr; the picture
// then shows the plain background there.
void fetchTiles(render::TileLoader& loader, const map::MapViewport& viewport) {
    int failures = 0;
    QString reason;
    // Only the count and the latest reason are kept, so the stderr line gives one reason for all
    // failures.
    QObject::connect(&loader, &render::TileLoader::tileFailed, &loader,
                     [&](map::TileId, const QString& why) {
                         ++failures;
                         reason = why;
                     });
    QEventLoop loop;
    QObject::connect(&loader, &render::TileLoader::becameIdle, &loop, &QEventLoop::quit);
    loader.request(map::visibleTiles(viewport));
    // The loop is entered only when request() has left the loader busy. quit is wired to
    // becameIdle, and a loader that is already idle may have nothing left to signal.
    if (!loader.idle()) {
        loop.exec();
    }
    if (failures > 0) {
        std::cerr << "corvane-cli: " << failures << " map tile(s) could not be fetched ("
                  << reason.toStdString() << "); drawn without them\n";
    }
}

QImage drawMap(const std::vector<map::TrackSample>& samples, QSize size,
               const std::optional<map::TileUrlTemplate>& tiles, int unit,
               const std::string& file) {
    const map::TrackGeometry geometry(samples);
    // A view without any positioned fix has no bounds to fit a zoom to.
    if (geometry.bounds().empty()) {
        throw std::runtime_error("The view of " + file + " holds no fix with a position");
    }
    // The viewport takes the picture's size, the zoom that fits the track's bounds into it, and
    // the bounds' centre.
    const map::MapViewport viewport(size.width(), size.height(),
                                    map::fitZoom(geometry.bounds(), size.width(), size.height()),
                                    geometry.bounds().centre());
    render::TileLoader loader;
    render::TileImages tileImages;
    // Without a template, tileImages stays empty and the map is drawn without tiles.
    if (tiles) {
        loader.setTemplate(tiles);
        fetchTiles(loader, viewport);
        // The lambda holds the loader by reference and is only called inside renderMap below,
        // while the loader still exists.
        tileImages = [&loader](map::TileId tile) { return loader.image(tile); };
    }
    return render::renderMap(viewport, geometry, tileImages, unit);
}

QImage drawProfile(const std::vector<map::TrackSample>& samples, QSize size,
                   map::ProfileQuantity quantity, int unit, const std::string& file) {
    const map::ProfileSeries series(samples);
    // The profile is plotted against time, so a view whose track fixes have no time gives it
    // nothing to draw.
    if (series.empty()) {
        throw std::runtime_error("The view of " + file + " holds no track fix with a time");
    }
    return render::renderProfile(size, series, quantity, unit);
}

void writePng(const QImage& image, const std::filesystem::path& target) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoding into a memory buffer first means a failure throws before the target is touched.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        throw std::runtime_error("Cannot encode the picture: " +
                                 writer.errorString().toStdString());
    }
    replaceFileContents(target, std::string_view(bytes.constData(), bytes.size()));
}

// Draws FILE's filtered view as the track window does, the map fitted to it or the profile, into
// a PNG file.
int runRender(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    // Every option is removed from args before the count check, so only FILE and OUT.png remain.
    const FilterCriteria filter = takeFilterOption(args);
    const TrackFormatChoice format = takeFormatOption(args);
    const QSize size = takeSizeOption(args);
    const std::optional<map::TileUrlTemplate> tiles = takeTilesOption(args);
    const std::optional<map::ProfileQuantity> profile = takeProfileOption(args);
    if (args.size() != 2) {
        throw UsageError("render takes a log file and an output file");
    }
    // Pictures are drawn in memory: no display is needed, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt requires argc and argv to stay valid while the application object lives, so they are
    // static rather than locals. The offscreen platform set above takes effect because it is set
    // before this construction.
    static int argc = 1;
    static char name[] = "corvane-cli";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    app::TdmKestor::Environment environment;
    environment.workingDirectory = std::filesystem::current_path();
    app::TdmKestor module(environment);
    // There is no --unit option here, so the map and profile are drawn in whatever MesureUnit the
    // module starts with.
    loadLogFile(module, args[0], format);
    module.FilterLog(filter, app::TdmKestor::FilterStatistics::Skipped);
    // copyView returns the filtered view as a vector of samples for the painters.
    const std::vector<map::TrackSample> samples = map::copyView(module.CDSKestor);
    // With --profile the profile is drawn instead of the map, and --tiles plays no part.
    const QImage image = profile ? drawProfile(samples, size, *profile, module.MesureUnit, args[0])
                                 : drawMap(samples, size, tiles, module.MesureUnit, args[0]);
    const std::filesystem::path target(args[1]);
    writePng(image, target);
    // The path is printed as OUT.png was given, not made absolute.
    out << target.string() << '\n';
    return 0;
}

const CommandRegistration registration(
    {"render",
     "render FILE OUT.png [--filter SPEC] [--size WxH] [--tiles URL_TEMPLATE|none] "
     "[--profile altitude|speed] [--format FORMAT]",
     runRender,
     std::string(
         "Draws FILE's view, after the filter, as the track window does and writes it to OUT.png\n"
         "(through a temporary file: on failure an existing file stays as it was); prints the\n"
         "path written. The map shows each journey's line in its colour, landmarks as pins and\n"
         "fixes with a photo as markers, at the largest zoom whose tiles cover the view at the\n"
         "picture's size, with a scale bar. No display is needed.\n\n"
         "options:\n"
         "  --filter SPEC   the fixes drawn (default all)\n"
         "  --size WxH      the picture's size in pixels (default 1024x768; 16 to 8192 each)\n"
         "  --tiles URL_TEMPLATE|none\n"
         "                  the map tiles under the track: an http(s) address with {z}, {x} and\n"
         "                  {y} (https://tile.openstreetmap.org/{z}/{x}/{y}.png), or none (the\n"
         "                  default) for a plain background with a grid of latitudes and\n"
         "                  longitudes. Tiles are kept in the user's cache folder and used\n"
         "                  from there when the server cannot be reached\n"
         "  --profile altitude|speed\n"
         "                  draw that quantity against time instead of the map\n"
         "  --format FORMAT how FILE is read (default auto)\n") +
         std::string(filterSpecHelp()) + std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
