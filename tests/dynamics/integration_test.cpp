// Simpson and Filon stages of the dynamic integration on integrands with known integrals.
#include "dynamics/integration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "medium/amplitude_tables.hpp"
#include "medium/layer_lookup.hpp"
#include "medium/media.hpp"
#include "medium/static_limit.hpp"
#include "medium/velocities.hpp"
#include "numerics/wavenumber_rules.hpp"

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

// A distinct complex weight for every slot.
cplx slot(int f, int j) {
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

// The stop test on a grid with range 1 from 0 to 1 (4 panels) and 40 panels of width 0.5 in
// range 2, up to 21, at rhz = 0.38: k*rhz stays below 8, and one Bessel period 2*pi/rhz is 16.53.
// Each case gives the integrand of every slot (f, j) at k; the stage must end at the right end
// `last` of its last panel (0: at the end of the grid).
TEST(SimpsonStage, StopsAfterANegligibleRunOfOnePeriodBeyondTheFirstRange) {
  using Fun = std::function<double(int, int, double)>;
  const struct Case {
    const char* name;
    Fun fun;
    double last;
  } cases[] = {
      // Negligible from the end of range 1: the run from 1 spans the period at 18 (17.5 does not).
      {"all negligible beyond range 1", [](int, int, double k) { return k <= 1 ? 1.0 : 0.0; }, 18},
      // Zero inside range 1 already: still no stop before its end.
      {"negligible inside range 1", [](int, int, double k) { return k <= 0.25 ? 1.0 : 0.0; }, 18},
      // Values of 2e-4 of the maximum are not negligible, 0.9e-4 are.
      {"above the tolerance", [](int, int, double k) { return k <= 1 ? 1.0 : 2e-4; }, 0},
      {"below the tolerance", [](int, int, double k) { return k <= 1 ? 1.0 : 0.9e-4; }, 18},
      // Zeros over 11 panels (more than the least run, less than a period) do not stop it.
      {"a zero stretch shorter than a period",
       [](int, int, double k) { return k > 1.5 && k <= 7 ? 0.0 : 1.0; }, 0},
  };
  Grid gr(graded(0.0, 1.0, 4, 1.0), 40, 0.25);
  for (const Case& c : cases) {
    Qvw acc;
    Irange ir;
    Sinteg si;
    double last = 0;
    auto eval = [&](int, double w, Qvw& q) {
      for (int f = 0; f < 5; ++f)
        for (int j = 0; j < 3; ++j) (q.*kFam[f])[j] = slot(f, j) * c.fun(f, j, w);
      last = w;
    };
    simpson_stage(*gr.g, gr.mw, gr.n2, 0.38, eval, acc, ir, si);
    EXPECT_EQ(ir.irg, 3) << c.name;
    EXPECT_DOUBLE_EQ(last, c.last == 0 ? gr.last() : c.last) << c.name;
  }
}

TEST(SimpsonStage, EveryIntegralCountsAgainstItsOwnMaximum) {
  // All slots negligible beyond range 1 except one, a million times smaller than the others,
  // which lasts to k = 3: the run starts there and spans the period at 20. Integrated to the
  // end of the grid when the early stop is switched off.
  Grid gr(graded(0.0, 1.0, 4, 1.0), 40, 0.25);
  for (int slow = 0; slow < 15; ++slow)
    for (bool early : {true, false}) {
      Qvw acc;
      Irange ir;
      Sinteg si;
      double last = 0;
      auto eval = [&](int, double w, Qvw& q) {
        for (int f = 0; f < 5; ++f)
          for (int j = 0; j < 3; ++j)
            (q.*kFam[f])[j] = 3 * f + j == slow ? (w <= 3 ? 1e-6 : 0.0) : (w <= 1 ? 1.0 : 0.0);
        last = w;
      };
      const int nev = simpson_stage(*gr.g, gr.mw, gr.n2, 0.38, eval, acc, ir, si, early);
      EXPECT_EQ(ir.irg, 3);
      EXPECT_DOUBLE_EQ(last, early ? 20.0 : gr.last()) << slow;
      EXPECT_EQ(nev, early ? 1 + 2 * (4 + 38) : gr.g->NWN) << slow;
      EXPECT_DOUBLE_EQ(si.smx[static_cast<std::size_t>(slow)], 1e-12);
    }
}

// The amplitudes of f(k) sin(r k) + g(k) cos(r k) at a point w with f(w) = fw, g(w) = gw.
void filon_point(FilonPoint& p, double fw, double gw) {
  fill(p.f, fw);
  fill(p.g, gw);
}

// Filon's stage alone over range 2 (irg = 2, ipn = 0) on f(k) sin(r k) + g(k) cos(r k); the
// sines and cosines the stage hands to the points stay those of r k to rounding.
Qvw filon_only(const Grid& gr, double r, const std::function<double(double)>& f,
               const std::function<double(double)>& g) {
  Qvw acc;
  Irange ir{2, 0};
  Sinteg si;
  double drift = 0;
  auto evalf = [&](int, double w, FilonPoint& p) {
    drift = std::max({drift, std::fabs(p.sn - std::sin(r * w)), std::fabs(p.cs - std::cos(r * w))});
    filon_point(p, f(w), g(w));
  };
  const int nev = filon_stage(*gr.g, gr.mw, gr.n2, r, evalf, acc, ir, si);
  EXPECT_EQ(nev, 2 * gr.n2 + 1);
  EXPECT_LT(drift, 1e-12) << r;
  return acc;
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
    EXPECT_LT(error(filon_only(gr, r, f, g), exact), 1e-11) << r;
  }
}

TEST(FilonStage, HalvingThePanelsShrinksTheError) {
  // Smooth amplitudes exp(-k/2) and 1/(1+k) on [2, 6] at r = 15.
  const double r = 15.0, a = 2.0, b = 6.0;
  auto f = [](double k) { return std::exp(-k / 2); };
  auto g = [](double k) { return 1 / (1 + k); };
  // Reference by a Filon run with panels 64 times finer.
  auto run = [&](int n) {
    return filon_only(Grid({0.0, a}, n, (b - a) / (2 * n)), r, f, g).qx[0] / slot(0, 0);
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
    auto evalf = [&](int, double w, FilonPoint& p) { filon_point(p, f(w), g(w)); };
    simpson_stage(*gr.g, gr.mw, gr.n2, r, eval, acc, ir, si);
    EXPECT_EQ(ir.irg, 1);
    const int ipn = ir.ipn;
    // The tail evaluates the left end of its first panel, then two points per panel; range 2
    // starts from the values carried over from the end of range 1.
    EXPECT_EQ(filon_stage(*gr.g, gr.mw, gr.n2, r, evalf, acc, ir, si),
              1 + 2 * (gr.mw - ipn) + 2 * gr.n2);
    EXPECT_EQ(ir.ipn, 0);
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
  Sinteg si;
  si.smx.fill(0.5);
  si.run = 2;
  int calls = 0;
  auto evalf = [&](int, double, FilonPoint&) { ++calls; };
  EXPECT_EQ(filon_stage(*gr.g, gr.mw, gr.n2, 10.0, evalf, acc, ir, si), 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(si.smx[14], 0.5);
  EXPECT_EQ(si.run, 2);
}

TEST(FilonStage, JudgesTheAmplitudesNotThePanelSums) {
  // Range 2 from 2 in panels of width 0.5 at r = 8*pi: every panel spans two whole periods, so
  // with a constant amplitude every panel sum vanishes, but the amplitude does not and the
  // stage runs to the end. An amplitude that ends at k = 4 ends the integral after the least
  // run of panels (the period, 0.25, is shorter than one panel): at 6.
  const double r = 8 * M_PI;
  Grid gr({0.0, 2.0}, 20, 0.25);
  for (double stop : {100.0, 4.0}) {
    Qvw acc;
    Irange ir{2, 0};
    Sinteg si;
    si.smx.fill(1.0);  // the maxima of a Simpson stage before
    double last = 0;
    auto evalf = [&](int, double w, FilonPoint& p) {
      filon_point(p, w <= stop ? 1.0 : 0.0, w <= stop ? 0.5 : 0.0);
      last = w;
    };
    filon_stage(*gr.g, gr.mw, gr.n2, r, evalf, acc, ir, si);
    EXPECT_DOUBLE_EQ(last, stop > 20 ? gr.last() : stop + kMinRun * 0.5) << stop;
  }
}

// A receiver at the surface of two layers over a half-space, a source point in the second
// layer, the four tables built on a grid of n1 uniform panels up to 1.2 omega/crmin and n2 on
// to omega/cfin.
struct Scene {
  testing::Bench b;
  std::ostringstream con, chk;
  Log log{con, chk};
  const cplx om{2 * 3.141592653589793 * 1.2, 0.3};
  Scene(int n1, int n2, double rhz, double zsrc = 1200.0) {
    Model& m = *b.m;
    Workspace& ws = *b.ws;
    testing::set_medium(m, {{2.2, 2000.0, 80.0, 0.4, 1000.0, 40.0, 0.4, 500.0},
                            {2.5, 3500.0, 150.0, 0.2, 2000.0, 75.0, 0.2, 1000.0},
                            {2.7, 5500.0, 300.0, 0.0, 3200.0, 150.0, 0.0, 0.0}});
    m.freqf.omi = om.imag();
    m.intg.N2 = n2;
    const double crmin = 930.0, cfin = crmin / 4;
    const double wk1 = 1.2 * om.real() / crmin, wk0 = wk1 / n1 / 10000;
    std::vector<double> ends(n1 + 1);
    for (int i = 0; i <= n1; ++i) ends[i] = wk0 + i * (wk1 - wk0) / n1;
    ends[n1] = wk1;
    for (int j = 1; j <= n1; ++j) {
      ws.wvnum.wn(2 * j - 1) = ends[j - 1];
      ws.wvnum.wn(2 * j) = 0.5 * (ends[j - 1] + ends[j]);
    }
    ws.mw = n1;
    ws.wvnum.wk0 = wk0;
    ws.wvnum.wk1 = wk1;
    ws.wvnum.wk2 = om.real() / cfin;
    ws.wvnum.dw2 = (ws.wvnum.wk2 - wk1) / (2 * n2);
    for (int k = 1; k <= 2 * n2 + 1; ++k) ws.wvnum.wn(2 * n1 + k) = wk1 + (k - 1) * ws.wvnum.dw2;
    ws.wvnum.NWN = 2 * (n1 + n2) + 1;
    ws.soly.lrc = 1;
    ws.soly.zrl = 0.0;
    const cplx om0(0.0, om.imag());
    cudsh(m, ws, log, om);
    cudpsv(m, ws, log, om);
    cudsh0(m, ws, log, om0);
    cudpsv0(m, ws, log, om0);
    layer_of(m.strc, zsrc, ws.soly.lsc, ws.soly.zsl);
    const int l = ws.soly.lsc;
    const cplx vs = funcvsc(m, om, l), vp = funcvpc(m, om, l);
    ws.fcqvw.cmu = m.strc.ro(l) * vs * vs;
    ws.fcqvw.clam = m.strc.ro(l) * vp * vp - 2.0 * ws.fcqvw.cmu;
    ws.fcqvw.rhz = rhz;
  }
  const Model& m() const { return *b.m; }
  Workspace& ws() { return *b.ws; }
};

// Largest difference of a and b in every family, relative to the largest value of b there.
double fam_diff(const Qvw& a, const Qvw& b) {
  double w = 0;
  for (auto fam : kFam) {
    double big = 0, d = 0;
    for (int j = 0; j < 3; ++j) {
      big = std::max(big, std::abs((b.*fam)[j]));
      d = std::max(d, std::abs((a.*fam)[j] - (b.*fam)[j]));
    }
    w = std::max(w, d / big);
  }
  return w;
}

TEST(Integrands, RegularIsDynamicMinusStaticLimit) {
  Scene sc(20, 20, 2500.0);
  Workspace& ws = sc.ws();
  for (int k : {1, 7, 30, 41, 70}) {
    const double wn = ws.wvnum.wn(k);
    Qvw q[3];
    for (int c = 0; c < 3; ++c) {
      ws.otst.icomb = c;
      integs0(sc.m(), ws, sc.log, sc.om, k, wn, q[c], nullptr);
    }
    Qvw diff = q[1];
    diff.addmul(q[2], -1.0);
    EXPECT_LT(fam_diff(q[0], diff), 1e-12) << k;
    EXPECT_GT(fam_diff(q[1], q[2]), 1e-3) << k;  // the two kernels do differ
  }
  EXPECT_TRUE(sc.chk.str().empty());
}

TEST(Integrands, RegularTakesTheSameStaticLimitFromTheRunsTable) {
  // The static limit the regular integrand subtracts, read from the run's Chebyshev table of the
  // depth pair, against the static-limit amplitude tables, at every wavenumber of the grid.
  Scene sc(20, 20, 2500.0);
  Workspace& ws = sc.ws();
  ws.otst.icomb = 0;
  setcvel(sc.m(), cplx(0.0, sc.om.imag()), ws.cvel0);
  StaticLimits limits;
  limits.add(sc.m(), ws, sc.log, 0.0, 1200.0, ws.wvnum.wn(ws.wvnum.NWN));
  std::array<double, 15> big{}, err{};
  for (int k = 1; k <= ws.wvnum.NWN; ++k) {
    const double wn = ws.wvnum.wn(k);
    Qvw amplitude_tables, table;
    ws.limit = nullptr;
    integs0(sc.m(), ws, sc.log, sc.om, k, wn, amplitude_tables, nullptr);
    ws.limit = limits.find(0.0, 1200.0);
    integs0(sc.m(), ws, sc.log, sc.om, k, wn, table, nullptr);
    for (std::size_t i = 0; i < 15; ++i) {
      big[i] = std::max(big[i], std::abs(at(amplitude_tables, i)));
      err[i] = std::max(err[i], std::abs(at(table, i) - at(amplitude_tables, i)));
    }
  }
  // Measured against each integrand's largest value on the grid, as the integrals' tolerance is:
  // far out, where the regular integrand has decayed by ten orders, its own digits are not kept.
  for (std::size_t i = 0; i < 15; ++i) EXPECT_LT(err[i], 1e-12 * big[i]) << "integrand " << i;
  ws.limit = nullptr;
  EXPECT_TRUE(sc.chk.str().empty());
}

TEST(Integrands, TailPartsAddUpToTheIntegrandBeyondTheSeriesRange) {
  // Above k*rhz = 9 the Bessel functions themselves take the asymptotic form, so the sine and
  // cosine parts of the tail add up to the integrand of the Simpson stage.
  Scene sc(20, 20, 2500.0);
  Workspace& ws = sc.ws();
  for (int icomb : {0, 1, 2}) {
    ws.otst.icomb = icomb;
    for (int k = 1; k <= ws.wvnum.NWN; k += 3) {
      const double wn = ws.wvnum.wn(k);
      if (wn * 2500.0 <= 9.0) continue;
      Qvw q;
      FilonPoint p;
      integs0(sc.m(), ws, sc.log, sc.om, k, wn, q, nullptr);
      integf0(sc.m(), ws, sc.log, sc.om, k, wn, p, nullptr);
      // The Bessel routine takes pi as 3.141592654 in its amplitude 1/sqrt(pi x), the tail
      // takes 4 arctan(1): 5.5e-11 apart in relative terms.
      EXPECT_LT(fam_diff(p.integrands(), q), 1e-10) << icomb << " " << k;
      // The amplitudes times the sine and the cosine are the tail parts formed with them.
      PointKernels pk;
      point_kernels(sc.m(), ws, sc.log, sc.om, k, wn, pk);
      const double rk = wn * 2500.0, a = 1 / std::sqrt(3.141592653589793 * rk);
      Qvw s, c, fs, gc;
      tail_parts(pk, wn, 2500.0, std::sin(rk) * a, std::cos(rk) * a, s, c);
      fs.addmul(p.f, p.sn);
      gc.addmul(p.g, p.cs);
      EXPECT_LT(fam_diff(fs, s), 1e-12) << k;
      EXPECT_LT(fam_diff(gc, c), 1e-12) << k;
    }
  }
}

TEST(Integrands, DumpRowsOnePerEvaluation) {
  Scene sc(20, 20, 2500.0);
  Workspace& ws = sc.ws();
  ws.otst.icomb = 0;
  std::ostringstream dint;
  Qvw gs, gf;
  ws.nevd = 0;
  qvwrzs0(sc.m(), ws, sc.log, sc.om, gs, &dint);
  const long long ns = ws.nevd;
  qvwrzf0(sc.m(), ws, sc.log, sc.om, gf, &dint);
  EXPECT_GT(ns, 1);
  EXPECT_GT(ws.nevd, ns);  // the tail ran
  std::istringstream in(dint.str());
  std::string line;
  long long rows = 0;
  double prev = -1;
  while (std::getline(in, line)) {
    ++rows;
    ASSERT_EQ(line.size(), 372u) << rows;  // 31 fields of 12 columns
    const double rk = std::stod(line.substr(0, 12));
    EXPECT_GE(rk, prev * (1 - 1e-3));  // rk grows with the evaluations
    prev = rk;
  }
  EXPECT_EQ(rows, ws.nevd);
  // The first row: rk of the first grid point, then the integrand values.
  Qvw q;
  integs0(sc.m(), ws, sc.log, sc.om, 1, ws.wvnum.wn(1), q, nullptr);
  std::ostringstream one;
  integs0(sc.m(), ws, sc.log, sc.om, 1, ws.wvnum.wn(1), q, &one);
  EXPECT_EQ(one.str(), dint.str().substr(0, 373));
}

TEST(DynamicIntegration, ConvergesAsTheGridIsRefined) {
  // The fifteen integrals (Simpson part plus tail) on grids of 100, 200 and 400 panels per
  // range: the differences to the finest grid shrink with the step and end far below the
  // size of the integrals, for a near and a distant source point (the tail dominates there).
  for (double rhz : {300.0, 4000.0}) {
    Qvw tot[3];
    for (int r = 0; r < 3; ++r) {
      Scene sc(100 << r, 100 << r, rhz);
      Workspace& ws = sc.ws();
      ws.otst.icomb = 0;
      Qvw gs, gf;
      qvwrzs0(sc.m(), ws, sc.log, sc.om, gs, nullptr);
      qvwrzf0(sc.m(), ws, sc.log, sc.om, gf, nullptr);
      tot[r] = gs;
      tot[r].addmul(gf, 1.0);
    }
    const double d0 = fam_diff(tot[0], tot[2]), d1 = fam_diff(tot[1], tot[2]);
    EXPECT_LT(d1, 5e-5) << rhz;
    EXPECT_GT(d0 / d1, 4.0) << rhz;
  }
}

TEST(DynamicIntegration, LimitGuards) {
  // More than 20 layers in the integrands, more than 9,913 grid entries in the stages: the
  // message goes to the check file and the run stops.
  Scene sc(4, 4, 2500.0);
  Model& m = *sc.b.m;
  Workspace& ws = sc.ws();
  Qvw q;
  FilonPoint p;
  const struct {
    std::function<void(Log&)> call;
    int nl, nwn;
    const char* msg;
  } cases[] = {
      {[&](Log& l) { integs0(m, ws, l, sc.om, 1, 0.01, q, nullptr); }, 21, 17,
       "  FROM INTEGS:NL>NC !!!!!!!!!!\n  NL,NC= 21 20\n"},
      {[&](Log& l) { integf0(m, ws, l, sc.om, 1, 0.01, p, nullptr); }, 21, 17,
       "  FROM INTEGF:NL>NC !!!!!!!!!!\n  NL,NC= 21 20\n"},
      {[&](Log& l) { qvwrzs0(m, ws, l, sc.om, q, nullptr); }, 3, 9914,
       " FROM QVWRZS: NWN.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { qvwrzf0(m, ws, l, sc.om, q, nullptr); }, 3, 9914,
       " FROM QVWRZF: NWN.GT.NC !!!!!!!!!!!!!!!\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream con, chk;
    Log log(con, chk);
    m.strc.NL = c.nl;
    ws.wvnum.NWN = c.nwn;
    EXPECT_THROW(c.call(log), RunStop);
    EXPECT_EQ(chk.str(), c.msg);
    EXPECT_TRUE(con.str().empty());
  }
}

TEST(DynamicIntegration, AgreesWithSimpsonOnTheWholeGrid) {
  // The staged integration on a grid of 200 + 200 panels (Simpson to k rhz > 8, Filon with
  // the large-argument Bessel forms beyond, both ended by the stop test) against Simpson's
  // rule with the Bessel functions themselves on 4,956 panels over the whole range.
  for (double rhz : {1500.0, 4000.0}) {
    Scene coarse(200, 200, rhz), fine(2478, 2478, rhz);
    for (int icomb : {0, 1}) {
      coarse.ws().otst.icomb = icomb;
      Qvw staged, gf;
      qvwrzs0(coarse.m(), coarse.ws(), coarse.log, coarse.om, staged, nullptr);
      qvwrzf0(coarse.m(), coarse.ws(), coarse.log, coarse.om, gf, nullptr);
      staged.addmul(gf, 1.0);
      Workspace& ws = fine.ws();
      ws.otst.icomb = icomb;
      Qvw whole, a, b, c;
      integs0(fine.m(), ws, fine.log, fine.om, 1, ws.wvnum.wn(1), a, nullptr);
      for (int k = 2; k < ws.wvnum.NWN; k += 2) {
        integs0(fine.m(), ws, fine.log, fine.om, k, ws.wvnum.wn(k), b, nullptr);
        integs0(fine.m(), ws, fine.log, fine.om, k + 1, ws.wvnum.wn(k + 1), c, nullptr);
        const double h = ws.wvnum.wn(k + 1) - ws.wvnum.wn(k);
        whole.addmul(a, h / 3);
        whole.addmul(b, 4 * h / 3);
        whole.addmul(c, h / 3);
        a = c;
      }
      // What remains is the stop tolerance of the stages and the truncation of the
      // large-argument forms at k rhz = 8.
      EXPECT_LT(fam_diff(staged, whole), 5e-5) << "icomb " << icomb << ", rhz " << rhz;
    }
  }
}

}  // namespace
}  // namespace rudav
