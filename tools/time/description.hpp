// What a result file rounds or leaves out: the exact frequency grid, the sign convention, the
// time sampling, the observation points and the hypocentre of the run, from the description
// file that rudav writes beside the result file, from the run's input data file, or from the
// result file's rounded header alone.
#pragma once

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dxyz.hpp"

namespace rudav::timeh {

// One observation point: its label in the input data file (its number when the input data
// file itself is read), its position (m; x, y horizontal, z the depth, positive down), for
// a station of a station file its network and station codes and geographic position (degrees),
// and, when the description gives it (the run computed the static terms), its static
// displacement (m; x, y, z down), the final offset of the motion.
struct Station {
  int label = 0;
  double x = 0, y = 0, z = 0;
  std::string network, station;
  double latitude = std::nan(""), longitude = std::nan("");
  bool has_static = false;
  std::array<double, 3> ust{};
};

// The run's values rudav-time works with. dt is 0 when unknown (header values only); the
// stations and the hypocentre are known when `located`.
struct RunInfo {
  std::string source;  // where the values come from, for the summary line
  double dOM = 0, omi = 0;
  int isgn = 0;
  double dt = 0;
  bool located = false;
  std::array<double, 3> hypo{};
  double evla = std::nan(""), evlo = std::nan("");  // the epicentre on the Earth, when known
  std::vector<Station> stations;
};

// Reads the description file `path` and checks that it belongs to the result file `result`
// whose bytes are `bytes` and whose header `d` holds: size, checksum, nom1, NOM, NOB and the
// rounded dOM and omi. Anything missing, malformed or not matching is an InputError naming
// the description file.
RunInfo rddesc(const std::filesystem::path& path, const std::filesystem::path& result,
               std::string_view bytes, const Dxyz& d);

// Reads the run's input data file with the program's own reader; its NOB, NOM and the rounded
// dOM and omi must match the header `d` of the result file `result` (InputError otherwise).
RunInfo rdinput(const std::filesystem::path& path, const std::filesystem::path& result,
                const Dxyz& d);

// The header's rounded values with the sign convention the user states.
RunInfo fromheader(const Dxyz& d, int isgn);

// Checks that the input data file's values (`in`) agree with the description's (`desc`);
// InputError naming the input data file otherwise.
void chkinput(const RunInfo& in, const RunInfo& desc, const std::filesystem::path& input);

}  // namespace rudav::timeh
