// Physics checks of the static and dynamic terms together on small complete runs: a stack of
// identical layers against the homogeneous half-space, the low-frequency limit, and the
// regular integrand against the full dynamic integrand for a deep fault.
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

TEST(LayeredRuns, TotalsTendToTheFirstSampleAtLowFrequency) {
  // One non-zero frequency, dOM = 2*pi/T: as dOM -> 0 the total spectrum of sample 2 approaches
  // the first sample, the response at the frequency i*omi (not the elastostatic one, from which
  // it differs by the inertia at i*omi once the integrals are followed to their end).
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
        const int c = g == &r.rt->gx ? 1 : g == &r.rt->gy ? 2 : 3;
        d = std::max(d, std::abs((*g)(2, iob) - r.rt->gt0(c, iob)));
        a = std::max(a, std::abs(r.rt->gt0(c, iob)));
      }
    EXPECT_LT(d / a, 0.5 * prev);
    prev = d / a;
  }
  EXPECT_LT(prev, 1e-2);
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

}  // namespace
}  // namespace rudav
