// Final offsets of rudav-time displacement histories against the analytic static displacement
// of a rectangular dislocation (Okada 1992) in a homogeneous half-space, for slip velocities
// of 2 s (triangle, smoothed ramp, regularized Yoffe) at omi = 0.1 rad/s, on a surface-breaking
// strike-slip fault and a buried thrust, from the static terms alone and from complete runs
// (static and dynamic terms): every sample, the first one included, is the damped transform
// of the motion, so the undamped history ends at the static offset.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "../statics/okada.hpp"
#include "timerun.hpp"

namespace rudav::timeh {
namespace {

namespace fs = std::filesystem;

constexpr double kDeg = std::numbers::pi / 180;

// One fault of 2 x 2 sub-faults with 1 m of slip, its origin at the end of the deepest edge.
struct Geometry {
  const char* name;
  double len, wid, zorg, strike, dip, rake;
  double hypo[3];
  double pts[3][2];  // surface receivers
};

constexpr Geometry kSurface{"surface_breaking",
                            4000,
                            2000,
                            2000,
                            0,
                            90,
                            0,
                            {2000, 0, 1000},
                            {{2000, 1500}, {1000, -3000}, {6000, 2500}}};
constexpr Geometry kBuried{"buried_thrust",
                           2000,
                           2000,
                           3414.2136,
                           30,
                           45,
                           90,
                           {1000, -500, 2700},
                           {{0, 2000}, {3000, -1000}, {-2000, 3000}}};

struct OffsetCase {
  const Geometry* g;
  int type;   // 1 triangle of 2 s, 4 smoothed ramp of 2 s, 6 Yoffe with TauR + 2*TauS = 2 s
  bool full;  // the static and the dynamic terms (a grid fine enough for 0.5 %), or static only
};

// The input data file of a case: Poisson half-space, 32 s of record up to 2 Hz, finer step
// 1/128 s for the tabulated functions.
std::string input_file(const OffsetCase& c) {
  const Geometry& g = *c.g;
  std::ostringstream f;
  f << "Offsets\nTime step (s), number of time samples\n0.0625, 512\n"
    << "Minimum period (s), imaginary part of the angular frequency (rad/s)\n0.5, 0.1\n"
    << "Medium\nNumber of layers, Q model switch, reference frequency (Hz)\n1, 0, 1.0\n"
    << "Layer, density, Vp, Qp, Fp, Vs, Qs, Fs, thickness\n"
    << "1, 2.7, 6000., 10000., 0., 3464., 10000., 0., 0.\n"
    << "Fault\nLength (m), width (m), NSTR, NDIP, ngauss\n"
    << g.len << ", " << g.wid << ", 2, 2, 3\n"
    << "Time delay, strike, dip, rupture velocity, random delay half-range, seed\n"
    << "0., " << g.strike << ", " << g.dip << ", 2800., 0., 1\n"
    << "Hypocentre x, y, z (m)\n"
    << g.hypo[0] << ", " << g.hypo[1] << ", " << g.hypo[2] << "\n"
    << "Fault origin x, y, z (m)\n0., 0., " << g.zorg << "\n"
    << "ntw, dtw, ISVFunc, fdt, fmax, Vm, tr, TauS, TauR\n"
    << "1, 0.5, " << c.type << ", 0.0078125, 0., 0., 0., 0.25, 1.5\n"
    << "Window, half rise-time 1, half rise-time 2\n1, 1.0, 1.0\n"
    << "Slip data pattern\n1\nSub-fault, slip\n1, 1.0\n2, 1.0\n3, 1.0\n4, 1.0\n"
    << "Sub-fault, rake\n";
  for (int j = 1; j <= 4; ++j) f << j << ", " << g.rake << "\n";
  f << "Static wavenumber integration\nUpper limit, points\n40., 64\n"
    << "Extent on the imaginary axis, points\n20., 32\n"
    << (c.full ? "Dynamic wavenumber integration\nN1\n2000\nN2\n600\ncfac\n30.\n"
               : "Dynamic wavenumber integration\nN1\n200\nN2\n400\ncfac\n10.\n")
    << "Sign of the imaginary parts\nisgn\n0\nObservation points\nNumber\n3\n"
    << "Point, x, y, z\n";
  for (int p = 0; p < 3; ++p) f << p + 1 << ", " << g.pts[p][0] << ", " << g.pts[p][1] << ", 0.\n";
  return f.str();
}

// The analytic static displacement at surface point (x, y) in this program's frame (x, y
// horizontal, z down, strike from x towards y, the fault dipping to the right of the strike).
std::array<double, 3> okada_at(const Geometry& g, double x, double y) {
  const double phi = g.strike * kDeg, cp = std::cos(phi), sp = std::sin(phi);
  okada::Fault o;
  o.alpha = 2.0 / 3.0;  // vp = sqrt(3)*vs
  o.depth = g.zorg;
  o.dip = g.dip;
  o.al2 = g.len;
  o.aw2 = g.wid;
  o.disl = {std::cos(g.rake * kDeg), std::sin(g.rake * kDeg), 0};
  const double s = x * cp + y * sp, q = -x * sp + y * cp;  // along strike, towards the dip
  bool ok = false;
  const auto v = okada::dc3d(o, s, -q, 0.0, ok);  // Okada's y points up dip
  EXPECT_TRUE(ok);
  const double us = v[0], uq = -v[1];
  return {us * cp - uq * sp, us * sp + uq * cp, -v[2]};
}

class TimeOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(TimeOffsets, FinalDisplacementsAreTheAnalyticOffsets) {
  // rudav with the static terms only, or with both (extended source, variable Gauss points),
  // rudav-time with a 1 Hz low-pass and a 5 s shift; the last sample within 0.5 % of the
  // largest offset (the replaced program's spectra put it 6 % to 16 % off, and a first sample
  // of the totals from the elastostatic kernel 1.2 % for the buried thrust).
  const OffsetCase& c = GetParam();
  const fs::path rudav = fs::path(RUDAV_BINARY_DIR) / "rudav";
  if (!fs::exists(rudav)) GTEST_SKIP() << "the rudav program is not built";
  const fs::path dir = fs::path(RUDAV_BINARY_DIR) / "tools_time_tests" /
                       (std::string("offsets_") + c.g->name + "_" + std::to_string(c.type) +
                        (c.full ? "_full" : ""));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path example = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";
  for (const char* f : {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"})
    fs::copy(example / f, dir / f);
  std::ofstream(dir / "in.csv") << input_file(c);
  std::ofstream(dir / "answers.txt")
      << (c.full ? "in.csv\n0\n0\n0\n0\n0\n0\n0\n0\n" : "in.csv\n0\n0\n0\n0\n1\n");
  const std::string cmd =
      "cd '" + dir.string() + "' && '" + rudav.string() + "' < answers.txt > console.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ostringstream out, err;
  ASSERT_EQ(timerun({(dir / "quendal.dxyz").string(), "--input", (dir / "in.csv").string(), "--out",
                     (dir / "time").string(), "--no-plot", "--lowpass", "1", "--shift", "5",
                     "--components", "xyz"},
                    out, err),
            0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  std::array<double, 3> ok[3];
  double umax = 0;
  for (int p = 0; p < 3; ++p) {
    ok[p] = okada_at(*c.g, c.g->pts[p][0], c.g->pts[p][1]);
    for (double v : ok[p]) umax = std::max(umax, std::fabs(v));
  }
  for (int p = 0; p < 3; ++p) {
    std::ifstream csv(dir / "time" / ("p00" + std::to_string(p + 1) + "_disp.csv"));
    std::string last, l;
    while (std::getline(csv, l)) last = l;
    double t, u[3];
    ASSERT_EQ(std::sscanf(last.c_str(), "%lf,%lf,%lf,%lf", &t, &u[0], &u[1], &u[2]), 4);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(u[k], ok[p][k], 0.005 * umax) << "point " << p + 1 << " component " << k;
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TimeOffsets,
    ::testing::Values(OffsetCase{&kSurface, 1, false}, OffsetCase{&kSurface, 4, false},
                      OffsetCase{&kSurface, 6, false}, OffsetCase{&kBuried, 1, false},
                      OffsetCase{&kBuried, 4, false}, OffsetCase{&kBuried, 6, false},
                      OffsetCase{&kSurface, 1, true}, OffsetCase{&kSurface, 4, true},
                      OffsetCase{&kSurface, 6, true}, OffsetCase{&kBuried, 1, true},
                      OffsetCase{&kBuried, 4, true}, OffsetCase{&kBuried, 6, true}),
    [](const auto& i) {
      return std::string(i.param.g->name) + "_type" + std::to_string(i.param.type) +
             (i.param.full ? "_full" : "");
    });

}  // namespace
}  // namespace rudav::timeh
