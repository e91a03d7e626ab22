// Wavenumber grid: refinement around poles, thinning, the grid layout and its limits.
#include "dynamics/wavenumbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "numerics/uniform_rule.hpp"

namespace rudav {
namespace {

// A first range from wk0 = 0 to wk1 = 4 with N1 = 4 (uniform points 0, 1, 2, 3, 4, so
// dw1 = 1 and dw1/16 = 0.0625), at om = 1 and frequency number 2.
struct Grid {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
  std::ostringstream con, chk;
  Log log{con, chk};
  static constexpr int io = 2;

  explicit Grid(const std::vector<double>& pole_wavenumbers, int n1 = 4, double wk1 = 4.0) {
    m->intg.N1 = n1;
    m->pole.size(io);
    ws->wvnum.wk0 = 0.0;
    ws->wvnum.wk1 = wk1;
    // The pole list holds phase velocities in ascending order: wavenumbers descending.
    int j = 0;
    for (auto it = pole_wavenumbers.rbegin(); it != pole_wavenumbers.rend(); ++it)
      m->pole.CS(io, ++j) = 1.0 / *it;
    m->pole.NW(io) = j;
  }
  // The first range's points wn(1), wn(3), ..., wn(2*mw+1), after checking the midpoints.
  std::vector<double> points() {
    wvnumv(*m, *ws, log, io, 1.0);
    std::vector<double> p;
    const int mw = ws->mw;
    for (int j = 1; j <= mw; ++j) {
      p.push_back(ws->wvnum.wn(2 * j - 1));
      EXPECT_EQ(ws->wvnum.wn(2 * j), (ws->wvnum.wn(2 * j - 1) + ws->wvnum.wn(2 * j + 1)) / 2);
    }
    p.push_back(ws->wvnum.wn(2 * mw + 1));
    return p;
  }
};

// The wavenumber om/CS of a pole given by its wavenumber, as the grid computes it.
double k(double p) {
  return 1.0 / (1.0 / p);
}

TEST(Wvnumv, GridEdgeCases) {
  const double a = k(2.5), b = k(2.53), q = k(1.52), r = k(2.51);
  struct Case {
    const char* what;
    std::vector<double> poles;  // wavenumbers
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"no poles: the uniform grid", {}, {0, 1, 2, 3, 4}},
      {"a pole above wk1 adds nothing", {4.5}, {0, 1, 2, 3, 4}},
      {"a pole on wk1 adds its lower points only",
       {4.0},
       {0, 1, 2, 3, 3.5, 3.75, 3.875, 3.9375, 4}},
      {"a pole between uniform points adds nine, two of them on uniform points",
       {a},
       {0, 1, 2, 2.25, 2.375, 2.4375, 2.5, 2.5625, 2.625, 2.75, 3, 4}},
      {"a pole on a uniform point adds its eight neighbours",
       {2.0},
       {0, 1, 1.5, 1.75, 1.875, 1.9375, 2, 2.0625, 2.125, 2.25, 2.5, 3, 4}},
      // b - 1/2 = 2.03 and b + 1/2 = 3.03 fall within dw1/16 above uniform points and go.
      {"two close poles: the lower gets its own point, the upper its nine",
       {a, b},
       {0, 1, 2, b - 0.25, b - 0.125, b - 0.0625, a, b, b + 0.0625, b + 0.125, b + 0.25, 3, 4}},
      // q + 1/2 = 2.02 and r - 1/2 = 2.01 sit next to the uniform point 2: 2.01 goes; the
      // narrow interval (2, 2.02) it leaves is not examined again. 1.02 and r + 1/2 = 3.01 go as
      // well.
      {"thinning of outer cluster points next to uniform points",
       {q, r},
       {0,         1,          q - 0.25,  q - 0.125, q - 0.0625, q,         q + 0.0625,
        q + 0.125, q + 0.25,   2,         q + 0.5,   r - 0.25,   r - 0.125, r - 0.0625,
        r,         r + 0.0625, r + 0.125, r + 0.25,  3,          4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid g(c.poles);
    const std::vector<double> p = g.points();
    EXPECT_EQ(p, c.expected);
    EXPECT_EQ(g.ws->mw, static_cast<int>(c.expected.size()) - 1);
  }
}

TEST(Wvnm, InsertsOnlyStrictlyInsideAnInterval) {
  Tmp t;
  for (int i = 1; i <= 3; ++i) t.wt(i) = i;  // points 1, 2, 3: mw = 2
  int mw = 2;
  struct Step {
    double w;
    bool inserted;
  };
  for (Step s : {Step{0.5, false}, Step{1.0, false}, Step{3.0, false}, Step{3.5, false},
                 Step{2.5, true}, Step{2.5, false}, Step{1.25, true}}) {
    SCOPED_TRACE(s.w);
    EXPECT_EQ(wvnm(t, s.w, mw), s.inserted);
  }
  EXPECT_EQ(mw, 4);
  const std::vector<double> got{t.wt(1), t.wt(2), t.wt(3), t.wt(4), t.wt(5)};
  EXPECT_EQ(got, (std::vector<double>{1, 1.25, 2, 2.5, 3}));
}

TEST(Wvnumv, CapacityOfTheRefinedRange) {
  // N1 + 1 + 9*NW = 9913 is accepted, one more interval stops; the 200 poles are spread
  // over the range so that each adds its nine points.
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    std::vector<double> poles;
    for (int j = 1; j <= 200; ++j) poles.push_back(j * 0.49 + 0.003);
    Grid g(poles, 9913 - 1 - 9 * 200 + extra, 100.0);
    if (extra == 0) {
      wvnumv(*g.m, *g.ws, g.log, Grid::io, 1.0);
      EXPECT_EQ(g.chk.str(), "");
      EXPECT_GT(g.ws->mw, g.m->intg.N1);
      EXPECT_LE(g.ws->mw + 1, 9913);
    } else {
      EXPECT_THROW(wvnumv(*g.m, *g.ws, g.log, Grid::io, 1.0), RunStop);
      EXPECT_EQ(g.chk.str(), " FROM WVNUM: N11+1+NW(IO)*9 > NC !!\n");
    }
  }
}

TEST(Wvgrid, LaysTheSecondRangeAndChecksItsSize) {
  // Without poles mw = N1, so NWN = 2*(N1 + N2) + 1; NWN is always odd: 9913 is accepted and
  // the next possible size, 9915, stops.
  struct Case {
    int n1, n2;
    bool stops;
  };
  for (Case c : {Case{4000, 956, false}, Case{4000, 957, true}, Case{8, 4, false}}) {
    SCOPED_TRACE(c.n2);
    Grid g({}, c.n1);
    g.m->intg.N2 = c.n2;
    g.m->intg.crmin = 300.0;
    g.m->intg.cfin = 100.0;
    const cplx om(6.0, 0.25);
    if (c.stops) {
      EXPECT_THROW(wvgrid(*g.m, *g.ws, g.log, Grid::io, om), RunStop);
      EXPECT_EQ(g.chk.str(), " FROM HKQVWd: NWN > 9913 !!!\n");
      continue;
    }
    wvgrid(*g.m, *g.ws, g.log, Grid::io, om);
    const Wvnum& w = g.ws->wvnum;
    const int mw = g.ws->mw;
    EXPECT_EQ(mw, c.n1);
    EXPECT_EQ(w.NWN, 2 * (c.n1 + c.n2) + 1);
    EXPECT_DOUBLE_EQ(w.wk1, 1.2 * 6.0 / 300.0);
    EXPECT_DOUBLE_EQ(w.wk0, w.wk1 / c.n1 / 10000);
    EXPECT_DOUBLE_EQ(w.wk2, 6.0 / 100.0);
    EXPECT_DOUBLE_EQ(w.dw2, (w.wk2 - w.wk1) / (2 * c.n2));
    EXPECT_EQ(w.wn(1), w.wk0);
    EXPECT_EQ(w.wn(2 * mw + 1), w.wk1);
    EXPECT_NEAR(w.wn(w.NWN), w.wk2, 1e-12 * w.wk2);
    for (int i = 2; i <= w.NWN; ++i) ASSERT_LT(w.wn(i - 1), w.wn(i)) << i;
    if (c.n1 == 8) {
      const std::string line =
          " Omega, Num. of Wave-number integ. points =    6.0000    0.2500    25";
      EXPECT_EQ(g.con.str(), line + "\n");
      EXPECT_EQ(g.chk.str(),
                "\n" + line +
                    "\n Boundaries for the Integration ranges:  0.3000E-06  0.2400E-01"
                    "  0.6000E-01\n Integration Increments for Range 2:  0.4500E-02\n");
    }
  }
}

TEST(Wvgrid, TheSecondRangeFollowsTheDecayFromTheFault) {
  // A fault between depths 5 and 6 km; at a low frequency omega/cfin is short of where
  // exp(-(k - wk1)*dz) has fallen below the tolerance, so under error control the second range
  // runs on to wk1 + (ln(1/tol) + 3)/dz for a receiver 5 km above the fault, and to the grid of
  // 8*omi for one within its depths; on a fixed grid it ends at omega/cfin.
  struct Case {
    double tol, zr, wk2;
  };
  const double wk1 = 1.2 * 0.06 / 300.0;
  for (const Case& c : {Case{1e-4, 0.0, wk1 + (std::log(1e4) + 3.0) / 5000.0},
                        Case{1e-4, 5500.0, 8 * 0.25 / 100.0}, Case{0.0, 0.0, 0.06 / 100.0}}) {
    SCOPED_TRACE(c.zr);
    Grid g({}, 8);
    g.m->intg.N2 = 4;
    g.m->intg.crmin = 300.0;
    g.m->intg.cfin = 100.0;
    g.m->intg.tol = c.tol;
    g.m->freqf.omi = 0.25;
    g.m->flt.zorg = 6000.0;
    g.m->flt.dwid = 1000.0;
    g.m->flt.dip = std::acos(-1.0) / 2;
    g.m->iflt.NDIP = 1;
    g.m->obs.NOB = 1;
    g.m->obs.zob(1) = c.zr;
    wvgrid(*g.m, *g.ws, g.log, Grid::io, cplx(0.06, 0.25));
    const Wvnum& w = g.ws->wvnum;
    EXPECT_NEAR(w.wk2, c.wk2, 1e-12 * c.wk2);
    EXPECT_NEAR(w.wn(w.NWN), w.wk2, 1e-12 * w.wk2);
    // Another receiver depth lays the second range again, with every panel whole.
    g.ws->wvnum.kid(2) = 7;
    wvrange2(*g.m, *g.ws, 0.06, c.zr == 0.0 ? 5500.0 : 0.0);
    EXPECT_EQ(g.ws->wvnum.kid(2), 0);
    if (c.tol > 0) {
      EXPECT_NE(g.ws->wvnum.wk2, c.wk2);
    }
  }
}

TEST(Wvgrid, TheUniformGridEndsWhereTheDecayEnds) {
  // The fault of the test above, a receiver 10 km away: 5 km above the fault the uniform grid
  // runs from wk0 in steps of 2*pi/(10 km + (ln(1/tol) - 1)*vpmax/omi) to the decay's end, with an
  // odd count and its halvings laid in the room; within the fault's depths the panels are kept.
  for (const double zr : {0.0, 5500.0}) {
    SCOPED_TRACE(zr);
    Grid g({}, 8);
    g.m->intg.N2 = 4;
    g.m->intg.crmin = 300.0;
    g.m->intg.cfin = 100.0;
    g.m->intg.vpmax = 6000.0;
    g.m->intg.tol = 1e-4;
    g.m->intg.uniform = true;
    g.m->freqf.omi = 0.25;
    g.m->freqf.dOM = 0.06;  // frequency number 2 is the one laid
    g.m->freqf.nom1 = 1;
    g.m->freqf.NOM = 1;
    g.m->flt.zorg = 6000.0;
    g.m->flt.dwid = 1000.0;
    g.m->flt.dip = std::acos(-1.0) / 2;
    g.m->iflt.NDIP = g.m->iflt.NSTR = 1;
    g.m->obs.NOB = 1;
    g.m->obs.xob(1) = 10000.0;
    g.m->obs.zob(1) = zr;
    g.ws->size_grid(grid_points(*g.m), 1, 1);
    wvgrid(*g.m, *g.ws, g.log, Grid::io, cplx(0.06, 0.25));
    const Wvnum& w = g.ws->wvnum;
    if (zr > 0) {
      EXPECT_FALSE(uniform_grid(*g.m));
      EXPECT_EQ(w.step, 0.0);
      continue;
    }
    const double step = 2 * std::acos(-1.0) / (10000.0 + (std::log(1e4) - 1) * 6000.0 / 0.25);
    const double end = 1.2 * 0.06 / 300.0 + (std::log(1e4) + 3.0) / 5000.0;
    EXPECT_NEAR(w.step, step, 1e-12 * step);
    EXPECT_EQ(w.NWN % 2, 1);
    EXPECT_LE(w.wn(w.NWN), end);
    EXPECT_GT(w.wn(w.NWN) + 2 * step, end);
    EXPECT_NEAR(w.wn(w.NWN), w.wk0 + (w.NWN - 1) * step, 1e-12 * end);
    EXPECT_GE(w.room, uniform_room(w.NWN));
    EXPECT_NEAR(w.wn(w.NWN + 1), w.wk0 + step / 2, 1e-12 * end);
  }
}

}  // namespace
}  // namespace rudav
