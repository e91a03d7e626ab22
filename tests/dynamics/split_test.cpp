// The split of the spectra into static and dynamic terms: the regular integrand (dynamic minus
// its static limit) plus the static terms must give the dynamic integrand alone for a deep
// source, at any damping and attenuation, when both terms share one source spectrum and one
// rigidity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "dynamics/scenario.hpp"
#include "source/tabulate.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::Job;
using testing::Lay;
using testing::Scene;

// A thrust 5 km deep under three surface receivers, 1 s triangles, strong damping and a low
// S-wave Q, so that the source spectrum at real against complex frequencies (1 - S(i*omi) is
// 13 %) and the complex against the real rigidity differ well above the tolerance.
Scene deep_thrust() {
  Scene s;
  s.layers = {Lay{2.7, 6000.0, 3464.0, 1e4, 50.0, 0.0}};
  s.dt = 0.1;
  s.nt = 32;
  s.tmin = 0.4;  // 8 frequencies of 0.3125 Hz
  s.omi = 0.3;
  s.strike_deg = 30;
  s.dip_deg = 60;
  s.rake_deg = 90;
  s.slen = s.dwid = 1000;
  s.nstr = s.ndip = 1;
  s.zorg = 5400;
  s.rt1 = s.rt2 = 0.5;
  s.n1 = 400;
  s.n2 = 200;
  s.cfac = 10;
  s.points = {{0, 0, 0}, {3000, 1000, 0}, {-2000, 4000, 0}};
  return s;
}

// The largest difference of the totals of a and b above zero frequency, relative to the
// largest total of b.
double split_error(const Job& a, const Job& b) {
  const Mat1<cplx>* ta[3] = {&a.rt->gx, &a.rt->gy, &a.rt->gz};
  const Mat1<cplx>* tb[3] = {&b.rt->gx, &b.rt->gy, &b.rt->gz};
  double dmax = 0, peak = 0;
  for (int c = 0; c < 3; ++c)
    for (int iob = 1; iob <= a.m->obs.NOB; ++iob)
      for (int io = 2; io <= a.m->freqf.NOM + 1; ++io) {
        peak = std::max(peak, std::abs((*tb[c])(io, iob)));
        dmax = std::max(dmax, std::abs((*ta[c])(io, iob) - (*tb[c])(io, iob)));
      }
  return dmax / peak;
}

// Builds the model of a deep-thrust run with slip velocity type isvf (4: the smoothed ramp,
// tabulated into the scratch folder dir).
void deep_run(Job& r, int isvf, bool legacy, const std::filesystem::path& dir) {
  Scene s = deep_thrust();
  s.isvf = isvf;
  build(r, s);
  r.m->legacy_spectra = legacy;
  if (isvf == 4) {
    r.m->finerdt.fdt = 0.0125;
    ramp(*r.m, r.log, TabOut{dir.string()});
  }
}

TEST(Split, StaticTermsPlusRegularIntegrandEqualTheDynamicIntegrand) {
  // Within 0.1 % of the peak for a closed-form and a tabulated slip velocity; the replaced
  // program's source spectra miss by several percent (9.6 % and 1.2 %).
  const std::filesystem::path dir = testing::scratch("split");
  for (const int isvf : {1, 4})
    for (const bool legacy : {false, true}) {
      Job split, whole;
      deep_run(split, isvf, legacy, dir);
      deep_run(whole, isvf, legacy, dir);
      testing::run_stages(split, true, 0);
      testing::run_stages(whole, false, 1);
      const double err = split_error(split, whole);
      if (legacy)
        EXPECT_GT(err, 0.01) << "type " << isvf;
      else
        EXPECT_LT(err, 1e-3) << "type " << isvf;
    }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rudav
