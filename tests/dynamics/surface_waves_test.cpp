// The total spectra of a shallow point source in one layer over a half-space, far from the
// source, against the fundamental Love and Rayleigh modes of the same medium found by the root
// finder of rudav-modes. Below the cut-off of the first overtone and many wavelengths away the
// surface motion is carried by the fundamental mode, a cylindrical wave H_n(k*r): between
// receivers on one azimuth its phase grows like k*r (plus the slowly fading phase of H_n) and
// its amplitude falls like r^(-1/2)*exp(-Im(k)*r), where Im(k) = omi/U at the complex frequency
// (U the group velocity; Re(k) differs from the real-frequency root only by O(omi^2)). Body
// waves (1/r and faster) and leaking modes (damped with distance) interfere less and less.
// The tolerances follow from the interference the fits see: a second wave of relative size b
// makes the phase at each receiver wiggle by up to b, and a least-squares slope over five
// receivers L apart picks up about 1.5*b/L of it; with b <= 5 per cent and k*L >= 22 rad that is
// 0.35 per cent of k, and 0.15 in the exponent of r over log(r) ranges of 0.5 and more.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "dynamics/scenario.hpp"
#include "modes.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::epicentre;
using testing::Job;
using testing::Lay;
using testing::Scene;

constexpr double kDeg = M_PI / 180;

// 2 km of Vs 2000 m/s over a half-space of Vs 3500 m/s, Poisson solids, Q so large that the
// attenuation adds below 1e-3 of omi/U to Im(k).
constexpr Lay kLayer{2.4, 3464.0, 2000.0, 1e5, 1e5, 2000.0};
constexpr Lay kBelow{2.8, 6062.0, 3500.0, 1e5, 1e5, 0.0};

// Distances of the receivers from the epicentre on each azimuth (m).
const std::vector<double> kRadii{30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000};

// A vertical strike-slip point source along x at 250 m depth, frequencies every 0.05 Hz up to
// 0.5 Hz; receivers on the surface along the strike (Love, transverse = y) and at 45 degrees
// (Rayleigh, vertical). At 1 km depth the fundamental Rayleigh mode would hardly be excited
// near 0.3-0.4 Hz (its horizontal motion, which a strike-slip source excites, changes sign near
// that depth). The grid resolves the poles, of width omi/U ~ 1e-5 rad/m, with a few intervals
// (N1 = 600: intervals of 3e-6 rad/m at 0.4 Hz).
Scene layered_source() {
  Scene s;
  s.layers = {kLayer, kBelow};
  s.dt = 0.5;
  s.nt = 40;
  s.tmin = 2.0;
  s.omi = 0.02;
  s.strike_deg = 0;
  s.dip_deg = 90;
  s.rake_deg = 0;
  s.slen = s.dwid = 200;
  s.nstr = s.ndip = 1;
  s.ngauss = 1;
  s.zorg = 250 + s.dwid / 2;
  s.isvf = 0;
  s.rt1 = s.rt2 = 0.05;
  s.n1 = 600;
  s.n2 = 200;
  s.cfac = 8.0;
  s.points.assign(2 * kRadii.size(), {0, 0, 0});
  return s;
}

// Builds the model, puts the receivers at kRadii on the azimuths 0 and 45 degrees, and runs
// the static terms (point sources) and the dynamic terms with the regular integrand.
void run(Job& r, const Scene& s) {
  build(r, s);
  const auto e = epicentre(*r.m);
  const std::size_t n = kRadii.size();
  for (std::size_t a = 0; a < 2; ++a)
    for (std::size_t i = 0; i < n; ++i) {
      const int iob = static_cast<int>(a * n + i + 1);
      const double az = 45.0 * static_cast<double>(a) * kDeg;
      r.m->obs.xob(iob) = e[0] + kRadii[i] * std::cos(az);
      r.m->obs.yob(iob) = e[1] + kRadii[i] * std::sin(az);
      r.m->obs.zob(iob) = 0;
    }
  testing::mode_poles(r);
  testing::run_terms(r, true, 0);
}

// The roots of one wave type at the real angular frequency om, ascending.
modes::ModeRoots roots(const Strc& s, modes::Wave w, double om) {
  modes::ModeRoots r;
  modes::rtmode(s, modes::mdbnds(s), w, om, modes::ScanOpts{}, r);
  return r;
}

// The fundamental mode at om: wavenumber and group velocity (central difference of k(om)).
struct Mode {
  double k, u;
  int count;  // number of modes at om
};
Mode fundamental(const Strc& s, modes::Wave w, double om) {
  const double d = 1e-4 * om;
  auto k = [&](double o) { return o / roots(s, w, o).c(1); };
  return {k(om), 2 * d / (k(om + d) - k(om - d)), roots(s, w, om).n};
}

// The cylindrical wave H_n^(1)(x), or its x-derivative when deriv.
cplx hankel(int n, bool deriv, double x) {
  const double dn = n;
  if (!deriv) return {std::cyl_bessel_j(dn, x), std::cyl_neumann(dn, x)};
  return {std::cyl_bessel_j(dn - 1, x) - dn / x * std::cyl_bessel_j(dn, x),
          std::cyl_neumann(dn - 1, x) - dn / x * std::cyl_neumann(dn, x)};
}

// Least-squares slope of y against x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// Phases of g along r, unwrapped against the expected growth k*r of the mode.
std::vector<double> unwrap(const std::vector<cplx>& g, const std::vector<double>& r, double k) {
  std::vector<double> ph(g.size());
  for (std::size_t i = 0; i < g.size(); ++i) {
    const double pred = std::arg(g[0]) + k * (r[i] - r[0]);
    ph[i] = pred + std::remainder(std::arg(g[i]) - pred, 2 * M_PI);
  }
  return ph;
}

// A measured phase velocity and amplitude exponent p (|G| ~ r^p once exp(-Im(k) r) is removed).
struct Fit {
  double c, p;
};

// The phase velocity omega*(r2 - r1)/(phase difference), as the least-squares phase slope.
double plane(const std::vector<cplx>& g, const std::vector<double>& r, const Mode& md,
             double omega) {
  return omega / slope(r, unwrap(g, r, md.k));
}

// One cylindrical wave: h = g/H(k0 r) is A*exp(i (k - k0) r - Im(k) r) r^(p + 1/2); the
// phase slope gives k, the slope of log|h| + Im(k) r against log r gives p.
Fit onewave(const std::vector<cplx>& h, const std::vector<double>& r, const Mode& md, double omega,
            double omi) {
  const std::vector<double> ph = unwrap(h, r, 0);
  std::vector<double> lr, la;
  for (std::size_t i = 0; i < h.size(); ++i) {
    lr.push_back(std::log(r[i]));
    la.push_back(std::log(std::abs(h[i])) + omi / md.u * r[i]);
  }
  return {omega / (md.k + slope(r, ph)), slope(lr, la) - 0.5};
}

// Two waves on equally spaced receivers, h_j = A z1^j + B z2^j (Prony): the linear prediction
// h_(j+2) = a1 h_(j+1) + a0 h_j by least squares, z1 and z2 the roots of z^2 - a1 z - a0; z1
// is the mode (the root of smaller phase, h being divided by the mode's cylindrical wave), its
// phase gives k and its modulus Im(k), whose excess over omi/U is read as a power of r at the
// receivers' mean distance.
Fit twowave(const std::vector<cplx>& h, const std::vector<double>& r, const Mode& md, double omega,
            double omi) {
  cplx m11 = 0, m12 = 0, m22 = 0, v1 = 0, v2 = 0;
  for (std::size_t j = 0; j + 2 < h.size(); ++j) {
    m11 += std::norm(h[j + 1]);
    m12 += std::conj(h[j + 1]) * h[j];
    m22 += std::norm(h[j]);
    v1 += std::conj(h[j + 1]) * h[j + 2];
    v2 += std::conj(h[j]) * h[j + 2];
  }
  const cplx det = m11 * m22 - m12 * std::conj(m12);
  const cplx a1 = (v1 * m22 - m12 * v2) / det, a0 = (m11 * v2 - std::conj(m12) * v1) / det;
  const cplx d = std::sqrt(a1 * a1 + 4.0 * a0);
  const cplx za = (a1 + d) / 2.0, zb = (a1 - d) / 2.0;
  const cplx z1 = std::abs(std::arg(za)) <= std::abs(std::arg(zb)) ? za : zb;
  const double dr = r[1] - r[0], rm = (r.front() + r.back()) / 2;
  const double imk = -std::log(std::abs(z1)) / dr;
  return {omega / (md.k + std::arg(z1) / dr), -0.5 - (imk - omi / md.u) * rm};
}

// The receivers i0 .. i0+4 of one azimuth (observation points from iob0) at frequency io, as
// the component comp (0 x, 1 y, 2 z) divided by the mode's cylindrical wave.
struct Window {
  std::vector<double> r;
  std::vector<cplx> g, h;
};
Window window(const ResultTables& rt, int io, int iob0, std::size_t i0, int comp, const Mode& md,
              int n, bool deriv) {
  Window w;
  for (std::size_t i = i0; i < i0 + 5; ++i) {
    const int iob = iob0 + static_cast<int>(i);
    const Mat1<cplx>& t = comp == 0 ? rt.gx : comp == 1 ? rt.gy : rt.gz;
    w.r.push_back(kRadii[i]);
    w.g.push_back(t(io, iob));
    w.h.push_back(t(io, iob) / hankel(n, deriv, md.k * kRadii[i]));
  }
  return w;
}

// One wave type: its root search, the first observation point of its azimuth, the component
// that carries it, its cylindrical wave (order 2 for a strike-slip source; the transverse motion
// of SH is the radial derivative of H_2), and whether the receivers see a second wave of
// comparable size, so that the mode is measured by the two-wave fit.
struct WaveCase {
  const char* name;
  modes::Wave wave;
  int iob0, comp;
  bool deriv, second;
};

// Relative difference of a measured phase velocity c from the mode's omega/k, in per cent.
double cerr(double c, const Mode& md, double omega) {
  return 100 * (c * md.k / omega - 1);
}

TEST(SurfaceWaves, FarFieldOfALayerOverAHalfSpaceTravelsWithTheFundamentalModes) {
  Job r;
  run(r, layered_source());
  const Model& m = *r.m;
  const double omi = m.freqf.omi;
  const int n = static_cast<int>(kRadii.size());
  const std::size_t far = kRadii.size() - 5;
  // Along the strike the Love wave is largest and the P-SV motion nodal (no x, no z); at 45
  // degrees the Rayleigh wave is largest and the transverse motion nodal, for SH and P-SV alike.
  for (int io = 2; io <= m.freqf.NOM + 1; ++io)
    for (int i = 1; i <= n; ++i) {
      const ResultTables& t = *r.rt;
      EXPECT_LT(std::abs(t.gx(io, i)), 1e-9 * std::abs(t.gy(io, i)));
      EXPECT_LT(std::abs(t.gz(io, i)), 1e-9 * std::abs(t.gy(io, i)));
      EXPECT_LT(std::abs(t.gy(io, n + i) - t.gx(io, n + i)), 1e-9 * std::abs(t.gz(io, n + i)));
    }
  // Love on the strike: a few per cent of other waves. Rayleigh at 45 degrees: the first
  // Rayleigh overtone (cut-off near 0.41 Hz) continues below its cut-off as a slowly leaking
  // mode with phase velocities between the half-space S and P velocities, 25 to 50 per cent of
  // the fundamental's amplitude on the vertical from 30 to 100 km; one wave fitted to that gives
  // phase velocities off by up to 2 per cent, two waves resolve it.
  const WaveCase waves[] = {{"Love", modes::Wave::love, 1, 1, true, false},
                            {"Rayleigh", modes::Wave::rayleigh, n + 1, 2, false, true}};
  for (const WaveCase& w : waves) {
    SCOPED_TRACE(w.name);
    double ms[2] = {0, 0};  // mean square error of the distance check, near and far receivers
    int nf = 0;
    for (int io = 2; io <= m.freqf.NOM + 1; ++io) {
      const double omega = (io - 1) * m.freqf.dOM;
      const Mode md = fundamental(m.strc, w.wave, omega);
      // Only the fundamental mode, and at least 2.4 wavelengths to the nearest receiver.
      if (md.count != 1 || md.k * kRadii[0] < 15) continue;
      ++nf;
      for (std::size_t i0 : {std::size_t{0}, far}) {
        SCOPED_TRACE(::testing::Message()
                     << "f " << omega / (2 * M_PI) << " Hz, from " << kRadii[i0] << " m");
        const Window win = window(*r.rt, io, w.iob0, i0, w.comp, md, 2, w.deriv);
        const Fit f = w.second ? twowave(win.h, win.r, md, omega, omi)
                               : onewave(win.h, win.r, md, omega, omi);
        EXPECT_LT(std::abs(cerr(f.c, md, omega)), 0.35);
        EXPECT_LT(std::abs(f.p + 0.5), 0.15);
        // The plain phase slope also carries the phase (4n^2 + 3)/(8kr) of the cylindrical
        // wave, up to 0.4 per cent at the nearest receivers, far less at the farther ones.
        const double e =
            w.second ? cerr(f.c, md, omega) : cerr(plane(win.g, win.r, md, omega), md, omega);
        if (!w.second) {
          EXPECT_LT(std::abs(e), 0.75);
        }
        ms[i0 == 0 ? 0 : 1] += e * e;
      }
    }
    ASSERT_GE(nf, 4);
    // The interference, and the 1/(kr) phase of the plain slope, fade with distance.
    EXPECT_LT(ms[1], 0.5 * ms[0]);
  }
}

}  // namespace
}  // namespace rudav
