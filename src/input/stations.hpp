// Named stations from a station file, placed in the model by an azimuthal equidistant
// projection about a geographic origin (PROJ).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "records/model.hpp"

namespace rudav {

// One station of a station file: its network and station codes, its geographic position
// (degrees) and depth (m, positive downwards), and its place in the model (m; x north, y east).
struct NamedStation {
  std::string network, station;
  double latitude = 0, longitude = 0, depth = 0;
  double x = 0, y = 0;
};

// The stations of a run and the geographic position of the model's x = y = 0 (degrees).
struct Stations {
  std::filesystem::path file;
  double latitude = 0, longitude = 0;
  std::vector<NamedStation> list;
};

// The model's x (north) and y (east), m, of geographic positions, by PROJ's azimuthal
// equidistant projection on the WGS84 ellipsoid about (lat0, lon0), and back.
class Projection {
 public:
  Projection(double lat0, double lon0);
  ~Projection();
  Projection(const Projection&) = delete;
  Projection& operator=(const Projection&) = delete;
  // The model's x, y of the position (lat, lon) in degrees.
  std::pair<double, double> to_model(double lat, double lon) const;
  // The latitude and longitude (degrees) of the model's point (x, y).
  std::pair<double, double> to_geographic(double x, double y) const;

 private:
  void* ctx_;
  void* pj_;
};

// Reads a station file: one station per line, "network, station, latitude, longitude, depth"
// (degrees, m), the fields separated by '|', commas or blanks as in seismological station
// lists; blank lines and lines starting with '#' are skipped. Places every station in the model
// about the origin (lat0, lon0). Malformed lines are an InputError naming the file and line.
Stations read_stations(const std::filesystem::path& file, double lat0, double lon0);

// Puts the stations in place of the input data file's observation points (labels 1 to N) and
// echoes them to the check file.
void place_stations(Model& m, Log& log, const Stations& s);

}  // namespace rudav
