// Moment tensors and closed-form source spectra of the time windows.
#include "source/spectra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace rudav {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// A model with one sub-fault and one window of half rise-times r1, r2 and the given type.
std::unique_ptr<Model> window_model(int type, double r1, double r2) {
  auto m = std::make_unique<Model>();
  m->iflt.ISVFunc = type;
  m->iflt.ntw = 1;
  m->iflt.NF = 1;
  m->flt.size_for(1, 1);
  m->flt.RT(1, 1) = r1;
  m->flt.RT(2, 1) = r2;
  m->flt.FD(1, 1) = 2.0;
  m->flt.slen = 300;
  m->flt.dwid = 200;
  m->freqf.nom1 = 1;
  m->freqf.NOM = 64;
  m->freqf.dOM = 0.05;
  return m;
}

TEST(Mtens, VerticalStrikeSlipAlongXHasOnlyTheHorizontalShear) {
  Flt flt;
  flt.size_for(3, 2);
  flt.strike = 0;
  flt.dip = 90 * kDeg;
  flt.rak(1, 1) = 0;
  Ten3 en;
  mtens(flt, 1, 1, en);
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      const bool shear = (a == 1 && b == 2) || (a == 2 && b == 1);
      EXPECT_NEAR(en(a, b), shear ? 1.0 : 0.0, 1e-15) << a << "," << b;
    }
}

TEST(Mtens, IsSymmetricTracelessWithUnitNormAndAgreesWithTheDoubleCouple) {
  // Any strike, dip, rake: e and n are orthogonal unit vectors, so the tensor is traceless,
  // and its eigenvalues are +1, 0, -1 (sum of squares of the elements is 2).
  const double cases[][3] = {{30, 45, 90}, {120, 60, -45}, {250, 15, 170}, {0, 90, 0}};
  for (const auto& c : cases) {
    Flt flt;
    flt.size_for(3, 2);
    flt.strike = c[0] * kDeg;
    flt.dip = c[1] * kDeg;
    flt.rak(3, 2) = c[2] * kDeg;
    Ten3 en;
    mtens(flt, 3, 2, en);
    double tr = 0, sq = 0;
    for (int a = 1; a <= 3; ++a) {
      tr += en(a, a);
      for (int b = 1; b <= 3; ++b) {
        EXPECT_DOUBLE_EQ(en(a, b), en(b, a));
        sq += en(a, b) * en(a, b);
      }
    }
    EXPECT_NEAR(tr, 0.0, 1e-15);
    EXPECT_NEAR(sq, 2.0, 1e-14);
  }
  // A 45-degree thrust striking along x: n = (0, s, -s), e = (0, -s, -s) with s = 1/sqrt(2),
  // so the tensor is diag(0, -1, 1).
  Flt flt;
  flt.size_for(3, 2);
  flt.strike = 0;
  flt.dip = 45 * kDeg;
  flt.rak(1, 1) = 90 * kDeg;
  Ten3 en;
  mtens(flt, 1, 1, en);
  EXPECT_NEAR(en(2, 2), -1.0, 1e-15);
  EXPECT_NEAR(en(3, 3), 1.0, 1e-15);
  EXPECT_NEAR(en(2, 3), 0.0, 1e-15);
}

TEST(Svfs, ZeroFrequencyHasNoSpecialValueOutsideTheReplacedDefinition) {
  // At w = 0 the closed forms give the unit area; at w = i*0.3 the damped area, below 1; the
  // tabulated types read their table. The replaced definition gave 1 whenever Re(w) = 0.
  for (int type = 0; type <= 7; ++type) {
    auto m = window_model(type, 0.7, 0.4);
    m->slipvel.svf(1) = {0.3, 0.2};
    const bool tabulated = type > 3;
    EXPECT_NEAR(std::abs(svfs(*m, 1, 1, 0.0) - (tabulated ? m->slipvel.svf(1) : 1.0)), 0, 1e-15)
        << "type " << type;
    const cplx damped = svfs(*m, 1, 1, cplx(0.0, 0.3));
    if (tabulated)
      EXPECT_EQ(damped, m->slipvel.svf(1)) << "type " << type;
    else
      EXPECT_LT(damped.real(), 0.99) << "type " << type;
    m->legacy_spectra = true;
    for (const cplx w : {cplx(0.0, 0.0), cplx(0.0, 0.3)}) {
      EXPECT_EQ(svfs(*m, 1, 1, w), cplx(1.0, 0.0)) << "type " << type;
      Ten3 en;
      cplx smo;
      mo(*m, 1, 1, 1, w, 3.0e10, en, smo);
      EXPECT_DOUBLE_EQ(smo.real(), 2.0 * 3.0e10 * 300 * 200);
      EXPECT_EQ(smo.imag(), 0.0);
    }
  }
}

TEST(Svfs, RectangleAndGaussianAreADelayOfHalfTheDurationAtSmallFrequency) {
  const double r1 = 0.6, r2 = 0.4, t = r1 + r2;
  for (const double wr : {1e-3, 1e-2}) {
    const cplx w(wr, 0.02);
    const cplx delay = std::exp(cplx(0, 1) * w * (t / 2));
    auto rect = window_model(0, r1, r2);
    // sin(u)/u = 1 - u^2/6 + ...: relative error of order (w T)^2/24.
    EXPECT_LT(std::abs(svfs(*rect, 1, 2, w) - delay), 0.05 * std::norm(w * t)) << wr;
    // The Gaussian's taper at the complex w; the replaced definition took it at Re(w).
    auto gauss = window_model(3, r1, r2);
    const double sig = t / 5;
    const cplx taper = std::exp(-sig * sig * w * w / 2.0) * delay;
    EXPECT_NEAR(std::abs(svfs(*gauss, 1, 2, w) - taper), 0.0, 1e-15) << wr;
    EXPECT_LT(std::abs(svfs(*gauss, 1, 2, w) - delay), sig * sig * std::norm(w)) << wr;
    gauss->legacy_spectra = true;
    const cplx real_taper = std::exp(-sig * sig * wr * wr / 2) * delay;
    EXPECT_NEAR(std::abs(svfs(*gauss, 1, 2, w) - real_taper), 0.0, 1e-15) << wr;
  }
}

TEST(Svfs, SymmetricTriangleIsTheSquaredRectangleOfHalfTheDuration) {
  const double r = 0.75;
  auto tri = window_model(1, r, r);
  auto rect = window_model(0, r / 2, r / 2);  // duration r, half of the triangle's 2r
  for (const double wr : {0.1, 1.0, 3.3, 7.9, 20.0}) {
    const cplx w(wr, 0.0);
    const double a = std::abs(svfs(*tri, 1, 2, w));
    const double b = std::norm(svfs(*rect, 1, 2, w));
    EXPECT_NEAR(a, b, 1e-13) << wr;
  }
}

// Direct numerical Fourier integral of a time function sampled on a fine grid (midpoint rule),
// at a complex frequency w: the transform of s(t)*exp(-Im(w)*t).
template <class F>
cplx direct_spectrum(F s, double t_end, cplx w, double t_start = 0) {
  const int n = 200000;
  const double h = (t_end - t_start) / n;
  cplx sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = t_start + (i + 0.5) * h;
    sum += s(t) * std::exp(cplx(0, 1) * w * t);
  }
  return sum * h;
}

TEST(Svfs, ClosedFormsAgreeWithTheFourierIntegralOfTheirTimeFunctions) {
  // Unit-area time functions of the types 0 to 3, windows with R1 = 0.3, R2 = 0.5 (T = 0.8),
  // at real frequencies and at complex ones (the damped functions' transforms).
  const double r1 = 0.3, r2 = 0.5, t = r1 + r2, sig = t / 5;
  auto rect = [&](double x) { return x < t ? 1 / t : 0.0; };
  auto tri = [&](double x) {
    const double peak = 2 / t;
    if (x < r1) return peak * x / r1;
    if (x < t) return peak * (t - x) / r2;
    return 0.0;
  };
  auto expo = [&](double x) { return x * std::exp(-x / t) / (t * t); };
  auto gauss = [&](double x) {
    const double z = (x - t / 2) / sig;
    return std::exp(-z * z / 2) / (sig * std::sqrt(2 * std::numbers::pi));
  };
  for (const cplx w : {cplx(0.5, 0.0), cplx(4.0, 0.0), cplx(12.0, 0.0), cplx(0.0, 0.3),
                       cplx(4.0, 0.3), cplx(12.0, 1.0)}) {
    EXPECT_NEAR(std::abs(svfs(*window_model(0, r1, r2), 1, 2, w) - direct_spectrum(rect, t, w)), 0,
                1e-5);
    EXPECT_NEAR(std::abs(svfs(*window_model(1, r1, r2), 1, 2, w) - direct_spectrum(tri, t, w)), 0,
                1e-6);
    EXPECT_NEAR(
        std::abs(svfs(*window_model(2, r1, r2), 1, 2, w) - direct_spectrum(expo, 60 * t, w)), 0,
        1e-6);
    // The closed form is the whole Gaussian, including its tail before t = 0 (T/2 is only
    // 2.5 standard deviations): integrate from 7.5 deviations before to 7.5 after the centre.
    EXPECT_NEAR(
        std::abs(svfs(*window_model(3, r1, r2), 1, 2, w) - direct_spectrum(gauss, 2 * t, w, -t)), 0,
        1e-6);
  }
}

TEST(Svfs, ZeroDurationWindowIsAnImpulse) {
  for (int type : {0, 1, 2, 3}) {
    auto m = window_model(type, 0.0, 0.0);
    EXPECT_NEAR(std::abs(svfs(*m, 1, 5, cplx(2.0, 0.1)) - 1.0), 0.0, 1e-15) << type;
  }
  // One-sided triangles (a sawtooth) stay finite.
  auto saw = window_model(1, 0.0, 0.5);
  EXPECT_TRUE(std::isfinite(std::abs(svfs(*saw, 1, 5, cplx(2.0, 0.1)))));
}

TEST(Mos, FillsEveryWindowAndFrequencyWithTheMomentSpectrumAndTheTabulatedTypesReadSvf) {
  auto m = window_model(5, 0.5, 0.5);
  m->iflt.ntw = 2;
  m->flt.size_for(1, 2);
  m->flt.RT(1, 2) = 0.2;
  m->flt.RT(2, 2) = 0.2;
  m->flt.FD(1, 2) = 0.5;
  m->flt.rak(1, 2) = 90 * kDeg;
  m->flt.dip = 60 * kDeg;
  for (int k = 1; k <= m->freqf.NOM + 1; ++k) m->slipvel.svf(k) = {1.0 / k, -0.5 / k};
  Ens ens;
  Mat1<cplx> smos(kMaxFreqs, kMaxWindows);
  mos(*m, 1, ens, smos);
  for (int itw = 1; itw <= 2; ++itw) {
    Ten3 en;
    mtens(m->flt, 1, itw, en);
    EXPECT_EQ(ens(itw).v, en.v);
    const double mom = m->flt.FD(1, itw) * 300 * 200;
    for (int io = 1; io <= m->freqf.NOM + 1; ++io)
      EXPECT_EQ(smos(io, itw), mom * m->slipvel.svf(io));
  }
  // mo at a complex frequency multiplies in the rigidity and reads the same table entry.
  Ten3 en;
  cplx smo;
  mo(*m, 1, 2, 7, cplx(6 * m->freqf.dOM, 0.01), 3e10, en, smo);
  EXPECT_EQ(smo, 0.5 * 3e10 * 300 * 200 * m->slipvel.svf(7));
  // A closed form is taken at the complex frequencies (io-1)*dOM + i*omi, and at the real ones
  // in the replaced definition (with S = 1 at zero frequency).
  m->iflt.ISVFunc = 1;
  m->freqf.omi = 0.2;
  mos(*m, 1, ens, smos);
  for (int io : {1, 2, 30})
    EXPECT_EQ(smos(io, 2), 0.5 * 300 * 200 * svfs(*m, 2, io, cplx((io - 1) * 0.05, 0.2))) << io;
  m->legacy_spectra = true;
  mos(*m, 1, ens, smos);
  EXPECT_EQ(smos(1, 2), cplx(0.5 * 300 * 200, 0.0));
  for (int io : {2, 30})
    EXPECT_EQ(smos(io, 2), 0.5 * 300 * 200 * svfs(*m, 2, io, cplx((io - 1) * 0.05, 0.0))) << io;
}

}  // namespace
}  // namespace rudav
