// The total spectra at high frequency against the field of a point double couple in a
// homogeneous half-space, seen from the free surface straight above the source. At vertical
// incidence the free surface doubles the displacement of a plane P or S wave exactly; for
// k*R >> 1 the whole-space far field (Aki & Richards 2002, eq. 4.32) carries the motion: the
// intermediate terms add relative errors of order 1/(k*R) with known coefficients, the
// curvature of the wave front at the surface a further O(1/(k*R)), the near-field term
// O(1/(k*R)^2), and the surface waves are damped like exp(-k*H). So the computed spectrum is
// twice the far field to within C/(k*R), and twice the complete whole-space field to within a
// much smaller c/(k*R), and the error times k*R stays of one size while k*R grows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "dynamics/scenario.hpp"
#include "source/spectra.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::epicentre;
using testing::Job;
using testing::Lay;
using testing::Scene;

using Vec = std::array<double, 3>;
using Ten = std::array<Vec, 3>;
using CVec = std::array<cplx, 3>;

constexpr double kDeg = M_PI / 180;

// Cross product a x b.
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Scalar product a . b.
double dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Unit double couple of a fault built from its geometry (x, y horizontal, z down; strike from x
// towards y; the fault dips towards the strike turned by +90 degrees): the normal n = d x s of
// the strike s and the down-dip direction d points into the hanging wall, the slip u is the
// motion of the hanging wall (rake 0 along strike, rake 90 up dip), the tensor u n^T + n u^T.
Ten double_couple(double strike, double dip, double rake) {
  const Vec s{std::cos(strike), std::sin(strike), 0};
  const Vec h{-s[1], s[0], 0};  // horizontal dip direction
  const Vec d{std::cos(dip) * h[0], std::cos(dip) * h[1], std::sin(dip)};
  const Vec n = cross(d, s);
  Vec u;
  for (int a = 0; a < 3; ++a) u[a] = std::cos(rake) * s[a] - std::sin(rake) * d[a];
  Ten m;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) m[a][b] = u[a] * n[b] + n[a] * u[b];
  return m;
}

// A Poisson solid with so large a Q that the attenuation over the path, omega*R/(2*Q*c), stays
// below 2e-4 and the reference fields ignore it.
constexpr Lay kSolid{2.5, 3464.0, 2000.0, 1e6, 1e6, 0.0};

// One sub-fault with one Gauss point (a point source at its centre) at depth h, frequencies every
// 0.5 Hz up to 3 Hz, a rectangular slip velocity of 0.1 s; a grid fine enough that the
// integration error is far below the O(1/(k*R)) differences measured here.
Scene point_source(double strike, double dip, double rake, double h) {
  Scene s;
  s.layers = {kSolid};
  s.dt = 2.0 / 32;
  s.nt = 32;
  s.tmin = 0.33;
  s.omi = 0.1;
  s.strike_deg = strike;
  s.dip_deg = dip;
  s.rake_deg = rake;
  s.slen = s.dwid = 200;
  s.nstr = s.ndip = 1;
  s.ngauss = 1;
  s.zorg = h + s.dwid / 2 * std::sin(dip * kDeg);
  s.isvf = 0;
  s.rt1 = s.rt2 = 0.05;
  s.n1 = 1000;
  s.n2 = 200;
  s.points = {{0, 0, 0}};
  return s;
}

// Runs the static terms (point sources) unless skipped, then the dynamic terms with the
// integrand combination icomb, for a surface receiver off metres from the epicentre along x.
void run(Job& r, const Scene& s, bool statics, int icomb, double off) {
  build(r, s);
  const auto e = epicentre(*r.m);
  r.m->obs.xob(1) = e[0] + off;
  r.m->obs.yob(1) = e[1];
  testing::run_stages(r, statics, icomb);
}

// The two reference fields at the receiver, as velocity spectra: -i*om times twice the
// displacement spectrum.
struct Reference {
  CVec far;    // far-field P and S only
  CVec whole;  // all terms of the whole-space solution
};

// The references at frequency number io for the unit tensor dc: the moment M0*dc with the
// moment rate M0*S(om), S = (exp(i*om*T) - 1)/(i*om*T) the spectrum of the rectangle of
// duration T, and the moment M0*S(om)/(-i*om); delays t give exp(i*om*t).
Reference fields(const Model& m, const Ten& dc, int io) {
  const cplx iu(0, 1), om((io - 1) * m.freqf.dOM, m.freqf.omi);
  const double t = m.flt.RT(1, 1) + m.flt.RT(2, 1);
  const double ro = m.strc.ro(1), al = m.strc.vp(1), be = m.strc.vs(1);
  const double m0 = ro * be * be * m.flt.slen * m.flt.dwid * m.flt.FD(1, 1);
  const cplx rate = m0 * (std::exp(iu * om * t) - 1.0) / (iu * om * t), mom = rate / (-iu * om);
  const auto e = epicentre(m);
  const double h = m.flt.zorg - m.flt.dwid / 2 * std::sin(m.flt.dip);
  const Vec g0{m.obs.xob(1) - e[0], m.obs.yob(1) - e[1], m.obs.zob(1) - h};
  const double r = std::sqrt(dot(g0, g0));
  const Vec g{g0[0] / r, g0[1] / r, g0[2] / r};  // from the source to the receiver
  const double ta = r / al, tb = r / be;
  const cplx ea = std::exp(iu * om * ta), eb = std::exp(iu * om * tb);
  // The near-field term: the spectrum of the integral of tau*M(t - tau) from R/alpha to R/beta.
  auto prim = [&](double tau) {
    return std::exp(iu * om * tau) * (tau / (iu * om) + 1.0 / (om * om));
  };
  const cplx near = mom * (prim(tb) - prim(ta));
  Reference f{};
  for (int n = 0; n < 3; ++n)
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) {
        const double dnp = n == p, dpq = p == q, dnq = n == q, ggg = g[n] * g[p] * g[q];
        const double an = 15 * ggg - 3 * g[n] * dpq - 3 * g[p] * dnq - 3 * g[q] * dnp;
        const double aip = 6 * ggg - g[n] * dpq - g[p] * dnq - g[q] * dnp;
        const double ais = 6 * ggg - g[n] * dpq - g[p] * dnq - 2 * g[q] * dnp;
        const double afs = (g[n] * g[p] - dnp) * g[q];
        const cplx ffar = (ggg / (al * al * al) * ea - afs / (be * be * be) * eb) * rate / r;
        const cplx fmid = (aip / (al * al) * ea - ais / (be * be) * eb) * mom / (r * r);
        const cplx scale = -iu * om * 2.0 * dc[p][q] / (4 * M_PI * ro);
        f.far[n] += scale * ffar;
        f.whole[n] += scale * (ffar + fmid + an / (r * r * r * r) * near);
      }
  return f;
}

// Relative difference |a - b|/|b| of two vectors.
double reldiff(const CVec& a, const CVec& b) {
  double d = 0, s = 0;
  for (int k = 0; k < 3; ++k) {
    d += std::norm(a[k] - b[k]);
    s += std::norm(b[k]);
  }
  return std::sqrt(d / s);
}

TEST(FarField, TheTestsDoubleCoupleIsTheProgramsTensor) {
  // The tensor built from the geometry above against mtens for the same angles.
  for (const Vec& a : {Vec{30, 90, 90}, Vec{30, 45, 90}, Vec{200, 60, -30}, Vec{-75, 20, 150}}) {
    SCOPED_TRACE(::testing::Message() << a[0] << " " << a[1] << " " << a[2]);
    Flt f;
    f.size_for(1, 1);
    f.strike = a[0] * kDeg;
    f.dip = a[1] * kDeg;
    f.rak(1, 1) = a[2] * kDeg;
    Ten3 en;
    mtens(f, 1, 1, en);
    const Ten dc = double_couple(f.strike, f.dip, f.rak(1, 1));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(en(i, j), dc[i - 1][j - 1], 1e-15);
  }
}

// One run: the mechanism, the source depth h, the receiver offset off, the stages, and the
// wave that carries the motion straight above the source.
struct Case {
  const char* name;
  double strike, dip, rake, h, off;
  bool statics;
  int icomb;
  bool swave;
};

TEST(FarField, SurfaceStraightAboveAPointSourceIsTwiceTheFarFieldToOrderOneOverKR) {
  const double al = kSolid.vp, be = kSolid.vs;
  // Relative size times k*R of the intermediate terms straight above the source (Aki &
  // Richards' radiation patterns at the axis): S carries 3 from its own intermediate term
  // and 2*(beta/alpha)^2 from that of P; P carries 4 and 3*(alpha/beta)^2.
  const double cint_s = 3 + 2 * (be / al) * (be / al), cint_p = 4 + 3 * (al / be) * (al / be);
  // Allowance times k*R for the curvature of the wave front at the free surface, the near
  // field and the surface waves, at k*R >= 25 of the carrying wave.
  const double cfs = 2.0, krmin = 25;
  // A vertical dip-slip fault: P nodal, S along the fault normal; a 45-degree thrust: S nodal,
  // P vertical. Totals of the dynamic integrand alone, and of the static terms plus the
  // regular integrand; the receiver exactly on the vertical, and 5 m off it.
  for (const Case& c : {
           Case{"dip-slip 15 km", 30, 90, 90, 15000, 0, false, 1, true},
           Case{"dip-slip 20 km", 30, 90, 90, 20000, 0, false, 1, true},
           Case{"dip-slip 15 km, static + regular", 30, 90, 90, 15000, 0, true, 0, true},
           Case{"dip-slip 15 km, 5 m off", 30, 90, 90, 15000, 5, false, 1, true},
           Case{"thrust 15 km", 30, 45, 90, 15000, 0, false, 1, false},
           Case{"thrust 20 km", 30, 45, 90, 20000, 0, false, 1, false},
           Case{"thrust 15 km, static + regular", 30, 45, 90, 15000, 0, true, 0, false},
       }) {
    SCOPED_TRACE(c.name);
    Job r;
    run(r, point_source(c.strike, c.dip, c.rake, c.h), c.statics, c.icomb, c.off);
    const Model& m = *r.m;
    const Ten dc = double_couple(m.flt.strike, m.flt.dip, m.flt.rak(1, 1));
    const double cw = c.swave ? be : al, cint = c.swave ? cint_s : cint_p;
    double lo_kr = 0, lo_ekr = 0, hi_kr = 0, hi_ekr = 0;  // at the smallest and largest k*R
    for (int io = 2; io <= m.freqf.NOM + 1; ++io) {
      const double kr = (io - 1) * m.freqf.dOM * c.h / cw;
      if (kr < krmin) continue;
      SCOPED_TRACE(::testing::Message() << "k*R " << kr);
      const Reference f = fields(m, dc, io);
      const CVec g{r.rt->gx(io, 1), r.rt->gy(io, 1), r.rt->gz(io, 1)};
      const double efar = reldiff(g, f.far), ewhole = reldiff(g, f.whole);
      EXPECT_LT(efar * kr, cint + cfs);
      EXPECT_LT(ewhole * kr, cfs);
      if (lo_kr == 0) lo_kr = kr, lo_ekr = efar * kr;
      hi_kr = kr;
      hi_ekr = efar * kr;
    }
    // k*R grows by a factor 3 or more over the frequencies; the error shrinks with it, like
    // 1/(k*R): its product with k*R changes by far less than that factor.
    ASSERT_GE(hi_kr, 2.9 * lo_kr);
    EXPECT_GT(hi_ekr / lo_ekr, 0.4);
    EXPECT_LT(hi_ekr / lo_ekr, 2.5);
  }
}

}  // namespace
}  // namespace rudav
