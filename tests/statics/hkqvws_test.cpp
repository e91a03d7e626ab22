// The static-term driver against the analytic displacements of a rectangular dislocation in a
// homogeneous half-space, plus layered-medium checks and the r = 0 limit.
#include "statics/hkqvws.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "driver/dialogue.hpp"
#include "okada.hpp"
#include "statics/gauss.hpp"

namespace rudav {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

// A run of the static driver on a small model.
struct StaticRun {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
  std::unique_ptr<ResultTables> res;  // sized by run()
  std::ostringstream con, chk;
  Log log{con, chk};

  // Poisson solid (vp = sqrt(3) vs), large Q, fault of nstr x ndip sub-faults of unit slip.
  StaticRun(double strike, double dip, double rake, double zorg, int nstr, int ndip, double len,
            double wid) {
    Strc& s = m->strc;
    s.NL = 1;
    setlayer(1, 0.0);
    Flt& f = m->flt;
    f.strike = strike * kDeg;
    f.dip = dip * kDeg;
    f.slen = len;
    f.dwid = wid;
    f.Vr = 2800;
    f.xorg = 200;
    f.yorg = -100;
    f.zorg = zorg;
    Iflt& i = m->iflt;
    i.NSTR = nstr;
    i.NDIP = ndip;
    i.NF = nstr * ndip;
    i.ntw = 1;
    i.ngauss = 1;
    i.ISVFunc = 0;
    f.size_for(i.NF, 1);
    for (int j = 1; j <= i.NF; ++j) {
      f.FD(j, 1) = 1.0;
      f.rak(j, 1) = rake * kDeg;
    }
    f.RT(1, 1) = f.RT(2, 1) = 0.25;
    Freqf& q = m->freqf;
    q.dOM = 0.1;
    // Small enough that the delay factors exp(-omi*td) of the zero-frequency sample differ
    // from 1 by less than 1e-6: that sample is then the static displacement itself.
    q.omi = 1e-7;
    q.nom1 = 1;
    q.NOM = 0;
    m->hypo = {200, -100, zorg};
    m->wvnums.wkr1 = 40;
    m->wvnums.wkr0 = 40.0 / 100000;
    m->wvnums.wki1 = 20;
    m->wvnums.nint1 = 64;
    m->wvnums.nint2 = 32;
  }
  void setlayer(int l, double thk, double vs = 3464.0, double ro = 2.7) {
    Strc& s = m->strc;
    s.ro(l) = ro;
    s.vs(l) = vs;
    s.vp(l) = vs * std::sqrt(3.0);
    s.qs(l) = s.qp(l) = 1e7;
    s.fs(l) = s.fp(l) = 0;
    s.thk(l) = thk;
  }
  void points(const std::vector<std::array<double, 3>>& p) {
    m->obs.NOB = static_cast<int>(p.size());
    for (int i = 1; i <= m->obs.NOB; ++i) {
      m->obs.xob(i) = p[static_cast<std::size_t>(i - 1)][0];
      m->obs.yob(i) = p[static_cast<std::size_t>(i - 1)][1];
      m->obs.zob(i) = p[static_cast<std::size_t>(i - 1)][2];
    }
  }
  void run(const std::string& answers = "0\n0\n0\n", int threads = 1) {
    std::istringstream in(answers);
    io::RecordReader keys(in, "keyboard");
    Answers a;
    Dialogue ask(log, a, &keys);
    res = std::make_unique<ResultTables>(m->freqf.NOM + 1, m->obs.NOB, m->iflt.ntw);
    hkqvws(*m, *ws, log, ask.statics(*m), *res, threads);
  }
  std::array<double, 3> u(int iob) const {
    return {res->gxs(1, iob).real(), res->gys(1, iob).real(), res->gzs(1, iob).real()};
  }
  // The analytic displacement in this program's frame (z down, strike from x towards y,
  // origin at the deepest corner where the strike coordinate starts).
  std::array<double, 3> okada(int iob) const {
    const Flt& f = m->flt;
    okada::Fault o;
    o.alpha = 2.0 / 3.0;
    o.depth = f.zorg;
    o.dip = f.dip / kDeg;
    o.al1 = 0;
    o.al2 = m->iflt.NSTR * f.slen;
    o.aw1 = 0;
    o.aw2 = m->iflt.NDIP * f.dwid;
    o.disl = {std::cos(f.rak(1, 1)), std::sin(f.rak(1, 1)), 0.0};
    const double cs = std::cos(f.strike), ss = std::sin(f.strike);
    const double dx = m->obs.xob(iob) - f.xorg, dy = m->obs.yob(iob) - f.yorg;
    bool ok = false;
    const auto v = okada::dc3d(o, dx * cs + dy * ss, dx * ss - dy * cs, -m->obs.zob(iob), ok);
    EXPECT_TRUE(ok);
    return {v[0] * cs + v[1] * ss, v[0] * ss - v[1] * cs, -v[2]};
  }
};

struct Case {
  const char* name;
  double strike, dip, rake, zorg;
  int nstr, ndip;
  double len, wid;
  std::vector<std::array<double, 3>> pts;
};

class HalfSpace : public ::testing::TestWithParam<Case> {};

TEST_P(HalfSpace, MatchesTheAnalyticDislocation) {
  const Case& c = GetParam();
  StaticRun r(c.strike, c.dip, c.rake, c.zorg, c.nstr, c.ndip, c.len, c.wid);
  r.points(c.pts);
  r.run();
  double umax = 0;
  std::vector<std::array<double, 3>> ref;
  for (int i = 1; i <= r.m->obs.NOB; ++i) {
    ref.push_back(r.okada(i));
    for (double v : ref.back()) umax = std::max(umax, std::fabs(v));
  }
  for (int i = 1; i <= r.m->obs.NOB; ++i) {
    const auto u = r.u(i);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(u[static_cast<std::size_t>(k)],
                  ref[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k)], 1e-4 * umax)
          << c.name << " point " << i << " component " << k;
  }
  EXPECT_NE(r.con.str().find(" Static Displacements for X, Y & Z (m) ="), std::string::npos);
}

TEST(HalfSpaceDamped, StaticDisplacementsAreElasticWhateverTheDamping) {
  // The static displacement of each point is the elastostatic one for every omi: with omi 0.3
  // and receivers 6 to 20 km away (omi*r/vs up to 1.7) the SH part, too, must take its static
  // form, not the response at the frequency (0, omi) (which is 10 % off in the horizontal
  // components there).
  StaticRun r(30, 90, 0, 3000, 2, 1, 1000, 2000);
  r.m->freqf.omi = 0.3;
  r.points({{6000, 1500, 0}, {-4000, 9000, 0}, {14000, -12000, 0}, {3000, 20000, 0}});
  r.run();
  for (int i = 1; i <= r.m->obs.NOB; ++i) {
    const auto ref = r.okada(i);
    double umax = 0;
    for (double v : ref) umax = std::max(umax, std::fabs(v));
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r.res->ust(k + 1, i), ref[static_cast<std::size_t>(k)], 1e-3 * umax)
          << "point " << i << " component " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HalfSpace,
    ::testing::Values(
        // Buried vertical strike-slip fault, top at 1 km; surface points on both sides, one
        // beyond the strike end, one at depth beside the fault.
        Case{"strike-slip",
             30,
             90,
             0,
             3000,
             2,
             1,
             1000,
             2000,
             {{1200, 1500, 0}, {900, -1300, 0}, {3500, 1200, 0}, {829, 610, 2200}}},
        // Buried 45 degree thrust.
        Case{"thrust",
             0,
             45,
             90,
             3000,
             2,
             2,
             1000,
             1000,
             {{1000, 1500, 0}, {1000, -3500, 0}, {-800, -1000, 0}, {1200, -500, 3200}}},
        // Dipping fault (60 degrees, oblique slip) reaching the free surface.
        Case{"surface",
             60,
             60,
             45,
             2000 * std::sin(60 * kDeg),
             2,
             2,
             1000,
             1000,
             {{1500, 1500, 0}, {400, -1200, 0}, {-1500, 500, 0}, {1200, 300, 1500}}}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string s = i.param.name;
      for (char& ch : s)
        if (ch == '-') ch = '_';
      return s;
    });

// Largest absolute component over all observation points.
double umax(const StaticRun& r) {
  double u = 0;
  for (int i = 1; i <= r.m->obs.NOB; ++i)
    for (double v : r.u(i)) u = std::max(u, std::fabs(v));
  return u;
}

TEST(StaticLayered, IdenticalLayersReproduceTheHalfSpace) {
  const std::vector<std::array<double, 3>> pts = {
      {1000, 1500, 0}, {1200, -900, 700}, {-500, 300, 1500}, {900, 200, 2600}};
  StaticRun h(20, 50, 120, 3000, 2, 1, 1000, 1000);
  h.points(pts);
  h.run();
  StaticRun l(20, 50, 120, 3000, 2, 1, 1000, 1000);
  l.m->strc.NL = 3;
  l.setlayer(1, 800);
  l.setlayer(2, 1900);
  l.setlayer(3, 0);
  l.points(pts);
  l.run();
  const double big = umax(h);
  ASSERT_GT(big, 1e-3);
  for (int i = 1; i <= h.m->obs.NOB; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(l.u(i)[static_cast<std::size_t>(k)], h.u(i)[static_cast<std::size_t>(k)],
                  1e-6 * big)
          << "point " << i << " component " << k;
  // Layers that differ from the half-space by 10 % and then 1 % in their velocities: the
  // difference from the half-space shrinks in proportion.
  double diff[2] = {0, 0};
  for (int j = 0; j < 2; ++j) {
    const double e = j == 0 ? 0.1 : 0.01;
    StaticRun c(20, 50, 120, 3000, 2, 1, 1000, 1000);
    c.m->strc.NL = 3;
    c.setlayer(1, 800, 3464 * (1 - e));
    c.setlayer(2, 1900, 3464 * (1 + e));
    c.setlayer(3, 0);
    c.points(pts);
    c.run();
    for (int i = 1; i <= h.m->obs.NOB; ++i)
      for (int k = 0; k < 3; ++k)
        diff[j] = std::max(diff[j], std::fabs(c.u(i)[static_cast<std::size_t>(k)] -
                                              h.u(i)[static_cast<std::size_t>(k)]));
  }
  EXPECT_GT(diff[0], 1e-3 * big);
  EXPECT_LT(diff[1], 0.2 * diff[0]);
  EXPECT_GT(diff[1], 0.05 * diff[0]);
}

TEST(StaticLayered, ContinuousAcrossAnInterface) {
  // A slow layer of 1500 m over the half-space; the fault lies in the half-space. Points
  // 1 cm above, on and 1 cm below the interface give the same displacement, to a small
  // fraction of the change between points 50 m above and below it.
  StaticRun r(0, 70, 60, 4500, 2, 1, 1000, 1000);
  r.m->strc.NL = 2;
  r.setlayer(1, 1500, 2000, 2.3);
  r.setlayer(2, 0);
  r.points({{1200, 1800, 1499.99},
            {1200, 1800, 1500},
            {1200, 1800, 1500.01},
            {1200, 1800, 1450},
            {1200, 1800, 1550},
            {1200, 1800, 0}});
  r.run();
  const double big = umax(r);
  ASSERT_GT(big, 1e-3);
  double spread = 0;
  for (int k = 0; k < 3; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    spread = std::max(spread, std::fabs(r.u(4)[kk] - r.u(5)[kk]));
  }
  ASSERT_GT(spread, 1e-3 * big);
  for (int k = 0; k < 3; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    EXPECT_NEAR(r.u(1)[kk], r.u(2)[kk], 5e-3 * spread) << k;
    EXPECT_NEAR(r.u(3)[kk], r.u(2)[kk], 5e-3 * spread) << k;
  }
}

TEST(StaticDriver, ReceiverOnTheVerticalOfAGaussPoint) {
  // One small sub-fault as a point source (one Gauss point at its centre); receivers exactly
  // above and below the point (horizontal distance exactly 0), and 0.5 m beside them.
  StaticRun r(35, 60, 30, 1000, 1, 1, 10, 10);
  const Flt& f = r.m->flt;
  double xf = 0, yf = 0;
  gposs(f, std::cos(f.strike), std::sin(f.strike), std::cos(f.dip), 5.0, 5.0, xf, yf);
  r.points({{xf, yf, 0}, {xf, yf, 1600}, {xf + 0.5, yf, 0}, {xf, yf - 0.5, 1600}});
  r.run("0\n1\n");
  const double big = std::max(std::fabs(r.okada(1)[2]), std::fabs(r.okada(2)[2]));
  for (int i = 1; i <= 4; ++i) {
    const auto u = r.u(i), o = r.okada(i);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(u[static_cast<std::size_t>(k)], o[static_cast<std::size_t>(k)], 2e-4 * big)
          << "point " << i << " component " << k;
  }
  for (int k = 0; k < 3; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    EXPECT_NEAR(r.u(1)[kk], r.u(3)[kk], 5e-3 * big);
    EXPECT_NEAR(r.u(2)[kk], r.u(4)[kk], 5e-3 * big);
  }
  // On the vertical the integrand dies away within the first pass as it does 0.5 m beside
  // it: no range runs to the pass limit, and the evaluation counts are alike.
  EXPECT_EQ(r.chk.str().find("iter > 20"), std::string::npos);
  std::istringstream con(r.con.str());
  std::vector<int> nev;
  const std::string key = "Numbers of Wavenumber Integration Points for Range 1 & 2 =";
  for (std::string line; std::getline(con, line);)
    if (line.find(key) != std::string::npos)
      nev.push_back(std::stoi(line.substr(line.find('=') + 1)));
  ASSERT_EQ(nev.size(), 4u);
  EXPECT_LT(nev[0], 2 * nev[2]);
  EXPECT_LT(nev[1], 2 * nev[3]);
  // A receiver exactly at the Gauss point has no static field: the run stops with a message.
  StaticRun s(35, 60, 30, 1000, 1, 1, 10, 10);
  double za, zb;
  edgzs(s.m->flt, 0.0, 10.0, za, zb);
  s.points({{xf, yf, (za + zb) / 2}});
  EXPECT_THROW(s.run("0\n1\n"), RunStop);
  EXPECT_NE(s.con.str().find("coincides with a Gauss point"), std::string::npos);
}

TEST(StaticDriver, ThreadsChangeNoBit) {
  // Extended sources with variable Gauss points (elements of several sizes) and point sources,
  // three frequencies, four points: the texts and sums of one thread on two and five threads;
  // a point on a Gauss point (the third) stops every run after the same text.
  auto runs = [](const std::string& answers, int threads, bool stop) {
    auto r = std::make_unique<StaticRun>(30, 50, 70, 3000, 3, 2, 1200, 900);
    r->m->freqf.NOM = 2;
    const Flt& f = r->m->flt;
    double xf = 0, yf = 0;
    gposs(f, std::cos(f.strike), std::sin(f.strike), std::cos(f.dip), 600.0, 450.0, xf, yf);
    double za = 0, zb = 0;
    edgzs(f, 0.0, 900.0, za, zb);
    r->points({{500, 2000, 0},
               {900, 100, 0},
               {stop ? xf : 2500, stop ? yf : -800, stop ? (za + zb) / 2 : 300},
               {-1500, 600, 0}});
    if (stop) {
      EXPECT_THROW(r->run(answers, threads), RunStop);
    } else {
      r->run(answers, threads);
    }
    return r;
  };
  for (const bool stop : {false, true})
    for (const char* answers : {"0\n0\n0\n", "0\n1\n"}) {
      const auto one = runs(answers, 1, stop);
      const bool point = std::string(answers) == "0\n1\n";
      if (stop) {
        EXPECT_NE(one->con.str().find(point ? "coincides with a Gauss point"
                                            : "The observation point lies on the fault plane"),
                  std::string::npos);
      }
      for (const int threads : {2, 5}) {
        SCOPED_TRACE(std::string(answers) + std::to_string(threads) + (stop ? " stop" : ""));
        const auto r = runs(answers, threads, stop);
        EXPECT_TRUE(r->con.str() == one->con.str());
        EXPECT_TRUE(r->chk.str() == one->chk.str());
        for (int iob = 1; iob <= 4 && !stop; ++iob)
          for (int io = 1; io <= 3; ++io) {
            EXPECT_EQ(r->res->gxs(io, iob), one->res->gxs(io, iob));
            EXPECT_EQ(r->res->gys(io, iob), one->res->gys(io, iob));
            EXPECT_EQ(r->res->gzs(io, iob), one->res->gzs(io, iob));
          }
      }
    }
}

TEST(StaticDriver, IntegrandOutputModeDumpsAndStops) {
  // A scratch directory of this process: several checkouts may run the tests at once.
  const auto dir =
      std::filesystem::temp_directory_path() / ("rudav_statics_iout_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  StaticRun r(0, 90, 0, 3000, 2, 1, 1000, 1000);
  r.points({{500, 2000, 0}, {900, 100, 0}});
  EXPECT_THROW(r.run("1\n1\n300, 0, 2500\n"), RunStop);
  std::filesystem::current_path(old);
  const std::string t = r.con.str();
  EXPECT_NE(t.find("   Source Location (x,y,z: m)=    500.0000   2000.0000      0.0000"),
            std::string::npos);
  EXPECT_NE(t.find(" Static Green Function:\n GXS = "), std::string::npos);
  EXPECT_NE(t.find(" axis), respectively.\n"), std::string::npos);
  EXPECT_EQ(t.find("Static Displacements"), std::string::npos);
  std::ifstream d1(dir / "sint1_d"), d2(dir / "sint2_d");
  std::string row;
  int n1 = 0;
  while (std::getline(d1, row)) ++n1;
  EXPECT_EQ(n1, r.ws->counters.nev1);
  EXPECT_TRUE(d2.good());
  std::filesystem::remove_all(dir);
  // Only the first Gauss point's first window and frequency were added.
  EXPECT_NE(r.res->gxs(1, 1), cplx(0.0));
  EXPECT_EQ(r.res->gxs(1, 2), cplx(0.0));
}

TEST(StaticDriver, IntegrandPointAboveTheSurfaceIsRefused) {
  // The integrand point stands for a source point: above the surface it is an input error
  // naming the answer's line, raised before any dump file is opened.
  StaticRun r(0, 90, 0, 3000, 1, 1, 1000, 1000);
  r.points({{500, 2000, 0}});
  try {
    r.run("1\n1\n300, 0, -0.5\n");
    ADD_FAILURE() << "point above the surface accepted";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "keyboard");
    EXPECT_EQ(e.line(), 3);
  }
  EXPECT_EQ(r.res->gxs(1, 1), cplx(0.0));
}

TEST(StaticDriver, CapacityChecksAndDialogue) {
  StaticRun r(0, 90, 0, 3000, 1, 1, 1000, 1000);
  r.points({{500, 2000, 0}});
  r.m->strc.NL = 21;
  EXPECT_THROW(r.run(), RunStop);
  EXPECT_EQ(r.chk.str(), "  FROM HKQVWs:NL>NC !!!!!!!!!!\n  NL,NC= 21 20\n");
  StaticRun q(0, 90, 0, 3000, 1, 1, 1000, 1000);
  q.points({{500, 2000, 0}, {700, 2000, 0}});
  q.run("0\n0\n0\n");
  const std::string t = q.con.str();
  EXPECT_EQ(t.find("\n From HKQVWs:\n Output Static Integrands?\n"), 0u);
  EXPECT_NE(t.find("Select Type of Gauss Integration Points"), std::string::npos);
  EXPECT_NE(t.find(" Observation Point Number =  2"), std::string::npos);
  EXPECT_NE(t.find(" Static Displacements for X, Y & Z (m) ="), std::string::npos);
  // The point-source option skips the Gauss-point question.
  StaticRun p(0, 90, 0, 3000, 1, 1, 1000, 1000);
  p.points({{500, 2000, 0}});
  p.run("0\n1\n");
  EXPECT_EQ(p.con.str().find("Select Type of Gauss"), std::string::npos);
  EXPECT_NE(p.con.str().find(" Total Number of Gauss Points on Fault  =      1"),
            std::string::npos);
}

// The values of the console lines " Static Displacements for X, Y & Z (m) =", point by point.
std::vector<std::array<double, 3>> console_statics(const StaticRun& r) {
  std::vector<std::array<double, 3>> v;
  std::istringstream s(r.con.str());
  const std::string key = " Static Displacements for X, Y & Z (m) =";
  for (std::string l; std::getline(s, l);)
    if (l.rfind(key, 0) == 0) {
      std::array<double, 3> u{};
      std::istringstream(l.substr(key.size())) >> u[0] >> u[1] >> u[2];
      v.push_back(u);
    }
  return v;
}

TEST(StaticDriver, ConsoleShowsTheStaticDisplacementAndTheFileItsDampedTransform) {
  // With a 2 s triangle, rupture delays and omi = 0.3 the zero-frequency sample is the damped
  // transform, well below the static displacement; the console line shows the sum without
  // delays and source spectrum: the zero-frequency sample of an impulsive source slipping
  // everywhere at once. The replaced program showed the zero-frequency sample.
  auto setup = [](StaticRun& r) {
    r.points({{1500, 1500, 0}, {-1500, 500, 0}});
    r.m->freqf.omi = 0.3;
  };
  StaticRun impulse(60, 60, 45, 2000 * std::sin(60 * kDeg), 2, 2, 1000, 1000);
  setup(impulse);
  impulse.m->flt.RT(1, 1) = impulse.m->flt.RT(2, 1) = 0;
  impulse.m->flt.Vr = 1e300;
  impulse.run();
  for (const bool legacy : {false, true}) {
    StaticRun r(60, 60, 45, 2000 * std::sin(60 * kDeg), 2, 2, 1000, 1000);
    setup(r);
    r.m->flt.RT(1, 1) = r.m->flt.RT(2, 1) = 1.0;
    r.m->legacy_spectra = legacy;
    r.run();
    const auto shown = console_statics(r);
    ASSERT_EQ(shown.size(), 2u);
    for (int i = 1; i <= 2; ++i) {
      const auto ref = impulse.u(i), zero = r.u(i);
      for (std::size_t k = 0; k < 3; ++k) {
        const double want = legacy ? zero[k] : ref[k];  // to the four digits of E12.4
        EXPECT_NEAR(shown[static_cast<std::size_t>(i - 1)][k], want, 5e-4 * std::fabs(want))
            << "legacy " << legacy << " point " << i << " component " << k;
        if (std::fabs(ref[k]) > 0.1 * umax(impulse)) {
          EXPECT_LT(std::fabs(zero[k]), 0.9 * std::fabs(ref[k])) << i << " " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rudav
