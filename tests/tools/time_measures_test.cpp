// Response spectra against oscillator responses known in closed form, and peak ground motions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measures.hpp"

namespace rudav::timeh {
namespace {

constexpr double kPi = std::numbers::pi;

// A ground acceleration sampled every dt over n samples.
template <class F>
std::vector<double> sampled(F f, double dt, int n) {
  std::vector<double> a(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = f(i * dt);
  return a;
}

TEST(ResponseSpectra, MatchClosedFormOscillatorResponses) {
  // A step of acceleration A from rest: x = -A/w^2 (1 - exp(-z w t)(cos wd t + z/q sin wd t)),
  // whose largest |x| is at t = pi/wd: PSA = A (1 + exp(-pi z/q)), q = sqrt(1 - z^2).
  // A sine at the natural frequency: the steady amplitude A/(2 z w^2), PSA = A/(2 z), reached
  // once the start has died away (exp(-z w t) tiny). An impulse (a triangle of acceleration of
  // area V, short against the period): x = -V/wd exp(-z w t) sin(wd t), largest at
  // tan(wd t) = q/z. Periods from 0.01 s to 10 s, samples coarser and finer than the period.
  struct Case {
    const char* what;
    double period, z, dt;
    int kind;  // 0 step, 1 resonant sine, 2 impulse
  };
  const Case cases[] = {
      {"step, 1 s", 1.0, 0.05, 0.01, 0},
      {"step, 0.01 s, coarse samples", 0.01, 0.05, 0.02, 0},
      {"step, 10 s, 20 % damping", 10.0, 0.2, 0.05, 0},
      {"resonant sine, 0.2 s", 0.2, 0.05, 0.002, 1},
      {"resonant sine, 3 s", 3.0, 0.05, 0.03, 1},
      {"impulse, 2 s", 2.0, 0.05, 0.001, 2},
      {"impulse, 0.5 s", 0.5, 0.05, 0.0002, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double w = 2 * kPi / c.period, q = std::sqrt(1 - c.z * c.z), wd = w * q;
    const double A = 1.7;
    std::vector<double> a;
    double expect = 0;
    if (c.kind == 0) {
      a = sampled([&](double) { return A; }, c.dt, static_cast<int>(3 * c.period / c.dt) + 2);
      expect = A * (1 + std::exp(-kPi * c.z / q));
    } else if (c.kind == 1) {
      a = sampled([&](double t) { return A * std::sin(w * t); }, c.dt,
                  static_cast<int>(60 * c.period / c.dt));
      expect = A / (2 * c.z);
    } else {
      const double width = c.period / 100, V = 0.3;  // a triangle of base `width`
      a = sampled(
          [&](double t) {
            return t < width ? 2 * V / width * (1 - std::fabs(2 * t / width - 1)) : 0.0;
          },
          c.dt, static_cast<int>(2 * c.period / c.dt));
      const double tp = std::atan2(q, c.z) / wd + width / 2;  // the pulse's centre as its time
      expect =
          w * w * V / wd * std::exp(-c.z * w * (tp - width / 2)) * std::sin(wd * (tp - width / 2));
    }
    const double got = psa(a, c.dt, c.period, c.z);
    EXPECT_NEAR(got / expect, 1.0, 0.005) << got << " against " << expect;
  }
}

TEST(ResponseSpectra, PeaksAndSpectraOfTheThreeQuantities) {
  // PGA, PGV, PGD are the largest |value| of each trace; a very short period follows the
  // ground (PSA -> PGA) and a very long one stays still against it (PSA -> 0).
  const double dt = 0.01;
  std::vector<double> tr[3][3];
  for (int c = 0; c < 3; ++c) {
    tr[0][c] = sampled([&](double t) { return (c + 1) * 0.1 * std::tanh(t - 5); }, dt, 2000);
    tr[1][c] =
        sampled([&](double t) { return -(c + 1) * 0.2 * std::exp(-(t - 5) * (t - 5)); }, dt, 2000);
    tr[2][c] = sampled(
        [&](double t) {
          return (c + 1) * 0.3 * std::sin(2 * kPi * 0.5 * t) * std::exp(-(t - 5) * (t - 5));
        },
        dt, 2000);
  }
  const Measures m = measures(tr, dt);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(m.pgd[c], (c + 1) * 0.1 * std::tanh(15.0 - 0.01), 1e-12);
    EXPECT_NEAR(m.pgv[c], (c + 1) * 0.2, 1e-12);
    double pga = 0;
    for (double v : tr[2][c]) pga = std::max(pga, std::fabs(v));
    EXPECT_EQ(m.pga[c], pga);
    EXPECT_NEAR(m.sa[c].front() / pga, 1.0, 0.01);  // 0.01 s against a 0.5 Hz motion
    EXPECT_LT(m.sa[c].back(), 0.2 * pga);           // 10 s
  }
  EXPECT_DOUBLE_EQ(geomean(0.2, 0.8), 0.4);
}

}  // namespace
}  // namespace rudav::timeh
