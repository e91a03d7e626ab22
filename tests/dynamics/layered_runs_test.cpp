// Physics checks of the static and dynamic terms together on small complete runs: a stack of
// identical layers against the homogeneous half-space, the low-frequency limit, the regular
// integrand against the full dynamic integrand for a deep fault, and the tolerance held at a
// regional distance on a coarse grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dynamics/scenario.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::half_space;
using testing::identical_stack;
using testing::Job;
using testing::reldiff;
using testing::Scene;

// Builds the scene and runs its stages.
void run(Job& r, const Scene& s, bool statics, int icomb) {
  build(r, s);
  testing::run_stages(r, statics, icomb);
}

TEST(LayeredRuns, IdenticalLayersReproduceTheHalfSpace) {
  Job h, l;
  run(h, half_space(), true, 0);
  run(l, identical_stack(), true, 0);
  const int nf = h.m->freqf.NOM + 1, nob = h.m->obs.NOB;
  ASSERT_GT(std::abs(h.rt->gz(2, 1)), 0.0);
  EXPECT_LT(reldiff(h.rt->gx, l.rt->gx, nf, nob), 1e-4);
  EXPECT_LT(reldiff(h.rt->gy, l.rt->gy, nf, nob), 1e-4);
  EXPECT_LT(reldiff(h.rt->gz, l.rt->gz, nf, nob), 1e-4);
}

TEST(LayeredRuns, TotalsTendToTheZeroFrequencySampleAtLowFrequency) {
  // One non-zero frequency, dOM = 2*pi/T: as dOM -> 0 the total spectrum of sample 2, at
  // (dOM, omi), approaches sample 1, the response at (0, omi) with the dynamic layer matrices
  // (the dynamic integrand minus its static limit keeps the size of omi^2 there, so a grid
  // that shrank with dOM would leave sample 2 at the elastostatic spectrum instead).
  double prev = 1e300;
  for (double t : {40.0, 160.0, 640.0}) {
    SCOPED_TRACE(t);
    Scene s = identical_stack();
    s.nt = 64;
    s.dt = t / 64;
    s.tmin = t / 1.5;
    s.omi = 0.05;
    Job r;
    run(r, s, true, 0);
    ASSERT_EQ(r.m->freqf.NOM, 1);
    double d = 0, a = 0;
    for (int iob = 1; iob <= r.m->obs.NOB; ++iob)
      for (const Mat1<cplx>* g : {&r.rt->gx, &r.rt->gy, &r.rt->gz}) {
        d = std::max(d, std::abs((*g)(2, iob) - (*g)(1, iob)));
        a = std::max(a, std::abs((*g)(1, iob)));
      }
    EXPECT_LT(d / a, 0.5 * prev);
    prev = d / a;
  }
  EXPECT_LT(prev, 1e-2);
}

TEST(LayeredRuns, LowestFrequencyHoldsTheStaticLimitsRemainder) {
  // A 64 s record at omi 0.1, surface receivers, the fault from 1790 m to 3000 m deep: at the
  // lowest frequency dOM/cfin is 3e-4 /m, where the static limit exp(-k*dz) of the nearest
  // source has barely decayed, and the dynamic integrand minus that limit keeps the size of
  // omi^2 there; its remainder must still be integrated (a grid ending at dOM/cfin is 5e-3 off).
  // Against a grid reaching 400*dOM/crmin with 2000 intervals in its second range (converged
  // to 1e-10).
  Scene s = half_space();
  s.points = {{1500, 500, 0}, {-800, 900, 0}};
  s.zorg = 3000;
  s.dt = 1.0;
  s.nt = 64;
  s.tmin = 16;
  s.omi = 0.1;
  s.cfac = 10;
  Scene f = s;
  f.cfac = 400;
  f.n2 = 2000;
  Job a, b;
  run(a, s, true, 0);
  run(b, f, true, 0);
  double d = 0, top = 0;
  for (int iob = 1; iob <= a.m->obs.NOB; ++iob)
    for (const auto g : {&ResultTables::gx, &ResultTables::gy, &ResultTables::gz}) {
      top = std::max(top, std::abs(((*a.rt).*g)(1, iob)));
      d = std::max(d, std::abs(((*a.rt).*g)(2, iob) - ((*b.rt).*g)(2, iob)));
    }
  EXPECT_LT(d / top, 1e-5);
}

TEST(LayeredRuns, RegularAndFullIntegrandAgreeForADeepFault) {
  Scene s = identical_stack();
  s.zorg = 6000;  // the fault spans about 4800 m to 6000 m depth
  s.points = {{1500, 500, 0}, {-2500, 1800, 0}};
  s.cfac = 8.0;
  // The static driver spreads its response with the slip-function spectrum at the real
  // frequency and the complex rigidity of the static limit, the dynamic driver with the
  // spectrum at om = (omega, omi) and the real rigidity: the two totals differ by about
  // omi*(rise time) and 1/Q besides the integration error, so both are made small here.
  for (auto& y : s.layers) y.qp = y.qs = 1e5;
  s.omi = 0.01;
  Job a, b;
  run(a, s, true, 0);
  run(b, s, false, 1);
  const int nf = a.m->freqf.NOM + 1, nob = a.m->obs.NOB;
  // Sample 1 is the static copy, zero without the static terms: compare the others.
  for (int iob = 1; iob <= nob; ++iob) {
    b.rt->gx(1, iob) = a.rt->gx(1, iob);
    b.rt->gy(1, iob) = a.rt->gy(1, iob);
    b.rt->gz(1, iob) = a.rt->gz(1, iob);
  }
  EXPECT_LT(reldiff(a.rt->gx, b.rt->gx, nf, nob), 1e-3);
  EXPECT_LT(reldiff(a.rt->gy, b.rt->gy, nf, nob), 1e-3);
  EXPECT_LT(reldiff(a.rt->gz, b.rt->gz, nf, nob), 1e-3);
}

TEST(LayeredRuns, CoarseSettingsHoldTheToleranceAtRegionalDistance) {
  // A point thrust 20 km deep under a five-layer crust with 29 Rayleigh and 28 Love modes near
  // 2.2 Hz, a receiver 150 km away, 0 to 2.5 Hz, at a tolerance of 1e-3: the panels of N1 = 100
  // (laid at N1 alone, a panel of the first range turns the Bessel phase by 20 radians at
  // 2.5 Hz, and the control let misses of 2e-2 of the trace's peak pass near 2.2 Hz), and the
  // uniform grid. Against the panels at N1 = 600 and a tolerance of 1e-5 (within 3e-7 of one at
  // N1 = 1000 and 1e-6 that had room for every added point).
  Scene s;
  s.layers = {{2.2, 2595, 1500, 100, 50, 1000},
              {2.6, 5190, 3000, 400, 200, 4000},
              {2.7, 6055, 3500, 800, 400, 15000},
              {2.9, 6574, 3800, 1000, 500, 15000},
              {3.3, 7785, 4500, 2000, 1000, 0}};
  s.nstr = s.ndip = s.ngauss = 1;
  s.slen = s.dwid = 1;
  s.strike_deg = 0;
  s.dip_deg = 45;
  s.rake_deg = 90;
  s.zorg = 20000;
  s.isvf = 0;
  s.rt1 = s.rt2 = 5e-5;
  s.dt = 0.2;
  s.nt = 128;
  s.tmin = 0.4;
  s.omi = 0.0307;
  s.cfac = 10;
  s.points = {{140954, 51303, 0}};
  const auto spectra = [&](int n1, double tol, bool uniform, Job& r) {
    Scene t = s;
    t.n1 = n1;
    build(r, t);
    r.m->intg.tol = tol;
    r.m->intg.uniform = uniform;
    testing::mode_poles(r);
    testing::run_terms(r, false, 0);
  };
  Job fine;
  spectra(600, 1e-5, false, fine);
  const int nf = fine.m->freqf.NOM + 1;
  for (const bool uniform : {false, true}) {
    SCOPED_TRACE(uniform ? "uniform grid" : "panels");
    Job coarse;
    spectra(100, 1e-3, uniform, coarse);
    for (const auto g : {&ResultTables::gx, &ResultTables::gy, &ResultTables::gz})
      EXPECT_LT(reldiff((*fine.rt).*g, (*coarse.rt).*g, nf, 1), 1e-3);
  }
}

}  // namespace
}  // namespace rudav
