/*
 * Converts between latitude and longitude and Web Mercator world coordinates in the unit square, x
 * growing east and y growing south, and gives the ground size of a pixel at a latitude and zoom.
 */
#include "map/web_mercator.h"

#include <algorithm>
#include <numbers>

namespace corvane::map {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

}  // namespace

WorldPoint project(double latitude, double longitude) {
    // Clamped to kMaxLatitude, as Mercator y grows without bound towards the poles.
    const double clamped = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    const double sine = std::sin(radians(clamped));
    // ln(tan(pi/4 + phi/2)) written through the sine, which stays exact near the equator.
    const double mercatorY = 0.5 * std::log((1.0 + sine) / (1.0 - sine));
    // E.g. latitude 0 and longitude 0 give sine 0, mercatorY 0 and the point (0.5, 0.5).
    return {(longitude + 180.0) / 360.0,
            std::clamp(0.5 - mercatorY / (2.0 * std::numbers::pi), 0.0, 1.0)};
}

LatLon unproject(WorldPoint point) {
    const double mercatorY = (0.5 - point.y) * 2.0 * std::numbers::pi;
    // atan of sinh inverts the ln(tan) form of the projection for y.
    return {degrees(std::atan(std::sinh(mercatorY))), point.x * 360.0 - 180.0};
}

double metresPerPixel(double latitude, int zoom) {
    // The circumference at this latitude, shrunk by its cosine, divided by the world's width in
    // pixels at this zoom.
    return std::cos(radians(std::clamp(latitude, -kMaxLatitude, kMaxLatitude))) * 2.0 *
           std::numbers::pi * kEarthRadiusMetres / worldPixels(zoom);
}

}  // namespace corvane::map
