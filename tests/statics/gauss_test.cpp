// Fault discretisation: Gauss rules, element and Gauss-point counts, row edges, the
// closest-distance search and their console and check-file lines.
#include "statics/gauss.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "core/errors.hpp"

namespace rudav {
namespace {

struct Fixture {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::ostringstream con, chk;
  Log log{con, chk};
  Fixture() {
    Strc& s = m->strc;
    s.NL = 2;
    s.thk(1) = 1000;
    s.vs(1) = 2000;
    s.vs(2) = 3500;
    Flt& f = m->flt;
    f.strike = 0.3;
    f.dip = 60 * std::acos(-1.0) / 180;
    f.slen = 400;
    f.dwid = 300;
    f.xorg = 100;
    f.yorg = -50;
    f.zorg = 2000;
    f.Vr = 2500;
    m->iflt.NDIP = 2;
    m->iflt.NSTR = 3;
    m->iflt.NF = 6;
    m->iflt.ngauss = 4;
  }
};

TEST(Gauss, RulesIntegratePolynomialsOfDegreeTwoNMinusOneExactly) {
  for (int n = 1; n <= 6; ++n) {
    for (int p = 0; p <= 2 * n; ++p) {
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += gw(i, n) * std::pow(gaux(i, n), p);
      const double exact = p % 2 ? 0.0 : 2.0 / (p + 1);
      if (p <= 2 * n - 1)
        EXPECT_NEAR(sum, exact, 2e-15) << "n=" << n << " p=" << p;
      else
        EXPECT_GT(std::fabs(sum - exact), 1e-4) << "n=" << n << " p=" << p;
    }
    for (int i = 2; i <= n; ++i) EXPECT_LT(gaux(i - 1, n), gaux(i, n));
  }
  EXPECT_EQ(gaux(6, 6), 0.932469514203152);
  EXPECT_EQ(gw(6, 6), 0.17132449237917);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(gw(i, 7) + gw(i, 8) + gaux(i, 7) + gaux(i, 8), 0.0);
}

TEST(Gauss, StaticVariableRule) {
  Fixture fx;
  const struct {
    double ratio;
    int n;
  } cases[] = {{1000, 1}, {100, 1}, {99.9, 2}, {10, 2},  {4, 3},
               {3.99, 4}, {2, 4},   {1, 5},    {0.5, 6}, {0.49, 6}};
  for (const auto& c : cases) EXPECT_EQ(ngsvar(fx.log, c.ratio, "W"), c.n) << c.ratio;
  EXPECT_EQ(fx.con.str(), " ngausW > 6 !!!!\n ngausW > 6 -> ngausW = 6\n");
  // A distant sub-fault: one point at the centre with weight 1.
  const int n = ngsvar(fx.log, 250.0, "L");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(gaux(1, n), 0.0);
  EXPECT_EQ(gwt(1, n, 1, n), 1.0);
  EXPECT_EQ(gmap(gaux(1, n), 20.0, 50.0), 35.0);
}

TEST(Gauss, DynamicDistributionRule) {
  Fixture fx;
  const struct {
    double g;
    int n;
  } cases[] = {{0.1, 1}, {0.7, 1}, {0.71, 2}, {2, 2}, {3, 3}, {5, 4}, {6.4, 5}, {6.5, 6}};
  for (const auto& c : cases) EXPECT_EQ(ngsdyn(fx.log, c.g, "L"), c.n) << c.g;
  EXPECT_EQ(fx.con.str(), " ngausL > 6 !!!!; Use smaller sub-faults!\n ngausL > 6 -> ngausL = 6\n");
  // Zero frequency: each direction one point; the lines go to both sinks for iob = 1.
  const RowEdges e = rowedgd(*fx.m, fx.log, 1);
  int nw = 0, nl = 0;
  fx.con.str("");
  ngsrow(*fx.m, fx.log, 1, 1, e, 0.0, nw, nl);
  EXPECT_EQ(nw, 1);
  EXPECT_EQ(nl, 1);
  EXPECT_EQ(fx.con.str(), fx.chk.str());
  EXPECT_NE(fx.con.str().find("  Gauss Points per Sub-Fault along W =     0.00 ->  1"),
            std::string::npos);
  // At omega with wavelength 2*pi*2000/omega = 400 m: gausl = 4*400/400 = 4 -> 4 points.
  ngsrow(*fx.m, fx.log, 2, 1, e, 6.283185307 * 2000 / 400, nw, nl);
  EXPECT_EQ(nl, 4);
  EXPECT_EQ(nw, 3);
}

TEST(Gauss, ElementCountsFromDistanceRatios) {
  Fixture fx;
  const struct {
    double ratio;
    int n;
  } cases[] = {{0.5, 1}, {0.6, 1}, {0.7, 2}, {0.8, 2}, {0.9, 1},
               {1.5, 1}, {2.0, 2}, {2.5, 2}, {7.9, 7}};
  for (const auto& c : cases) {
    int nws = 0, nls = 0;
    nelems(*fx.m, fx.log, fx.m->flt.dwid / c.ratio, 1, 1, 1, nws, nls);
    EXPECT_EQ(nws, c.n) << c.ratio;
  }
  int nws = 0, nls = 0;
  nelems(*fx.m, fx.log, 0.5, 3, 2, 1, nws, nls);
  EXPECT_EQ(nws, 600);
  EXPECT_EQ(nls, 800);
  const std::string t = fx.con.str();
  EXPECT_NE(t.find(" Warning! NWS > 500 600\n The OB might be too close to the fault !\n"
                   " iob,idip,istr 3 2 1\n"),
            std::string::npos);
  EXPECT_NE(t.find(" Warning! NLS > 500 800\n"), std::string::npos);
}

TEST(Gauss, ZeroClosestDistanceStopsWithAMessage) {
  // The observation point lies on the fault plane: the counts would be infinite, or so large
  // (1e9 along each direction at 1e-7 m from a 100 m sub-fault, 1.2e11 elements at 1 mm from
  // a 300 m by 400 m one) that the run could never end.
  Fixture fx;
  for (double r : {0.0, 1e-12, 5e-7, 1e-3}) {
    int nws = 0, nls = 0;
    fx.con.str("");
    EXPECT_THROW(nelems(*fx.m, fx.log, r, 4, 1, 2, nws, nls), RunStop) << r;
    EXPECT_NE(fx.con.str().find("The observation point lies on the fault plane!: IOB= 4"),
              std::string::npos);
  }
  // A receiver on the surface trace of a fault with 100 m sub-faults that reaches the surface.
  Flt& f = fx.m->flt;
  f.slen = f.dwid = 100;
  f.zorg = 2 * f.dwid * std::sin(f.dip);
  double x, y, z, xc, yc, zc;
  fltpos(f, 130, 200, x, y, z);
  fx.m->obs.NOB = 1;
  fx.m->obs.xob(1) = x;
  fx.m->obs.yob(1) = y;
  fx.m->obs.zob(1) = 0;
  const double r = srchrm(*fx.m, fx.log, 1, 2, 2, xc, yc, zc);
  int nws = 0, nls = 0;
  EXPECT_THROW(nelems(*fx.m, fx.log, r, 1, 2, 2, nws, nls), RunStop) << r;
}

TEST(Gauss, RowEdgesAndDepthCheck) {
  Fixture fx;
  Flt& f = fx.m->flt;
  // The top row reaches the surface exactly: its top edge comes out at a small positive depth.
  f.zorg = 2 * f.dwid * std::sin(f.dip);
  const RowEdges e = rowedgs(*fx.m, fx.log, 2);
  EXPECT_GT(e.zb, 0.0);
  EXPECT_LT(e.zb, 1e-3);
  EXPECT_EQ(fx.con.str(), "  idip = 2\n");
  double za = 0, zb = 0;
  edgzd(f, f.dwid * std::cos(f.dip), 2 * f.dwid * std::cos(f.dip), za, zb);
  EXPECT_NEAR(zb, e.zb, 1e-9);
  EXPECT_NEAR(za, e.za, 1e-9);
  // A row crossing the interface at 1000 m warns and goes on.
  f.zorg = 1100;
  fx.con.str("");
  const RowEdges e1 = rowedgs(*fx.m, fx.log, 1);
  EXPECT_EQ(e1.l1, 2);
  EXPECT_EQ(e1.l2, 1);
  EXPECT_NE(fx.con.str().find("  The L1 Layer is different from the L2 Layer!\n"
                              "  Layers 1 and 2 = 2 1\n"),
            std::string::npos);
  // A row above the surface stops the run.
  f.zorg = 300;
  fx.con.str("");
  EXPECT_THROW(rowedgs(*fx.m, fx.log, 2), RunStop);
  EXPECT_NE(fx.con.str().find("Fault Depth is less than 0!: Dip Number= 2"), std::string::npos);
}

TEST(Gauss, ClosestDistanceSearch) {
  Fixture fx;
  Model& m = *fx.m;
  m.obs.NOB = 3;
  // Point 1 on the normal through an interior point of sub-fault (1, 2), 150 m off the plane;
  // point 2 beyond the strike end of the fault at the surface; point 3 above the deepest corner.
  const double s = 600, d = 100, off = 150;
  double x, y, z;
  fltpos(m.flt, s, d, x, y, z);
  const double nx = -std::sin(m.flt.dip) * std::sin(m.flt.strike),
               ny = std::sin(m.flt.dip) * std::cos(m.flt.strike), nz = -std::cos(m.flt.dip);
  m.obs.xob(1) = x + off * nx;
  m.obs.yob(1) = y + off * ny;
  m.obs.zob(1) = z + off * nz;
  double xc, yc, zc;
  EXPECT_NEAR(srchrm(m, fx.log, 1, 1, 2, xc, yc, zc), off, 1e-5);
  EXPECT_NEAR(xc, x, 1e-2);
  EXPECT_NEAR(yc, y, 1e-2);
  EXPECT_NEAR(zc, z, 1e-2);
  // Sub-fault (1, 3) is 200 m further along strike from the foot of the normal.
  EXPECT_NEAR(srchrm(m, fx.log, 1, 1, 3, xc, yc, zc), std::hypot(off, 200.0), 1e-5);
  double rrm[6];
  fx.con.str("");
  rrmsrch(m, fx.log, 1, 0, false, rrm);
  EXPECT_NEAR(rrm[1], off, 1e-5);
  EXPECT_GT(rrm[0], off);
  EXPECT_NE(fx.con.str().find("   Rmin (m) =   150."), std::string::npos);
  EXPECT_NE(fx.chk.str().find(" from HKQVWs: iob= 1"), std::string::npos);
  // Skipped search: the starting values are printed.
  fx.con.str("");
  rrmsrch(m, fx.log, 1, 1, true, rrm);
  EXPECT_NE(fx.con.str().find(" NsGauss= 1"), std::string::npos);
  EXPECT_NE(fx.con.str().find("   xc,yc,zc =   0.  0.  0."), std::string::npos);
}

TEST(Gauss, ElementAndTotalLines) {
  Fixture fx;
  elmlns(fx.log, 2, 3, 1, 4, 1234.5678, 1100.0, 12.5, 2, 0.25, 6);
  gsttls(fx.log, 12, 15, 96);
  EXPECT_EQ(fx.chk.str(),
            " Elem Num.for W, and the edge depths =  2    1234.57    1100.00\n"
            " idip,istr,iWS,iLS= 2 3 1 4\n"
            " Dist. Ratio & Gauss Pts per Sub-W =  0.1250E+02 ->  2\n"
            " Dist. Ratio & Gauss Pts per Sub-L =  0.2500E+00 ->  6\n"
            " Gauss Points along Fault W & L =     12     15\n"
            " Total Number of Gauss Points on Fault  =     96\n");
  EXPECT_EQ(fx.con.str(), " Total Number of Gauss Points on Fault  =     96\n");
}

}  // namespace
}  // namespace rudav
