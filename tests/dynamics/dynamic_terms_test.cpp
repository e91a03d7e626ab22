// The dynamic-term driver: physics checks on small complete runs (identical layers against the
// half-space, the low-frequency limit, regular against full integrand) and its bookkeeping
// (zero-frequency copy, sub-faults without slip, table reuse, integrand output, limits).
#include "dynamics/dynamic_terms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors.hpp"
#include "driver/dialogue.hpp"
#include "dynamics/scenario.hpp"

namespace rudav {
namespace {

using testing::build;
using testing::half_space;
using testing::identical_stack;
using testing::Job;
using testing::kHalf;
using testing::poles;
using testing::Pt;
using testing::Scene;

// The dialogue of the dynamic terms answered from keys.
DynamicChoices ask_dynamics(Job& r, io::RecordReader& keys) {
  Answers a;
  Dialogue ask(r.log, a, &keys);
  return ask.dynamics(*r.m);
}

// Runs the dynamic terms alone (static tables zero) with the integrand combination icomb.
void run(Job& r, const Scene& s, bool statics, int icomb, int igs = 0) {
  ASSERT_FALSE(statics);
  build(r, s);
  poles(r, r.m->intg.crmin);
  hkqvwd(*r.m, *r.ws, r.log, DynamicChoices{.icomb = icomb, .igs = igs}, *r.rt);
}

TEST(Hkqvwd, ZeroFrequencyTakesTheDampedTransformAndStaticTablesAreAdded) {
  // Sample 1 of the totals is the damped transform at (0, omi) that the static driver formed
  // with the dynamic layer matrices (gt0); the replaced program copied the static sample. The
  // other samples add the static tables.
  Scene s = half_space();
  Job a, b, legacy;
  for (Job* r : {&a, &b, &legacy}) {
    build(*r, s);
    poles(*r, r->m->intg.crmin);
  }
  legacy.m->legacy_spectra = true;
  // Arbitrary static tables.
  for (Job* r : {&a, &legacy})
    for (int iob = 1; iob <= 3; ++iob) {
      for (int io = 1; io <= a.m->freqf.NOM + 1; ++io) {
        r->rt->gxs(io, iob) = cplx(io, iob);
        r->rt->gys(io, iob) = cplx(-iob, 2.0 * io);
        r->rt->gzs(io, iob) = cplx(0.5 * io, 0.25);
      }
      for (int c = 1; c <= 3; ++c) r->rt->gt0(c, iob) = cplx(c, -iob);
    }
  for (Job* r : {&a, &b, &legacy}) hkqvwd(*r->m, *r->ws, r->log, DynamicChoices{}, *r->rt);
  for (int iob = 1; iob <= 3; ++iob) {
    EXPECT_EQ(a.rt->gx(1, iob), cplx(1, -iob));
    EXPECT_EQ(a.rt->gy(1, iob), cplx(2, -iob));
    EXPECT_EQ(a.rt->gz(1, iob), cplx(3, -iob));
    EXPECT_EQ(legacy.rt->gx(1, iob), legacy.rt->gxs(1, iob));
    EXPECT_EQ(legacy.rt->gz(1, iob), legacy.rt->gzs(1, iob));
    EXPECT_EQ(b.rt->gx(1, iob), 0.0);
    for (int io = 2; io <= a.m->freqf.NOM + 1; ++io) {
      EXPECT_NE(b.rt->gx(io, iob), 0.0);
      EXPECT_EQ(a.rt->gx(io, iob), b.rt->gx(io, iob) + a.rt->gxs(io, iob));
      EXPECT_EQ(a.rt->gy(io, iob), b.rt->gy(io, iob) + a.rt->gys(io, iob));
      EXPECT_EQ(a.rt->gz(io, iob), b.rt->gz(io, iob) + a.rt->gzs(io, iob));
    }
  }
  EXPECT_NE(a.con.str().find(" static, dynamic & total (io,iob) 1 3"), std::string::npos);
}

TEST(Hkqvwd, SubFaultsWithoutSlipCostNothing) {
  // The fault of one sub-fault, and the same with a second sub-fault without slip beside it.
  Scene one = half_space(), two = half_space();
  one.ndip = 1;
  two.ndip = 1;
  two.nstr = 2;
  two.slip = {1.0, 0.0};
  Job a, b;
  run(a, one, false, 0);
  run(b, two, false, 0);
  EXPECT_EQ(a.ws->nevd, b.ws->nevd);
  for (int iob = 1; iob <= 3; ++iob)
    for (int io = 1; io <= a.m->freqf.NOM + 1; ++io) {
      EXPECT_EQ(a.rt->gx(io, iob), b.rt->gx(io, iob));
      EXPECT_EQ(a.rt->gz(io, iob), b.rt->gz(io, iob));
    }
}

TEST(Hkqvwd, ReceiversAtTheSameDepthShareTheTablesAndOthersRebuildThem) {
  // Points 1 and 2 at the surface, 3 deeper, 4 back at the surface: every point must get
  // what a run of that point alone gives.
  Scene s = identical_stack();
  s.points = {{1500, 500, 0}, {1600, -300, 0}, {-800, 900, 800}, {300, 2000, 0}};
  Job all;
  run(all, s, false, 0);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Scene t = s;
    t.points = {s.points[static_cast<std::size_t>(k)]};
    Job one;
    run(one, t, false, 0);
    for (int io = 2; io <= all.m->freqf.NOM + 1; ++io) {
      EXPECT_EQ(all.rt->gx(io, k + 1), one.rt->gx(io, 1));
      EXPECT_EQ(all.rt->gy(io, k + 1), one.rt->gy(io, 1));
      EXPECT_EQ(all.rt->gz(io, k + 1), one.rt->gz(io, 1));
    }
  }
}

// Runs the driver in integrand-output mode with the given output frequency; the dump goes to
// a scratch directory whose dint_d text is returned.
std::string dump_run(Job& r, double ofreq, bool& stopped) {
  namespace fs = std::filesystem;
  build(r, half_space());
  poles(r, r.m->intg.crmin);
  const fs::path dir = testing::scratch("dint");
  std::istringstream in("0\n1\n100, 200, 700\n" + std::to_string(ofreq) + "\n0\n");
  io::RecordReader keys(in, "keyboard");
  stopped = false;
  try {
    hkqvwd(*r.m, *r.ws, r.log, ask_dynamics(r, keys), *r.rt, dir);
  } catch (const RunStop&) {
    stopped = true;
  }
  std::ifstream f(dir / "dint_d");
  std::stringstream text;
  text << f.rdbuf();
  fs::remove_all(dir);
  return text.str();
}

TEST(Hkqvwd, IntegrandOutputDumpsOnePointAndStops) {
  Job r;
  bool stopped = false;
  // df0 = dOM/2pi = 1/3.2 Hz: 0.6 Hz is nearest to sample 3 (0.625 Hz).
  const std::string dump = dump_run(r, 0.6, stopped);
  EXPECT_TRUE(stopped);
  std::istringstream lines(dump);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    ASSERT_EQ(line.size(), 372u) << n;
  }
  EXPECT_EQ(n, static_cast<int>(r.ws->nevd));
  EXPECT_GT(n, 2);
  const std::string con = r.con.str();
  EXPECT_NE(con.find(" Actual Output Frequency (Hz) =  0.625"), std::string::npos) << con;
  EXPECT_NE(con.find(" Dynamic Green function:\n GX0 ("), std::string::npos) << con;
  EXPECT_NE(con.find(" Integrand data are stored in dint_d."), std::string::npos);
}

TEST(Hkqvwd, IntegrandOutputWithoutAUsableSampleSaysSo) {
  struct Case {
    double ofreq;
    bool stops;
    const char* says;
  };
  // Samples at 0, 0.3125, ..., 1.25 Hz (NOM = 4).
  for (Case c : {Case{0.1, false, "zero-frequency sample"}, Case{1.5, true, "outside the computed"},
                 Case{20000.0, true, "outside the computed"}}) {
    SCOPED_TRACE(c.ofreq);
    Job r;
    bool stopped = false;
    const std::string dump = dump_run(r, c.ofreq, stopped);
    EXPECT_EQ(stopped, c.stops);
    EXPECT_EQ(dump, "");
    EXPECT_NE(r.con.str().find(c.says), std::string::npos) << r.con.str();
    EXPECT_NE(r.chk.str().find(c.says), std::string::npos);
    EXPECT_EQ(r.ws->nevd, 0);
  }
}

TEST(Hkqvwd, CapacitiesOfLayersPointsAndSubFaults) {
  struct Case {
    int nl, nob, nstr;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {20, 91, 7023, ""},
      {21, 1, 1, "  FROM HKQVW:NL>NC !!!!!!!!!!\n  NL,NC= 21 20\n"},
      {1, 92, 1, "  FROM HKQVW:NOB>NC !!!!!!!!!!\n  NOB,NC= 92 91\n"},
      {1, 1, 7024, "  FROM HKQVW:NF>NC !!!!!!!!!!\n  NF,NC= 7024 7023\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Scene s;
    s.layers.assign(static_cast<std::size_t>(std::min(c.nl, kMaxLayers)), kHalf);
    s.points.assign(static_cast<std::size_t>(std::min(c.nob, kMaxPoints)), Pt{100, 200, 0});
    s.ndip = 1;
    s.nstr = std::min(c.nstr, kMaxSubFaults);
    s.tmin = 100;  // NOM = 0: only the zero-frequency sample
    Job r;
    build(r, s);
    r.m->strc.NL = c.nl;
    r.m->obs.NOB = c.nob;
    r.m->iflt.NF = c.nstr;
    if (c.message.empty()) {
      hkqvwd(*r.m, *r.ws, r.log, DynamicChoices{}, *r.rt);
      EXPECT_EQ(r.chk.str(), "\n from HKQVW:\n");
    } else {
      EXPECT_THROW(hkqvwd(*r.m, *r.ws, r.log, DynamicChoices{}, *r.rt), RunStop);
      EXPECT_EQ(r.chk.str(), c.message);
    }
  }
}

TEST(Hkqvwd, ARowAboveTheSurfaceStopsWithItsMessageOnTheConsole) {
  // Row 2 of a fault whose deepest edge is 900 m deep rises 312 m above the surface: the run
  // stops at that row, after the static-limit tables were made for the rows before it.
  Scene s;
  s.layers = {kHalf};
  s.points = {Pt{100, 200, 0}};
  s.zorg = 900;
  Job r;
  build(r, s);
  EXPECT_THROW(hkqvwd(*r.m, *r.ws, r.log, DynamicChoices{}, *r.rt), RunStop);
  EXPECT_NE(r.con.str().find("Fault Depth is less than 0!: Dip Number= 2"), std::string::npos);
}

TEST(Hkqvwd, DynamicDistributionFollowsTheWavelength) {
  // Wavelengths of 6.4 km down to 1.6 km against sub-faults of 800 m x 700 m: the dynamic rule
  // takes 1 x 1, 1 x 1, 1 x 2 and 2 x 2 points where the fixed rule takes 2 x 2 throughout.
  Job fixed, dyn;
  run(fixed, half_space(), false, 0, 0);
  run(dyn, half_space(), false, 0, 1);
  EXPECT_LT(dyn.ws->nevd, fixed.ws->nevd * 3 / 4);
  const std::string con = dyn.con.str();
  // Three lines per dip row and frequency, for the first observation point only.
  std::size_t n = 0;
  for (std::size_t at = con.find("  Gauss Points per Sub-Fault along W ="); at != std::string::npos;
       at = con.find("  Gauss Points per Sub-Fault along W =", at + 1))
    ++n;
  EXPECT_EQ(n, static_cast<std::size_t>(2 * dyn.m->freqf.NOM));
  for (const char* line : {"  Gauss Points per Sub-Fault along W =     0.22 ->  1",
                           "  Gauss Points per Sub-Fault along L =     0.75 ->  2",
                           "  Gauss Points per Sub-Fault along W =     0.88 ->  2"})
    EXPECT_NE(con.find(line), std::string::npos) << line;
}

TEST(Hkqvwd, PointsAtAnEarlierDistanceTakeItsIntegralsAndNoOtherPointDoes) {
  // A repeated station has the distances and depths of the first one, so its integrals are
  // those formed for it (no new evaluation); a station of another distance, or at the same
  // place but another depth, is integrated as in a run of its own.
  Scene one = half_space();
  Scene twice = one;
  const Pt p1 = one.points[0];
  twice.points = {p1, one.points[1], p1, Pt{p1.x, p1.y, 800}};
  one.points = {p1, one.points[1], Pt{p1.x, p1.y, 800}};
  Job a, b;
  run(a, one, false, 0);
  run(b, twice, false, 0);
  const auto same = [&](int ia, int ib) {
    for (int io = 1; io <= a.m->freqf.NOM + 1; ++io) {
      ASSERT_EQ(a.rt->gx(io, ia), b.rt->gx(io, ib)) << ia << " " << ib << " " << io;
      ASSERT_EQ(a.rt->gy(io, ia), b.rt->gy(io, ib)) << ia << " " << ib << " " << io;
      ASSERT_EQ(a.rt->gz(io, ia), b.rt->gz(io, ib)) << ia << " " << ib << " " << io;
    }
  };
  same(1, 1);
  same(2, 2);
  same(1, 3);
  same(3, 4);
  EXPECT_EQ(a.ws->nevd, b.ws->nevd);
}

TEST(Hkqvwd, PointsWithinTheSharedDistanceTakeTheIntegralsOfTheFirst) {
  // A station moved by 0.1 micrometre lies at most that much nearer to or farther from every
  // Gauss point: it takes the first one's integrals (no evaluation). Moved by 1 cm it lies beyond
  // the shared distance (a tenth of the tolerance over the grid's end, at most a few millimetres
  // here) and is integrated anew.
  Scene one = half_space();
  const Pt p1 = one.points[0];
  const Pt nudged{p1.x + 1e-7, p1.y, 0};
  const Pt out{p1.x + 1e-2, p1.y, 0};
  one.points = {p1};
  Scene near = one, far = one;
  near.points = {p1, nudged};
  far.points = {p1, out};
  Job a, b, c;
  run(a, one, false, 0);
  run(b, near, false, 0);
  run(c, far, false, 0);
  EXPECT_EQ(b.ws->nevd, a.ws->nevd);
  EXPECT_GT(c.ws->nevd, a.ws->nevd * 3 / 2);
  for (int io = 2; io <= a.m->freqf.NOM + 1; ++io) {
    const double big = std::abs(a.rt->gz(io, 1));
    ASSERT_GT(big, 0.0);
    EXPECT_LT(std::abs(b.rt->gz(io, 2) - a.rt->gz(io, 1)), 1e-6 * big) << io;
  }
}

TEST(Hkqvwd, TimeWindowsAddWithTheirDelays) {
  // A second window equal to the first, dtw later: every dynamic spectrum becomes the
  // one-window spectrum times 1 + exp(i*om*dtw).
  Scene s = half_space();
  Job one, two;
  run(one, s, false, 0);
  build(two, s);
  poles(two, two.m->intg.crmin);
  Model& m = *two.m;
  m.iflt.ntw = 2;
  m.flt.size_for(m.iflt.NF, 2);
  m.flt.dtw = 0.4;
  m.flt.RT(1, 2) = m.flt.RT(1, 1);
  m.flt.RT(2, 2) = m.flt.RT(2, 1);
  for (int j = 1; j <= m.iflt.NF; ++j) {
    m.flt.FD(j, 2) = m.flt.FD(j, 1);
    m.flt.rak(j, 2) = m.flt.rak(j, 1);
  }
  hkqvwd(m, *two.ws, two.log, DynamicChoices{}, *two.rt);
  for (int iob = 1; iob <= m.obs.NOB; ++iob)
    for (int io = 2; io <= m.freqf.NOM + 1; ++io) {
      const cplx om((io - 1) * m.freqf.dOM, m.freqf.omi);
      const cplx f = 1.0 + std::exp(cplx(0, 1) * om * 0.4);
      for (const auto& [a, b] :
           {std::pair{&one.rt->gx, &two.rt->gx}, std::pair{&one.rt->gy, &two.rt->gy},
            std::pair{&one.rt->gz, &two.rt->gz}}) {
        const cplx want = (*a)(io, iob) * f;
        EXPECT_NEAR(std::abs((*b)(io, iob) - want), 0.0, 1e-12 * std::abs(want))
            << io << " " << iob;
      }
    }
}

TEST(Hkqvwd, RefusesUnusableAnswers) {
  // An integrand combination other than 0, 1, 2, and an integrand point above the free
  // surface: input errors naming the answer's line, before any dump file is opened.
  namespace fs = std::filesystem;
  const struct {
    const char* answers;
    int line;
  } cases[] = {{"3\n0\n0\n", 1}, {"0\n1\n100, 200, -0.5\n0.6\n0\n", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Job r;
    build(r, half_space());
    const fs::path dir = testing::scratch("refuse");
    std::istringstream in(c.answers);
    io::RecordReader keys(in, "keyboard");
    try {
      hkqvwd(*r.m, *r.ws, r.log, ask_dynamics(r, keys), *r.rt, dir);
      ADD_FAILURE() << "answers accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "keyboard");
      EXPECT_EQ(e.line(), c.line);
    }
    EXPECT_FALSE(fs::exists(dir / "dint_d"));
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace rudav
