// The stop rule of the dynamic integral where a cancelling panel used to end it far too early:
// a point double couple 5 km deep under a 2 km layer over a half-space, receivers 40 and 60 km
// away, at 1.8 Hz, on a grid of ordinary size (N1 = N2 = 300, cfac 10). Stopped by the rule,
// every integral must give the spectra of the same grid integrated to its end; a test that ended
// at one panel of small sums left errors of the size of the motion itself there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dynamics/scenario.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::epicentre;
using testing::Job;
using testing::Scene;

constexpr double kDeg = M_PI / 180;

// Receivers on the surface: distance from the epicentre (m) and azimuth (degrees).
struct Receiver {
  double r, az;
};
constexpr Receiver kReceivers[] = {{40000, 45}, {60000, 45}, {60000, 90}};

// The medium, source and sampling above, only the frequency 1.8 Hz (sample 91) computed.
Scene layer_over_half_space(double dip, double rake) {
  Scene s;
  s.layers = {{2.4, 4000, 2300, 200, 100, 2000}, {2.7, 6000, 3464, 1e4, 1e4, 0}};
  s.dt = 0.25;
  s.nt = 200;
  s.tmin = 0.5;
  s.omi = 2 * M_PI / 50;
  s.strike_deg = 0;
  s.dip_deg = dip;
  s.rake_deg = rake;
  s.slen = s.dwid = 1;
  s.nstr = s.ndip = 1;
  s.ngauss = 1;
  s.zorg = 5000 + s.dwid / 2 * std::sin(dip * kDeg);
  s.isvf = 0;
  s.rt1 = s.rt2 = 5e-5;
  s.n1 = s.n2 = 300;
  s.cfac = 10;
  s.points.assign(std::size(kReceivers), {0, 0, 0});
  return s;
}

// Runs the dynamic terms of the scene at sample 91, stopped by the rule or integrated to the
// end of the grid.
void run(Job& r, const Scene& s, bool whole) {
  build(r, s);
  r.m->freqf.NOM = 90;
  r.m->freqf.nom1 = 91;
  const auto e = epicentre(*r.m);
  for (int i = 1; i <= r.m->obs.NOB; ++i) {
    const Receiver& p = kReceivers[i - 1];
    r.m->obs.xob(i) = e[0] + p.r * std::cos(p.az * kDeg);
    r.m->obs.yob(i) = e[1] + p.r * std::sin(p.az * kDeg);
  }
  testing::mode_poles(r);
  r.ws->otst.whole = whole;
  testing::run_terms(r, false, 0);
}

// Expects the spectra of sample 91 of the run `stop` within 1e-5 of the largest component of the
// run `whole` at every receiver.
void expect_same_spectra(const Job& stop, const Job& whole) {
  for (int i = 1; i <= stop.m->obs.NOB; ++i) {
    SCOPED_TRACE(::testing::Message() << "receiver " << i);
    const cplx a[3] = {stop.rt->gx(91, i), stop.rt->gy(91, i), stop.rt->gz(91, i)};
    const cplx b[3] = {whole.rt->gx(91, i), whole.rt->gy(91, i), whole.rt->gz(91, i)};
    const double big = std::max({std::abs(b[0]), std::abs(b[1]), std::abs(b[2])});
    ASSERT_GT(big, 0.0);
    for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(a[c] - b[c]), 1e-5 * big) << "component " << c;
  }
}

TEST(StopRule, FarReceiversGetTheIntegralToTheEndOfTheGrid) {
  const struct {
    const char* name;
    double dip, rake;
  } sources[] = {{"vertical strike-slip", 90, 0}, {"45-degree thrust", 45, 90}};
  for (const auto& src : sources) {
    SCOPED_TRACE(src.name);
    const Scene s = layer_over_half_space(src.dip, src.rake);
    Job stop, whole;
    run(stop, s, false);
    run(whole, s, true);
    expect_same_spectra(stop, whole);
    // The rule does end the integrals before the end of the grid.
    EXPECT_LT(stop.ws->nevd, whole.ws->nevd * 9 / 10);
  }
}

TEST(StopRule, ADeepSourceEndsInsideTheFirstRangeOnTheEvanescentBound) {
  // A source 9 km deep under a 600 m layer of Vs 900 m/s over a crust of 3464 m/s, at 1.8 Hz:
  // beyond omega/3464 every wave between the source and the surface decays, by exp(-40) near
  // the slow layer's Rayleigh pole. The integrals end there, on the bound, far short of the first
  // range's end 1.2*omega/crmin, and still give the spectra of the whole grid.
  Scene s = layer_over_half_space(45, 90);
  s.layers = {{2.0, 1800, 900, 100, 50, 600}, {2.7, 6000, 3464, 1e4, 1e4, 0}};
  s.zorg = 9000 + s.dwid / 2 * std::sin(45 * kDeg);
  Job stop, whole;
  run(stop, s, false);
  run(whole, s, true);
  expect_same_spectra(stop, whole);
  // The last integral ended before the middle of the first range, whose 2*mw + 1 entries the
  // whole grid's integrals run through.
  EXPECT_LT(std::max(stop.ws->keep_s.last, stop.ws->keep_f.last), stop.ws->mw);
  EXPECT_LT(stop.ws->nevd, whole.ws->nevd * 6 / 10);
}

TEST(StopRule, TheEvanescentBoundKeepsTheSpectraOfTheWholeGrid) {
  // Where the bound may be tempted: a source inside a low-velocity layer, whose trapped modes
  // reach the surface through 2 km of faster rock; a receiver 6 km down under a source 1 km
  // deep; a source 20 m below the surface receiver's layer boundary.
  const struct {
    const char* name;
    std::vector<testing::Lay> layers;
    double zs, zr;
  } cases[] = {
      {"source in a low-velocity layer",
       {{2.6, 5200, 3000, 400, 200, 2000},
        {2.2, 2600, 1500, 100, 50, 1000},
        {2.8, 6000, 3500, 1e4, 1e4, 0}},
       2500,
       0},
      {"receiver below the source",
       {{2.0, 1800, 900, 100, 50, 600}, {2.7, 6000, 3464, 1e4, 1e4, 0}},
       1000,
       6000},
      {"source just below an interface",
       {{2.0, 1800, 900, 100, 50, 600}, {2.7, 6000, 3464, 1e4, 1e4, 0}},
       620,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = layer_over_half_space(45, 90);
    s.layers = c.layers;
    s.zorg = c.zs + s.dwid / 2 * std::sin(45 * kDeg);
    for (auto& p : s.points) p.z = c.zr;
    Job stop, whole;
    run(stop, s, false);
    run(whole, s, true);
    expect_same_spectra(stop, whole);
  }
}

}  // namespace
}  // namespace rudav
