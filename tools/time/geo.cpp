// Bearings in the model's flat frame and geographic positions on the spherical Earth.
#include "geo.hpp"

#include <cmath>
#include <numbers>

namespace rudav::timeh {

namespace {

constexpr double kRadius = 6371000.0;  // mean Earth radius, m
constexpr double kDeg = std::numbers::pi / 180.0;

// An angle in degrees brought into [0, 360).
double wrap360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

}  // namespace

Bearing bearing(double xe, double ye, double xs, double ys) {
  // Distance and azimuth in the flat frame; the back azimuth points the other way.
  const double dn = xs - xe, de = ys - ye;
  Bearing b;
  b.dist = std::hypot(dn, de);
  b.az = b.dist > 0 ? wrap360(std::atan2(de, dn) / kDeg) : 0.0;
  b.baz = wrap360(b.az + 180.0);
  b.gcarc = b.dist / (kRadius * std::numbers::pi / 180.0);
  return b;
}

LatLon geographic(LatLon origin, double north, double east) {
  // The destination of a great circle leaving the origin at the point's azimuth.
  const double d = std::hypot(north, east) / kRadius, th = std::atan2(east, north);
  const double p1 = origin.lat * kDeg, l1 = origin.lon * kDeg;
  const double p2 =
      std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(th));
  const double l2 = l1 + std::atan2(std::sin(th) * std::sin(d) * std::cos(p1),
                                    std::cos(d) - std::sin(p1) * std::sin(p2));
  LatLon r;
  r.lat = p2 / kDeg;
  r.lon = std::remainder(l2 / kDeg, 360.0);
  return r;
}

}  // namespace rudav::timeh
