// Receivers on and next to the vertical through a Gauss point: the static and the total spectra
// reach their limit there continuously, and a source symmetric about that vertical keeps the
// symmetry of its field, although the horizontal distance is then a rounding error, not 0.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "dynamics/scenario.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::epicentre;
using testing::half_space;
using testing::Job;
using testing::Scene;

// One point source (a sub-fault of 200 m with one Gauss point) 3.9 km deep, of the given
// mechanism, in the half-space of the other dynamic tests.
Scene point_source(double strike, double dip, double rake) {
  Scene s = half_space();
  s.nstr = s.ndip = s.ngauss = 1;
  s.slen = s.dwid = 200;
  s.strike_deg = strike;
  s.dip_deg = dip;
  s.rake_deg = rake;
  s.zorg = 4000;
  return s;
}

// The static (statics = true) or total spectra of every receiver: [point][frequency][x, y, z].
using Spectra = std::vector<std::vector<std::array<cplx, 3>>>;

// Runs the static terms (point sources) and the regular dynamic terms for surface receivers
// at the horizontal positions p.
void run(const Scene& s, const std::vector<std::array<double, 2>>& p, Spectra& st, Spectra& tot) {
  Job r;
  Scene t = s;
  t.points.clear();
  for (const auto& q : p) t.points.push_back({q[0], q[1], 0});
  build(r, t);
  r.m->intg.tol = 1e-7;  // the traces are compared to 1e-6: the integrals must be finer still
  testing::run_stages(r, true, 0);
  const ResultTables& g = *r.rt;
  st.assign(p.size(), {});
  tot.assign(p.size(), {});
  for (int iob = 1; iob <= static_cast<int>(p.size()); ++iob)
    for (int io = 1; io <= r.m->freqf.NOM + 1; ++io) {
      const auto i = static_cast<std::size_t>(iob - 1);
      st[i].push_back({g.gxs(io, iob), g.gys(io, iob), g.gzs(io, iob)});
      tot[i].push_back({g.gx(io, iob), g.gy(io, iob), g.gz(io, iob)});
    }
}

// The largest modulus over the frequencies and components of point i.
double peak(const Spectra& u, std::size_t i) {
  double m = 0;
  for (const auto& f : u[i])
    for (const cplx& c : f) m = std::max(m, std::abs(c));
  return m;
}

// The largest modulus of u[i] - a*u[j] over the frequencies and components.
double gap(const Spectra& u, std::size_t i, std::size_t j, double a = 1.0) {
  double m = 0;
  for (std::size_t f = 0; f < u[i].size(); ++f)
    for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(u[i][f][c] - a * u[j][f][c]));
  return m;
}

TEST(NearVertical, SpectraTendContinuouslyToTheirValueOnTheVertical) {
  // An oblique thrust; receivers 1 mm, 1 um, 1 nm and 1 pm off the Gauss point's vertical on
  // an oblique azimuth, and exactly on it. Straight above the source the field changes by
  // 1e-7 (static) to 5e-7 (total) of its peak per millimetre, so that every value must agree
  // with the one on the vertical to 1e-6, in the static terms and in the totals alike. (On the
  // vertical Qz(2) carries J1(0) = 0: the static integration stops on Wz(2) there, 3e-7 of the
  // peak from where it stops on Qz(2); the dynamic one needs a run of negligible panels in all
  // fifteen integrals beside the vertical as on it.)
  const Scene s = point_source(20, 60, 70);
  Job probe;
  build(probe, s);
  const auto e = epicentre(*probe.m);
  const double az = 0.3;
  const std::vector<double> off = {1e-3, 1e-6, 1e-9, 1e-12, 0};
  std::vector<std::array<double, 2>> p;
  for (double d : off) p.push_back({e[0] + d * std::cos(az), e[1] + d * std::sin(az)});
  Spectra st, tot;
  run(s, p, st, tot);
  const std::size_t on = off.size() - 1;
  for (std::size_t i = 0; i < on; ++i) {
    SCOPED_TRACE(::testing::Message() << off[i] << " m off the vertical");
    EXPECT_LT(gap(st, i, on), 1e-6 * peak(st, on));
    EXPECT_LT(gap(tot, i, on), 1e-6 * peak(tot, on));
  }
}

TEST(NearVertical, AVerticalStrikeSlipSourceHasNoMotionStraightAboveIt) {
  // A vertical strike-slip point source along x: straight above it every component vanishes
  // by symmetry, and across the fault trace the motion grows linearly with the distance y
  // (its next term, of third order, is below 1e-10 of it at 1 mm). Receivers on the trace
  // above the Gauss point as a user writes it (y = 0, 6e-15 m from the point, whose y is the
  // rounding of cos(90 degrees)), exactly at its coordinates, at y = 1 nm, 1 um and 1 mm, and
  // one 1.2 km away for the size of the field.
  const Scene s = point_source(0, 90, 0);
  Job probe;
  build(probe, s);
  const auto e = epicentre(*probe.m);
  ASSERT_NE(e[1], 0.0);
  const std::vector<std::array<double, 2>> p = {{e[0], 0},    {e[0], e[1]}, {e[0], 1e-9},
                                                {e[0], 1e-6}, {e[0], 1e-3}, {e[0] + 1000, 700}};
  Spectra st, tot;
  run(s, p, st, tot);
  for (const Spectra* u : {&st, &tot}) {
    SCOPED_TRACE(u == &st ? "static" : "total");
    const double big = peak(*u, 5);
    ASSERT_GT(big, 0.0);
    EXPECT_LT(peak(*u, 0), 1e-12 * big);
    EXPECT_LT(peak(*u, 1), 1e-12 * big);
    EXPECT_GT(peak(*u, 4), 1e-8 * big);  // 1 mm off the trace the motion is there
    for (std::size_t i : {2, 3}) {
      const double y = p[i][1];
      SCOPED_TRACE(::testing::Message() << "y = " << y);
      EXPECT_LT(gap(*u, i, 4, y / 1e-3), 1e-12 * big);
    }
  }
}

}  // namespace
}  // namespace rudav
