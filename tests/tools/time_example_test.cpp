// Runs turned into time histories: the final displacements against the analytic half-space
// dislocation for the bundled example and for slip velocities of finite duration on a
// surface-breaking and on a buried fault, and the final offset of a source spectrum taken at the
// complex frequencies (exact) or at the real ones (the replaced program's definition).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "../statics/okada.hpp"
#include "histories.hpp"
#include "time_synth.hpp"
#include "timerun.hpp"

namespace rudav::timeh {
namespace {

namespace fs = std::filesystem;

// Final offset of a unit-area slip velocity s whose spectrum is taken at real frequencies
// while the run's damping is omi (the replaced program's static terms): the inverse transform
// gives s(t)*exp(omi*t), whose integral for a symmetric triangle of duration d is
// exp(omi*d/2)*(sinh(omi*d/4)/(omi*d/4))^2.
double trifactor(double omi, double d) {
  const double u = omi * d / 4;
  return std::exp(omi * d / 2) * std::pow(std::sinh(u) / u, 2);
}

// Spectrum of the triangle of total duration 2r (type 1 with R1 = R2 = r) at w.
cplx tri(cplx w, double r) {
  if (w == 0.0) return 1.0;
  const cplx i{0, 1};
  const cplx u = w * r, u1 = w * r / 2.0;
  return i * std::exp(i * u1) * (std::sin(u1) / u1 - std::exp(i * u) * std::sin(u1) / u1) / u;
}

TEST(TimeFiniteSource, ComplexFrequencySourceSpectrumKeepsTheFinalOffset) {
  // A static term of unit size spread by a triangle and delayed by td at the complex frequency:
  // the rebuilt displacement ends at 1 when the triangle is taken at the complex frequency too,
  // and at trifactor, whatever td, when it is taken at the real one.
  const double dOM = 2 * std::numbers::pi / 32, omi = 0.1;
  for (const bool real_source : {false, true})
    for (double d : {0.5, 2.0})
      for (double td : {0.0, 3.0}) {
        Dxyz f;
        f.dOM = dOM;
        f.NOM = 64;
        f.omi = omi;
        f.NOB = 1;
        f.resize();
        for (int k = 1; k <= 65; ++k) {
          const cplx om{(k - 1) * dOM, omi};
          const cplx s = tri(real_source ? cplx(om.real(), 0.0) : om, d / 2);
          for (int c = 0; c < 3; ++c) f.at(c, k, 1) = s * std::exp(cplx{0, 1} * om * td);
        }
        // The 2 Hz Nyquist frequency cuts the triangle's spectrum; the low-pass of 1 Hz (with
        // room for its precursor) keeps the end of the record free of the ringing.
        Settings st;
        st.fcut = 1.0;
        st.shift = 5.0;
        Rebuilder r(f, st);
        std::vector<double> y;
        r.trace(1, 0, Qty::disp, y);
        EXPECT_NEAR(y.back(), real_source ? trifactor(omi, d) : 1.0, 2e-4)
            << "duration " << d << " delay " << td << " real " << real_source;
      }
  EXPECT_NEAR(trifactor(0.1, 2.0), 1.1061, 1e-4);  // the old figure for a 2 s triangle
}

struct ExCase {
  const char* name;
  double half_rise;  // R1 = R2 of both windows, s
  bool dynamic;      // the dynamic terms too (regular integrand)
  double tol;        // of the largest offset
};

class TimeExample : public ::testing::TestWithParam<ExCase> {};

// The analytic static displacement of the example's six sub-faults (slip of both windows),
// in this program's frame, at surface point (x, y).
std::array<double, 3> okada_example(double x, double y) {
  const double slip[6] = {0.75, 1.5, 0.75, 0.375, 0.75, 0.375};  // rows from the deepest
  std::array<double, 3> u{};
  for (int j = 0; j < 6; ++j) {
    const int row = j / 3, col = j % 3;
    okada::Fault o;
    o.alpha = 2.0 / 3.0;  // vp = sqrt(3)*vs
    o.depth = 4000;
    o.dip = 90;
    o.al1 = col * 1000.0;
    o.al2 = (col + 1) * 1000.0;
    o.aw1 = row * 1000.0;
    o.aw2 = (row + 1) * 1000.0;
    o.disl = {slip[j], 0, 0};
    bool ok = false;
    const auto v = okada::dc3d(o, x, -y, 0.0, ok);  // strike along x
    EXPECT_TRUE(ok);
    u[0] += v[0];
    u[1] -= v[1];
    u[2] -= v[2];
  }
  return u;
}

TEST_P(TimeExample, FinalDisplacementsAreTheStaticOffsets) {
  // rudav runs the example (real rupture delays, two windows 0.5 s apart) with the static
  // terms only (and once with both); rudav-time rebuilds the displacement (low-pass 1 Hz, below the
  // record's 2 Hz Nyquist frequency, and a shift of 5 s for the filter's precursor), whose last
  // sample is compared with the analytic dislocation.
  const ExCase& c = GetParam();
  const fs::path rudav = fs::path(RUDAV_BINARY_DIR) / "rudav";
  if (!fs::exists(rudav)) GTEST_SKIP() << "the rudav program is not built";
  const fs::path dir =
      fs::path(RUDAV_BINARY_DIR) / "tools_time_tests" / (std::string("example_") + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace", dir,
           fs::copy_options::recursive);
  {  // the half rise-times of both windows
    std::ifstream in(dir / "halfspace-in.csv");
    std::stringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    char w[64];
    for (int i = 1; i <= 2; ++i) {
      const std::string old = std::to_string(i) + ", 0.25, 0.25";
      std::snprintf(w, sizeof w, "%d, %g, %g", i, c.half_rise, c.half_rise);
      const size_t at = t.find(old);
      ASSERT_NE(at, std::string::npos);
      t.replace(at, old.size(), w);
    }
    std::ofstream(dir / "halfspace-in.csv") << t;
  }
  // Answers: the file; static terms computed; no integrand output; extended source; variable
  // number of Gauss points; skip the dynamic terms or compute them (regular integrand, no
  // integrand output, fixed Gauss points).
  std::ofstream(dir / "static.txt") << (c.dynamic ? "halfspace-in.csv\n0\n0\n0\n0\n0\n0\n0\n0\n"
                                                  : "halfspace-in.csv\n0\n0\n0\n0\n1\n");
  const std::string cmd =
      "cd '" + dir.string() + "' && '" + rudav.string() + "' < static.txt > console.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ostringstream out, err;
  const int rc = timerun({(dir / "quendal.dxyz").string(), "--input",
                          (dir / "halfspace-in.csv").string(), "--out", (dir / "time").string(),
                          "--no-plot", "--lowpass", "1", "--shift", "5", "--components", "xyz"},
                         out, err);
  ASSERT_EQ(rc, 0) << err.str();
  EXPECT_EQ(err.str(), "");  // settled and decayed: no warning
  const double pts[3][2] = {{1500, 2000}, {1500, -4000}, {6000, 3000}};
  double umax = 0;
  std::array<double, 3> ok[3];
  for (int p = 0; p < 3; ++p) {
    ok[p] = okada_example(pts[p][0], pts[p][1]);
    for (double v : ok[p]) umax = std::max(umax, std::fabs(v));
  }
  for (int p = 0; p < 3; ++p) {
    std::ifstream csv(dir / "time" / ("p00" + std::to_string(p + 1) + "_disp.csv"));
    std::string last, l;
    while (std::getline(csv, l)) last = l;
    double t, u[3];
    ASSERT_EQ(std::sscanf(last.c_str(), "%lf,%lf,%lf,%lf", &t, &u[0], &u[1], &u[2]), 4);
    for (int k = 0; k < 3; ++k) {
      // Static terms only: 1% of the largest offset, their own accuracy on this fault (the
      // horizontal offsets come out 0.5 to 0.7% of it below the analytic ones). With the
      // dynamic terms the end of the record is 1 to 2% of it above.
      EXPECT_NEAR(u[k], ok[p][k], c.tol * umax)
          << c.name << " point " << p + 1 << " component " << k << " analytic " << ok[p][k];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, TimeExample,
                         ::testing::Values(ExCase{"near_impulsive", 0.01, false, 0.01},
                                           ExCase{"bundled", 0.25, false, 0.01},
                                           ExCase{"triangle_2s", 1.0, false, 0.01},
                                           ExCase{"bundled_dynamic", 0.25, true, 0.025}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rudav::timeh
