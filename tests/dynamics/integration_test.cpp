// Simpson and Filon stages of the dynamic integration on integrands with known integrals.
#include "dynamics/integration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "dynamics/integration_rules.hpp"

namespace rudav {
namespace {

// A grid with range 1 given by its panel ends (mid points halving the panels) and range 2 of
// n2 panels of half-width dw2 starting at the last end of range 1.
struct Grid {
  std::unique_ptr<Wvnum> g = std::make_unique<Wvnum>();
  int mw = 0, n2 = 0;
  Grid(const std::vector<double>& ends1, int n2_, double dw2) : n2(n2_) {
    mw = static_cast<int>(ends1.size()) - 1;
    for (int j = 1; j <= mw; ++j) {
      g->wn(2 * j - 1) = ends1[j - 1];
      g->wn(2 * j) = 0.5 * (ends1[j - 1] + ends1[j]);
    }
    g->wn(2 * mw + 1) = ends1[mw];
    for (int k = 1; k <= 2 * n2 + 1; ++k) g->wn(2 * mw + k) = ends1[mw] + (k - 1) * dw2;
    g->dw2 = dw2;
    g->NWN = 2 * (mw + n2) + 1;
  }
  double last() const { return g->wn(g->NWN); }
};

// Range 1 of n panels from a to b whose widths grow geometrically (ratio q per panel).
std::vector<double> graded(double a, double b, int n, double q) {
  std::vector<double> w(n), e(n + 1);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += (w[i] = std::pow(q, i));
  e[0] = a;
  for (int i = 0; i < n; ++i) e[i + 1] = e[i] + (b - a) * w[i] / sum;
  e[n] = b;
  return e;
}

// A distinct complex weight for every slot, zero for the two slots of the convergence
// measures (order 2 of Qz and Wz), so that the stages run through the whole grid.
cplx slot(int f, int j) {
  if (j == 2 && (f == kQz || f == kWz)) return 0.0;
  return {1.0 + f + 0.5 * j, 0.25 * f - j};
}
void fill(Qvw& q, cplx v) {
  for (int f = 0; f < 5; ++f)
    for (int j = 0; j < 3; ++j) (q.*kFam[f])[j] = slot(f, j) * v;
}
// Largest deviation over the slots of acc from slot * exact, relative to |exact|.
double error(const Qvw& acc, double exact) {
  double e = 0;
  for (int f = 0; f < 5; ++f)
    for (int j = 0; j < 3; ++j)
      e = std::max(e, std::abs((acc.*kFam[f])[j] - slot(f, j) * exact) / std::abs(exact));
  return e;
}

// Simpson's stage alone (rhz = 0: never handed over) on fun over a grid; returns the error.
double simpson_error(const Grid& gr, const std::function<double(double)>& fun, double exact,
                     Irange& ir) {
  Qvw acc;
  Sinteg si;
  auto eval = [&](int, double w, Qvw& q) { fill(q, fun(w)); };
  const int nev = simpson_stage(*gr.g, gr.mw, gr.n2, 0.0, eval, acc, ir, si);
  EXPECT_EQ(nev, gr.g->NWN);  // every grid point once
  return error(acc, exact);
}

TEST(SimpsonStage, HalvingThePanelsShrinksTheErrorSixteenfold) {
  // exp(-k)*cos(3k) over a graded range 1 and a uniform range 2.
  auto fun = [](double k) { return std::exp(-k) * std::cos(3 * k); };
  auto prim = [](double k) { return std::exp(-k) * (3 * std::sin(3 * k) - std::cos(3 * k)) / 10; };
  double prev = 0;
  for (int n : {16, 32, 64}) {
    Grid gr(graded(0.01, 1.5, n, std::pow(1.5, 4.0 / n)), n, 1.0 / n);
    Irange ir;
    const double e = simpson_error(gr, fun, prim(gr.last()) - prim(0.01), ir);
    EXPECT_EQ(ir.irg, 3);
    if (prev > 0) {
      EXPECT_GT(prev / e, 13.0) << "n=" << n;
      EXPECT_LT(prev / e, 19.0) << "n=" << n;
    }
    prev = e;
  }
  EXPECT_LT(prev, 1e-6);
}

TEST(SimpsonStage, IsExactForCubics) {
  auto fun = [](double k) { return 2 - k + 3 * k * k - 0.5 * k * k * k; };
  auto prim = [](double k) { return 2 * k - k * k / 2 + k * k * k - k * k * k * k / 8; };
  Grid gr(graded(0.1, 2.0, 5, 1.7), 3, 0.4);
  Irange ir;
  EXPECT_LT(simpson_error(gr, fun, prim(gr.last()) - prim(0.1), ir), 1e-14);
}

// Where the Simpson stage stops and what it hands to the tail, for k*rhz passing 8 at
// different panels: range 1 ends 0, 1, ..., 4 (mid points 0.5, 1.5, ...), range 2 panels of
// half-width 0.5 from 4 (ends 5, 6, 7).
TEST(SimpsonStage, HandOverToTheTail) {
  struct Case {
    double rhz;
    int irg, ipn, panels;
  } cases[] = {
      {8.0 / 1.5, 1, 2, 2},  // k*r = 8 exactly at the end of panel 1 (not above): stops at 2
      {8.0 / 2.5, 1, 3, 3},  // passes 8 inside range 1
      {8.0 / 3.5, 2, 0, 4},  // passes 8 at the last panel of range 1: the tail starts range 2
      {8.0 / 5.5, 2, 2, 6},  // passes 8 at panel 2 of range 2
      {8.0 / 6.5, 3, 0, 7},  // passes 8 at the last panel of range 2: nothing left
      {0.0, 3, 0, 7},        // straight above: runs to the end of the grid
  };
  Grid gr({0, 1, 2, 3, 4}, 3, 0.5);
  for (const Case& c : cases) {
    Qvw acc;
    Irange ir;
    Sinteg si;
    auto eval = [&](int, double w, Qvw& q) { fill(q, 1.0 + w); };
    const int nev = simpson_stage(*gr.g, gr.mw, gr.n2, c.rhz, eval, acc, ir, si);
    EXPECT_EQ(ir.irg, c.irg) << c.rhz;
    EXPECT_EQ(ir.ipn, c.ipn) << c.rhz;
    EXPECT_EQ(nev, 1 + 2 * c.panels) << c.rhz;
  }
}

TEST(SimpsonStage, StopsWhenBothMeasuresHaveFallenBelowTheirMaxima) {
  // Qz(2) decays fast, Wz(2) slower: the stage stops at the first panel where both measures
  // |5 F_mid + F_right|/3 are below 1e-4 of their running maxima, never at the first panel.
  const double aq = 3.0, aw = 1.0;
  Grid gr(graded(0.0, 20.0, 40, 1.0), 10, 1.0);
  Qvw acc;
  Irange ir;
  Sinteg si;
  int last = 0;
  auto eval = [&](int k, double w, Qvw& q) {
    fill(q, 1.0);
    q.qz[2] = std::exp(-aq * w);
    q.wz[2] = std::exp(-aw * w);
    last = k;
  };
  simpson_stage(*gr.g, gr.mw, gr.n2, 0.0, eval, acc, ir, si);
  EXPECT_EQ(ir.irg, 3);
  // The Wz measure of the panel ending at w is proportional to exp(-w) (panels of width 0.5),
  // its maximum is that of the first panel: the ratio is exp(-(w - 0.5)); the Qz ratio falls
  // faster. The stage stops at the first panel end where the Wz ratio is below 1e-4.
  const double wstop = gr.g->wn(last);
  EXPECT_LT(std::exp(-aw * (wstop - 0.5)), 1e-4);
  EXPECT_GE(std::exp(-aw * (wstop - 1.0)), 1e-4);
  EXPECT_DOUBLE_EQ(si.smx2, (5 * std::exp(-aw * 0.25) + std::exp(-aw * 0.5)) / 3);
}

// Filon's stage alone over range 2 (irg = 2, ipn = 0) with the integrand
// f(k) sin(r k) + g(k) cos(r k); returns the error against exact.
double filon_error(const Grid& gr, double r, const std::function<double(double)>& f,
                   const std::function<double(double)>& g, double exact) {
  Qvw acc;
  Irange ir{2, 0};
  Sinteg si;
  auto evalf = [&](int, double w, FilonPoint& p) {
    const double s = std::sin(r * w), c = std::cos(r * w);
    fill(p.s, f(w) * s);
    fill(p.c, g(w) * c);
    fill(p.sx, f(w) * c);
    fill(p.cx, g(w) * s);
  };
  const int nev = filon_stage(*gr.g, gr.mw, gr.n2, r, evalf, acc, ir, si);
  EXPECT_EQ(nev, 2 * gr.n2 + 1);
  return error(acc, exact);
}

TEST(FilonStage, IsExactForQuadraticAmplitudesWhateverTheOscillation) {
  // Five panels with 6 to 60 oscillations each.
  const double a = 3.0, h = 0.6;
  for (double r : {20.0, 200.0}) {
    Grid gr({0.0, a}, 5, h);
    auto f = [](double k) { return 1 + 2 * k - 0.3 * k * k; };
    auto g = [](double k) { return -2 + 0.5 * k + k * k; };
    // Antiderivatives of k^n sin(rk) and k^n cos(rk), n = 0, 1, 2.
    auto ps = [r](double k) {
      const double s = std::sin(r * k), c = std::cos(r * k);
      return 1 * (-c / r) + 2 * (-k * c / r + s / (r * r)) -
             0.3 * (-k * k * c / r + 2 * k * s / (r * r) + 2 * c / (r * r * r));
    };
    auto pc = [r](double k) {
      const double s = std::sin(r * k), c = std::cos(r * k);
      return -2 * (s / r) + 0.5 * (k * s / r + c / (r * r)) +
             (k * k * s / r + 2 * k * c / (r * r) - 2 * s / (r * r * r));
    };
    const double b = a + 10 * h;
    const double exact = ps(b) - ps(a) + pc(b) - pc(a);
    EXPECT_LT(filon_error(gr, r, f, g, exact), 1e-11) << r;
  }
}

TEST(FilonStage, HalvingThePanelsShrinksTheError) {
  // Smooth amplitudes exp(-k/2) and 1/(1+k) on [2, 6] at r = 15.
  const double r = 15.0, a = 2.0, b = 6.0;
  auto f = [](double k) { return std::exp(-k / 2); };
  auto g = [](double k) { return 1 / (1 + k); };
  // Reference by a Filon run with panels 64 times finer.
  auto run = [&](int n) {
    Grid gr({0.0, a}, n, (b - a) / (2 * n));
    Qvw acc;
    Irange ir{2, 0};
    Sinteg si;
    auto evalf = [&](int, double w, FilonPoint& p) {
      const double s = std::sin(r * w), c = std::cos(r * w);
      fill(p.s, f(w) * s);
      fill(p.c, g(w) * c);
      fill(p.sx, f(w) * c);
      fill(p.cx, g(w) * s);
    };
    filon_stage(*gr.g, gr.mw, gr.n2, r, evalf, acc, ir, si);
    return acc.qx[0] / slot(0, 0);
  };
  const cplx ref = run(2048);
  double prev = 0;
  for (int n : {8, 16, 32}) {
    const double e = std::abs(run(n) - ref);
    if (prev > 0) {
      EXPECT_GT(prev / e, 12.0) << n;  // fourth order for smooth amplitudes
    }
    prev = e;
  }
}

TEST(SimpsonAndFilon, TheHandOverLeavesNoGapAndNoOverlap) {
  // F(k) = exp(-k/3) sin(r k) + cos(r k)/(1+k), Simpson up to k r > 8, Filon on the rest of
  // range 1 and on range 2; the total converges to the exact integral as the grid is halved.
  const double r = 6.0, a = 0.001;
  auto f = [](double k) { return std::exp(-k / 3); };
  auto g = [](double k) { return 1 / (1 + k); };
  // Exact integral of f sin: closed form; of g cos: reference by a very fine Simpson rule.
  auto pf = [r](double k) {
    return std::exp(-k / 3) * (-std::sin(r * k) / 3 - r * std::cos(r * k)) / (1.0 / 9 + r * r);
  };
  auto total = [&](int n, Irange& ir) {
    Grid gr(graded(a, 4.0, 4 * n, 1.0), 2 * n, 2.0 / n);
    Qvw acc;
    Sinteg si;
    auto eval = [&](int, double w, Qvw& q) {
      fill(q, f(w) * std::sin(r * w) + g(w) * std::cos(r * w));
    };
    auto evalf = [&](int, double w, FilonPoint& p) {
      const double s = std::sin(r * w), c = std::cos(r * w);
      fill(p.s, f(w) * s);
      fill(p.c, g(w) * c);
      fill(p.sx, f(w) * c);
      fill(p.cx, g(w) * s);
    };
    simpson_stage(*gr.g, gr.mw, gr.n2, r, eval, acc, ir, si);
    EXPECT_EQ(ir.irg, 1);
    filon_stage(*gr.g, gr.mw, gr.n2, r, evalf, acc, ir, si);
    return std::make_pair(acc, gr.last());
  };
  double prev = 0;
  for (int n : {8, 16, 32}) {
    Irange ir;
    auto [acc, end] = total(n, ir);
    double gc = 0;  // fine Simpson for the g cos part
    const int m = 200000;
    const double hh = (end - a) / m;
    for (int i = 0; i <= m; ++i) {
      const double k = a + i * hh;
      gc += (i == 0 || i == m ? 1 : (i % 2 ? 4 : 2)) * g(k) * std::cos(r * k);
    }
    gc *= hh / 3;
    const double e = error(acc, pf(end) - pf(a) + gc);
    if (prev > 0) {
      EXPECT_GT(prev / e, 12.0) << n;  // fourth order, like both rules
    }
    prev = e;
  }
  EXPECT_LT(prev, 5e-6);
}

TEST(FilonStage, NothingToDoWhenTheSimpsonStageFinished) {
  Grid gr({0, 1, 2}, 2, 0.5);
  Qvw acc;
  Irange ir{3, 0};
  Sinteg si{0.5, 0.25};
  int calls = 0;
  auto evalf = [&](int, double, FilonPoint&) { ++calls; };
  EXPECT_EQ(filon_stage(*gr.g, gr.mw, gr.n2, 10.0, evalf, acc, ir, si), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(si.smx1, 0.5);
  EXPECT_EQ(si.smx2, 0.25);
}

}  // namespace
}  // namespace rudav
