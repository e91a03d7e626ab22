// Known time functions come back from their spectra through the result file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "histories.hpp"
#include "time_synth.hpp"

namespace rudav::timeh {
namespace {

using test::Pulse;

// Three pulses of different centre, width and sign, one per component, per point.
Pulse pulse(int p, int c) {
  return Pulse{(c == 1 ? -1.0 : 1.0) * (0.5 + 0.3 * c) / p, 4.5 + 1.1 * c + 0.4 * p,
               0.45 + 0.1 * c};
}

double exact(const Pulse& g, Qty q, double t) {
  return q == Qty::disp ? g.disp(t) : q == Qty::vel ? g.vel(t) : g.acc(t);
}

// Largest deviation from the exact history, relative to the history's peak.
double deviation(Rebuilder& r, const Dxyz& d, Qty q, const Settings& s) {
  double worst = 0;
  std::vector<double> y;
  for (int p = 1; p <= d.NOB; ++p)
    for (int c = 0; c < 3; ++c) {
      r.trace(p, c, q, y);
      double peak = 0, err = 0;
      for (int j = 0; j < r.npts(); ++j) {
        const double t = j * r.dt() - s.shift;
        const double e = exact(pulse(p, c), q, t);
        peak = std::max(peak, std::fabs(e));
        err = std::max(err, std::fabs(y[j] - e));
      }
      worst = std::max(worst, err / peak);
    }
  return worst;
}

// The file written with 17 significant digits and read back.
Dxyz through_file(const Dxyz& d, int digits) {
  std::stringstream f;
  wrdxyz(f, d, digits);
  return rddxyz(f, "synthetic.dxyz");
}

struct Case {
  int NOM;     // 2*NOM samples: 128 (radix 2), 150 and 202 (Bluestein)
  double omi;  // damping, rad/s: omi*T from 1 to 3.8
  bool conj;   // file with conjugated spectra (isgn = 1)
};

TEST(TimeRoundTrip, VelocityDisplacementAccelerationToOneMillionth) {
  // dOM = 0.25 and omi print exactly in the header's F10.6 and F10.7 fields.
  for (const Case& k : {Case{64, 0.04, false}, Case{75, 0.15, false}, Case{101, 0.1, true}}) {
    const Dxyz d = through_file(test::synth(0.25, k.NOM, k.omi, 2, pulse, k.conj), 16);
    Settings s;
    s.isgn = k.conj ? 1 : 0;
    Rebuilder r(d, s);
    ASSERT_EQ(r.npts(), 2 * k.NOM);
    EXPECT_NEAR(r.dt() * r.npts(), 2 * std::numbers::pi / 0.25, 1e-12);
    for (Qty q : {Qty::vel, Qty::disp, Qty::acc})
      EXPECT_LT(deviation(r, d, q, s), 1e-6)
          << "NOM " << k.NOM << " omi " << k.omi << " quantity " << static_cast<int>(q);
  }
}

TEST(TimeRoundTrip, PairedTransformsGiveTheSingleTraces) {
  // The program rebuilds two traces per transform; each must equal its own transform, also
  // when the first samples are not real (complex moduli at zero frequency give them an
  // imaginary part of about 1/(2Q), which must not reach the other trace of the pair).
  Settings s;
  s.fcut = 1.0;
  s.shift = 2.0;
  for (const double im : {0.0, 0.01}) {
    Dxyz d = through_file(test::synth(0.25, 75, 0.1, 2, pulse), 16);
    for (int c = 0; c < 3; ++c) d.at(c, 1, 2) += cplx{0.0, im * std::abs(d.at(c, 1, 2))};
    Rebuilder r(d, s);
    std::vector<double> all[3][3], one;
    r.all(2, all);
    for (int q = 0; q < 3; ++q)
      for (int c = 0; c < 3; ++c) {
        r.trace(2, c, static_cast<Qty>(q), one);
        double peak = 0, err = 0;
        for (size_t j = 0; j < one.size(); ++j) {
          peak = std::max(peak, std::fabs(one[j]));
          err = std::max(err, std::fabs(all[q][c][j] - one[j]));
        }
        EXPECT_LT(err, 1e-12 * peak)
            << "imaginary part " << im << " quantity " << q << " component " << c;
      }
  }
}

TEST(TimeRoundTrip, UndampingAndOffsetCorrectionAreNeeded) {
  // Without exp(+omi*t) the histories are off by far more than the tolerance; and the
  // displacement's last sample would hold D/(1-q) without the wrap-around correction.
  const double omi = 0.15;
  const Dxyz d = through_file(test::synth(0.25, 75, omi, 1, pulse), 16);
  Rebuilder r(d, {});
  std::vector<double> v;
  r.trace(1, 0, Qty::vel, v);
  const Pulse g = pulse(1, 0);
  const int j = static_cast<int>(g.t0 / r.dt());
  EXPECT_GT(std::fabs(v[j] * std::exp(-omi * j * r.dt()) - g.vel(j * r.dt())), 0.3 * g.amp);
  r.trace(1, 0, Qty::disp, v);
  const double final = g.disp(1e9);
  EXPECT_NEAR(v.back(), final, 1e-6 * final);
  EXPECT_GT(r.wrap() * final / (1 - r.wrap()), 1e-3 * final);
}

TEST(TimeRoundTrip, FiveDigitFileStaysWithinItsRoundingBound) {
  // The program's own "(1X,6E12.5)" holds 5 significant digits: each value may be off by
  // 5e-5 of itself. The inverse transform then bounds the error at t by
  // exp(omi*t)*dOM/(2*pi)*sum over the full spectrum of |error|; the history must stay inside.
  const double dOM = 0.25, omi = 0.1;
  const int NOM = 75;
  const Dxyz exact_d = test::synth(dOM, NOM, omi, 1, pulse);
  const Dxyz d = through_file(exact_d, 5);
  Rebuilder r(d, {});
  std::vector<double> y;
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    for (int k = 1; k <= NOM + 1; ++k) {
      const cplx s = exact_d.at(c, k, 1);
      sum +=
          (k == 1 || k == NOM + 1 ? 1.0 : 2.0) * 5e-5 * (std::fabs(s.real()) + std::fabs(s.imag()));
    }
    r.trace(1, c, Qty::vel, y);
    double worst = 0, peak = 0;
    for (int j = 0; j < r.npts(); ++j) {
      const double bound = std::exp(omi * j * r.dt()) * dOM / (2 * std::numbers::pi) * sum + 1e-9;
      const double e = std::fabs(y[j] - pulse(1, c).vel(j * r.dt()));
      EXPECT_LE(e, bound) << "component " << c << " sample " << j;
      worst = std::max(worst, e);
      peak = std::max(peak, std::fabs(y[j]));
    }
    EXPECT_LT(worst / peak, 2e-4);  // about 1e-5 observed: the 5 digits, not the method
  }
}

TEST(TimeRoundTrip, ZeroPhaseLowPassEqualsTheRealFrequencyFilter) {
  // Reference: the same filter applied to the undamped pulse by a fine real-frequency
  // quadrature of (1/2pi) * integral V(w) |H(w)|^2 exp(-i*w*t) dw, independent of omi and of
  // the record. The tool applies the filter at the complex frequency to the damped spectra.
  // The filter is two-sided: its precursor, decaying as exp(-wc*sin(pi/(2n))*|t|), needs room
  // before the pulse, which the shift of 4 s gives.
  const double dOM = 0.25, omi = 0.05, fc = 0.8;
  for (int order : {2, 4}) {
    Settings s;
    s.fcut = fc;
    s.order = order;
    s.shift = 4.0;
    const Dxyz d = through_file(test::synth(dOM, 101, omi, 1, pulse), 16);
    Rebuilder r(d, s);
    std::vector<double> y;
    for (int c : {0, 2}) {
      r.trace(1, c, Qty::vel, y);
      const Pulse g = pulse(1, c);
      const double dw = dOM / 16, wc = 2 * std::numbers::pi * fc;
      double worst = 0, peak = 0;
      for (int j = 0; j < r.npts(); j += 3) {
        const double t = j * r.dt() - s.shift;
        double sum = 0;
        for (int k = 0; k * dw < 40.0; ++k) {
          const double w = k * dw;
          const double h = 1 / (1 + std::pow(w / wc, 2 * order));
          sum += (k == 0 ? 1.0 : 2.0) *
                 (g.spectrum(cplx{w, 0}) * h * std::exp(cplx{0, -w * t})).real();
        }
        const double ref = sum * dw / (2 * std::numbers::pi);
        worst = std::max(worst, std::fabs(y[j] - ref));
        peak = std::max(peak, std::fabs(ref));
      }
      EXPECT_LT(worst / peak, 1e-6) << "order " << order << " component " << c;
      // The filter did something far above the tolerance: the pulse lost part of its peak.
      EXPECT_LT(peak, 0.995 * std::fabs(g.amp));
    }
  }
}

TEST(TimeRoundTrip, ShiftMovesTheWindowNotTheSignal) {
  // With a shift of 1.3 s (not a whole number of samples) the window starts at -1.3 s and each
  // sample still holds the motion at its labelled time.
  Settings s;
  s.shift = 1.3;
  const Dxyz d = through_file(test::synth(0.25, 75, 0.1, 2, pulse), 16);
  Rebuilder r(d, s);
  EXPECT_DOUBLE_EQ(r.b(), -1.3);
  for (Qty q : {Qty::vel, Qty::disp}) EXPECT_LT(deviation(r, d, q, s), 1e-6);
}

TEST(TimeRoundTrip, SettledDisplacementIsTheFlatPartNotTheLastSample) {
  // A 2 s ramp to the offset D, then a smooth error growing like exp(omi*t) to 5 % of D at the
  // end of a 64 s record (as a spectral error does after undamping); and a trace that keeps
  // swinging by 20 % of its size, which never settles.
  const int n = 1024;
  const double dt = 64.0 / n, omi = 0.1;
  std::vector<double> disp[3], vel[3];
  const double D[3] = {0.02, -0.01, 0.005};
  for (int c = 0; c < 3; ++c) {
    disp[c].resize(n);
    vel[c].resize(n);
    for (int j = 0; j < n; ++j) {
      const double t = j * dt, ramp = std::clamp((t - 4.0) / 2.0, 0.0, 1.0);
      const double grow = 0.05 * D[0] * std::exp(omi * (t - 64.0));
      disp[c][j] = D[c] * ramp + grow;
      vel[c][j] = (t > 4 && t < 6 ? D[c] / 2.0 : 0.0) + omi * grow;
    }
  }
  const Settled s = settled(disp, vel);
  EXPECT_TRUE(s.found);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(s.u[static_cast<size_t>(c)], D[c], 1e-3 * D[0]) << c;
    EXPECT_GT(std::fabs(disp[c].back() - D[c]), 0.04 * D[0]);
  }
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < n; ++j) {
      const double t = j * dt;
      disp[c][j] = D[c] * (1 + 0.2 * std::sin(t));
      vel[c][j] = D[c] * 0.2 * std::cos(t);
    }
  const Settled w = settled(disp, vel);
  EXPECT_FALSE(w.found);
  EXPECT_EQ(w.u[0], disp[0].back());
}

TEST(TimeRoundTrip, BandLimitTaperLeavesNoTruncationRinging) {
  // A velocity pulse of 0.05 s whose spectrum is still 0.7 of its peak at the band's top
  // (16 rad/s), omi*T = 5: cut there, the band rings through the record and the undamping
  // grows the ringing to 62 % of the peak after 0.6 T; the taper (the default) leaves 1.8 %.
  // The taper itself: 1 to 0.8 of the band, 1/2 at 0.9, 0 at its end.
  EXPECT_EQ(taper(80, 100), 1.0);
  EXPECT_NEAR(taper(90, 100), 0.5, 1e-15);
  EXPECT_EQ(taper(100, 100), 0.0);
  const double dOM = 0.25, T = 2 * std::numbers::pi / dOM;
  const Dxyz d = through_file(test::synth(dOM, 64, 5.0 / T, 1,
                                          [](int, int) {
                                            return Pulse{1.0, 5.0, 0.05};
                                          }),
                              16);
  double late[2];
  for (const bool tapered : {false, true}) {
    Settings s;
    s.taper = tapered;
    Rebuilder r(d, s);
    std::vector<double> v;
    r.trace(1, 0, Qty::vel, v);
    double peak = 0, end = 0;
    for (size_t j = 0; j < v.size(); ++j) {
      peak = std::max(peak, std::fabs(v[j]));
      if (j * r.dt() > 0.6 * T) end = std::max(end, std::fabs(v[j]));
    }
    late[tapered] = end / peak;
  }
  EXPECT_GT(late[0], 0.3);
  EXPECT_LT(late[1], 0.025);
}

}  // namespace
}  // namespace rudav::timeh
