// The error control of the dynamic integration: its rules, and the halving of the panels that
// do not resolve the integrand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "dynamics/integration.hpp"

// These grids are second ranges alone (mw = 0), so settle's branch for first-range panels is
// dead; GCC still bounds-checks it with negative entries and warns.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "numerics/uniform_rule.hpp"
#include "numerics/wavenumber_rules.hpp"

namespace rudav {
namespace {

// A laid grid of n uniform panels of half-width h from a (all in range 2), with room for
// `room` added entries.
std::unique_ptr<Wvnum> uniform_grid(double a, int n, double h, int room) {
  auto g = std::make_unique<Wvnum>();
  for (int k = 1; k <= 2 * n + 1; ++k) g->wn(k) = a + (k - 1) * h;
  g->dw2 = h;
  g->NWN = 2 * n + 1;
  g->room = room;
  return g;
}

// A point of f(k) sin(r k) + g(k) cos(r k) at k, in the first slot of every family.
FilonPoint wave_point(double r, double k, cplx f, cplx g) {
  FilonPoint p;
  p.sn = std::sin(r * k);
  p.cs = std::cos(r * k);
  p.f.qx[0] = f;
  p.g.qx[0] = g;
  return p;
}

TEST(FilonRules, TheFivePointRuleIsExactForQuarticAmplitudes) {
  // Against Filon's three-point rule on 4096 panels, for angles of the double panel from the
  // series range of the moments (theta < 2) to many oscillations per panel.
  const double k0 = 2.0, r = 3.0;
  auto f = [](double k) { return cplx(1 + k + k * k, 0.5 * k * k * k * k); };
  auto g = [](double k) { return cplx(2 - k * k, -k * k * k); };
  for (double h : {0.01, 0.2, 1.0, 6.0}) {
    SCOPED_TRACE(h);
    FilonPoint p[5];
    for (int j = 0; j < 5; ++j) p[j] = wave_point(r, k0 + j * h, f(k0 + j * h), g(k0 + j * h));
    Qvw five, dd;
    filon5_pair(p[0], p[1], p[2], p[3], p[4], h, filon_weights(r, h), five_weights(r * 2 * h), five,
                dd);
    const int n = 4096;
    const double hh = 2 * h / n;
    const FilonWeights w = filon_weights(r, hh);
    cplx ref = 0;
    for (int i = 0; i < n; ++i) {
      const double ka = k0 + 2 * i * hh;
      const FilonPoint a = wave_point(r, ka, f(ka), g(ka));
      const FilonPoint b = wave_point(r, ka + hh, f(ka + hh), g(ka + hh));
      const FilonPoint c = wave_point(r, ka + 2 * hh, f(ka + 2 * hh), g(ka + 2 * hh));
      Qvw s;
      filon_sum(a, b, c, hh, w, s);
      ref += s.qx[0];
    }
    EXPECT_LT(std::abs(five.qx[0] - ref), 1e-10 * std::abs(ref));
  }
}

TEST(FilonRules, SmallAnglesKeepTheWeightsExact) {
  // A quadratic amplitude is integrated exactly by the three-point rule and by the five-point
  // one alike; at panel angles down to 1e-7, where the closed forms of the weights would cancel
  // to nothing, the two must still agree, and the weights join continuously at the switch.
  auto f = [](double k) { return cplx(1 + 2 * k - k * k, 0); };
  auto g = [](double k) { return cplx(0.5 - k, k * k); };
  for (double th : {1e-7, 1e-4, 0.01, 0.1}) {
    SCOPED_TRACE(th);
    const double h = 0.5, r = th / h, k0 = 1.0;
    FilonPoint p[5];
    for (int j = 0; j < 5; ++j) p[j] = wave_point(r, k0 + j * h, f(k0 + j * h), g(k0 + j * h));
    Qvw s1, s2, five, dd;
    const FilonWeights w = filon_weights(r, h);
    filon_sum(p[0], p[1], p[2], h, w, s1);
    filon_sum(p[2], p[3], p[4], h, w, s2);
    filon5_pair(p[0], p[1], p[2], p[3], p[4], h, w, five_weights(r * 2 * h), five, dd);
    EXPECT_LT(std::abs(s1.qx[0] + s2.qx[0] - five.qx[0]), 1e-12 * std::abs(five.qx[0]));
    EXPECT_LT(std::abs(dd.qx[0]), 1e-12 * std::abs(five.qx[0]));  // the pair's own difference
  }
  const double below = std::nextafter(kFilonSeries, 0.0);
  const FilonWeights a = filon_weights(1.0, below), b = filon_weights(1.0, kFilonSeries);
  EXPECT_NEAR(a.a1, b.a1, 1e-13);
  EXPECT_NEAR(a.b1, b.b1, 1e-13);
  EXPECT_NEAR(a.c1, b.c1, 1e-13);
}

// Integrates f(k) sin(r k) + g(k) cos(r k) over the uniform grid by the Filon stage, and then
// under the error control of tolerance eps when eps > 0; returns the integral, and the
// evaluations and unmet panels in nev and unmet.
cplx controlled(Wvnum& g, int n, double r, double eps, const std::function<cplx(double)>& f,
                const std::function<cplx(double)>& gc, int& nev, long long& unmet) {
  Irange ir{2, 0};
  Sinteg si;
  Qvw acc;
  auto evalf = [&](int, double w, FilonPoint& p) {
    p.f.qx[0] = f(w);
    p.g.qx[0] = gc(w);
  };
  StagePoints<FilonPoint> kept;
  kept.pts.resize(static_cast<std::size_t>(g.NWN));
  nev = filon_stage(g, 0, n, r, evalf, acc, ir, si, false, eps > 0 ? &kept : nullptr);
  unmet = 0;
  if (eps <= 0) return acc.qx[0];
  acc.clear();  // the laid grid's sum; the control forms its own
  auto point = [&](int, double w, FilonPoint& p, const FilonPoint&, double) {
    p = wave_point(r, w, f(w), gc(w));
  };
  HalfWeights weights(r);
  FiveWeightsOf five(r);
  auto rule = [&](const FilonPoint& a, const FilonPoint& b, const FilonPoint& c, double h, Qvw& s) {
    filon_sum(a, b, c, h, weights.at(h), s);
  };
  auto pair = [&](const FilonPoint& a, const FilonPoint& b, const FilonPoint& c,
                  const FilonPoint& d, const FilonPoint& e, double h, Qvw& s5,
                  Qvw& dd) { filon5_pair(a, b, c, d, e, h, weights.at(h), five.at(h), s5, dd); };
  Refine rf;
  rf.eps = eps;
  nev += settle(g, 0, kept, si.smx, rf, rule, pair, point, acc);
  unmet = rf.unmet;
  return acc.qx[0];
}

TEST(ErrorControl, HalvesThePanelsThatDoNotResolveANarrowPole) {
  // A pole of width 1e-3 (in units of the range) between the grid points of a 40-panel grid,
  // under an oscillation of 30 periods: the laid grid alone misses it badly; the error control
  // finds it with far fewer evaluations than a uniform grid of that accuracy would take.
  const double r = 2 * std::numbers::pi * 30, p = 0.4321, d = 1e-3;
  auto f = [&](double k) { return 1.0 / cplx(k - p, d); };
  auto g = [](double k) { return cplx(std::exp(-k), 0); };
  const int n = 40;
  int nev = 0, nref = 0;
  long long unmet = 0;
  auto fine = uniform_grid(0.0, 40 * 512, 0.5 / (40 * 512), 0);  // within the grid's capacity
  const cplx ref = controlled(*fine, 40 * 512, r, 0, f, g, nref, unmet);
  auto laid = uniform_grid(0.0, n, 0.5 / n, 0);
  const cplx plain = controlled(*laid, n, r, 0, f, g, nev, unmet);
  EXPECT_GT(std::abs(plain - ref), 1e-2 * std::abs(ref));
  auto grid = uniform_grid(0.0, n, 0.5 / n, 4000);
  const cplx got = controlled(*grid, n, r, 1e-4, f, g, nev, unmet);
  EXPECT_EQ(unmet, 0);
  EXPECT_LT(std::abs(got - ref), 1e-4 * std::abs(ref));
  EXPECT_LT(nev, nref / 20);
  EXPECT_GT(grid->nadd, 0);
}

TEST(ErrorControl, ASmoothIntegrandNeedsNoAddedPointAndTheRoomBoundsTheHalving) {
  // exp(-k) on a fine enough grid passes every pair test; a pole on a grid without room is
  // taken as laid and counted unmet.
  const double r = 50.0;
  auto smooth = [](double k) { return cplx(std::exp(-k), 0.0); };
  auto grid = uniform_grid(0.0, 64, 1.0 / 64, 1000);
  int nev = 0;
  long long unmet = 0;
  controlled(*grid, 64, r, 1e-4, smooth, smooth, nev, unmet);
  EXPECT_EQ(grid->nadd, 0);
  EXPECT_EQ(unmet, 0);
  EXPECT_EQ(nev, 2 * 64 + 1);
  auto pole = [](double k) { return 1.0 / cplx(k - 0.3, 1e-4); };
  auto tight = uniform_grid(0.0, 16, 1.0 / 32, 0);
  controlled(*tight, 16, r, 1e-6, pole, smooth, nev, unmet);
  EXPECT_GT(unmet, 0);
  EXPECT_EQ(tight->nadd, 0);
}

}  // namespace
}  // namespace rudav

namespace rudav {
namespace {

TEST(UniformRule, HalvingsFillTheRoomOncePerPoint) {
  // Every point of every halving level has its own entry after the laid ones, and the entry
  // of a point already present at a coarser spacing is that point's.
  for (const int nwn : {9, 11, 101}) {
    SCOPED_TRACE(nwn);
    auto g = std::make_unique<Wvnum>();
    g->NWN = nwn;
    g->wk0 = 0.25;
    g->step = 0.5;
    for (int k = 1; k <= nwn; ++k) g->wn(k) = g->wk0 + (k - 1) * g->step;
    lay_halvings(*g);
    std::vector<int> seen(static_cast<std::size_t>(nwn + uniform_room(nwn) + 1), 0);
    for (int level = 1; level <= kUniformHalvings; ++level)
      for (int p = 0; p <= (nwn - 1) << level; ++p) {
        const int e = uniform_point(nwn, level, p);
        ASSERT_GE(e, 1);
        ASSERT_LE(e, nwn + uniform_room(nwn));
        EXPECT_DOUBLE_EQ(g->wn(e), g->wk0 + p * g->step / (1 << level));
        if (p % 2 == 0) {
          EXPECT_EQ(e, uniform_point(nwn, level - 1, p / 2));
        } else {
          EXPECT_GT(e, nwn);
          ++seen[static_cast<std::size_t>(e)];
        }
      }
    for (int e = nwn + 1; e <= nwn + uniform_room(nwn); ++e)
      EXPECT_EQ(seen[static_cast<std::size_t>(e)], 1) << e;
  }
}

TEST(UniformRule, HalvesUntilAPoleNearTheAxisMeetsTheTolerance) {
  // f(k) = 1/((k - k0)^2 + d^2) - 1/((k + k0)^2 + d^2): poles d off the axis, odd at k = 0 as
  // the kernels times k are (so the lower end needs Gregory's corrections), integrated over
  // [0, K] (the last point's weight of f(K) ~ 1e-5 is within every tolerance below).
  const double k0 = 10, d = 0.5, top = 400;
  const double exact = (std::atan((top - k0) / d) + std::atan(k0 / d) - std::atan((top + k0) / d) +
                        std::atan(k0 / d)) /
                       d;
  auto f = [&](double k) {
    return 1 / ((k - k0) * (k - k0) + d * d) - 1 / ((k + k0) * (k + k0) + d * d);
  };
  struct Case {
    double step;  // laid spacing, in units of d
    double eps;
    int halvings;  // the level that meets the tolerance
    bool unmet;
  };
  for (const Case c : {Case{0.25, 1e-4, 0, false}, Case{1.0, 1e-4, 1, false},
                       Case{1.0, 1e-7, 3, false}, Case{4.0, 1e-6, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.eps);
    auto g = std::make_unique<Wvnum>();
    g->step = c.step * d;
    g->wk0 = 0;
    g->NWN = static_cast<int>(top / g->step) + 1;
    if (g->NWN % 2 == 0) --g->NWN;
    for (int k = 1; k <= g->NWN; ++k) g->wn(k) = (k - 1) * g->step;
    g->room = uniform_room(g->NWN);
    lay_halvings(*g);
    int deepest = 0;
    auto eval = [&](int k, double wn, Qvw& q) {
      if (k > g->NWN)
        deepest = std::max(deepest, k <= 2 * g->NWN - 1 ? 1 : k <= 4 * g->NWN - 3 ? 2 : 3);
      for (std::size_t i = 0; i < 15; ++i) at(q, i) = cplx(f(wn), (i + 1) * f(wn));
    };
    auto never = [](int, const Qvw&, const Qvw&, const std::array<double, 15>&) { return false; };
    Refine rf{c.eps, 0};
    Qvw acc;
    uniform_stage(*g, eval, never, std::numbers::pi * d, rf, acc);
    EXPECT_EQ(deepest, c.halvings);
    EXPECT_EQ(rf.unmet > 0, c.unmet);
    if (!c.unmet) {
      for (std::size_t i = 0; i < 15; ++i)
        EXPECT_LT(std::abs(at(acc, i) - cplx(exact, (i + 1) * exact)),
                  c.eps * std::abs(cplx(exact, (i + 1) * exact)));
    }
  }
}

}  // namespace
}  // namespace rudav
