// Synthetic result files for the time-history tests: Gaussian velocity pulses whose spectra are
// known in closed form at every complex frequency.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "dxyz.hpp"
#include "io/checksum.hpp"

namespace rudav::timeh::test {

// One Gaussian pulse of ground velocity v(t) = amp*exp(-(t-t0)^2/(2*sig^2)).
struct Pulse {
  double amp, t0, sig;

  // Spectrum integral v(t) exp(i*om*t) dt, exact for complex om (the Gaussian is entire).
  cplx spectrum(cplx om) const {
    const cplx i{0, 1};
    return amp * sig * std::sqrt(2 * std::numbers::pi) *
           std::exp(i * om * t0 - sig * sig * om * om / 2.0);
  }
  double vel(double t) const { return amp * std::exp(-(t - t0) * (t - t0) / (2 * sig * sig)); }
  double disp(double t) const {
    return amp * sig * std::sqrt(std::numbers::pi / 2) *
           (1 + std::erf((t - t0) / (sig * std::sqrt(2.0))));
  }
  double acc(double t) const { return -(t - t0) / (sig * sig) * vel(t); }
};

// A result file of npt points whose components are the pulses pulse(p, c) (c = 0 x, 1 y, 2 z).
// With conj the file holds the conjugated spectra, as the program writes them for isgn = 1.
template <class F>
Dxyz synth(double dOM, int NOM, double omi, int npt, F pulse, bool conj = false) {
  Dxyz d;
  d.dOM = dOM;
  d.NOM = NOM;
  d.omi = omi;
  d.NOB = npt;
  d.resize();
  for (int p = 1; p <= npt; ++p)
    for (int c = 0; c < 3; ++c)
      for (int k = 1; k <= NOM + 1; ++k) {
        const cplx s = pulse(p, c).spectrum(cplx{(k - 1) * dOM, omi});
        d.at(c, k, p) = conj ? std::conj(s) : s;
      }
  return d;
}

// What a description file says about a run (the points as label, x, y, z).
struct Run {
  double dOM, omi;
  int NOM, isgn;
  double dt;
  int nt;
  std::array<double, 3> hypo;
  std::vector<std::array<double, 4>> points;
};

// The description rudav writes for the result file `result` of the run `r`: its size and
// checksum, the exact grid and sampling, the points and the hypocentre.
inline nlohmann::json describe(const std::filesystem::path& result, const Run& r) {
  std::ifstream in(result, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(io::fnv1a64(bytes)));
  nlohmann::json j = {{"format", "rudav-description"},
                      {"format_version", 1},
                      {"program", "rudav"},
                      {"version", "1.1.0"},
                      {"result_file", result.filename().string()},
                      {"result_bytes", bytes.size()},
                      {"result_fnv1a64", hex},
                      {"input_file", "in.csv"},
                      {"dOM", r.dOM},
                      {"omi", r.omi},
                      {"nom1", 1},
                      {"NOM", r.NOM},
                      {"isgn", r.isgn},
                      {"dt", r.dt},
                      {"nt", r.nt},
                      {"tmin", r.dt * r.nt / r.NOM},
                      {"hypocentre", {{"x", r.hypo[0]}, {"y", r.hypo[1]}, {"z", r.hypo[2]}}}};
  for (size_t i = 0; i < r.points.size(); ++i)
    j["points"].push_back({{"number", i + 1},
                           {"label", static_cast<int>(r.points[i][0])},
                           {"x", r.points[i][1]},
                           {"y", r.points[i][2]},
                           {"z", r.points[i][3]}});
  return j;
}

// Writes a description beside its result file (the result file's name with .json).
inline void wrdesc(const std::filesystem::path& result, const nlohmann::json& j) {
  std::ofstream(std::filesystem::path(result).replace_extension(".json")) << j.dump(2);
}

}  // namespace rudav::timeh::test
