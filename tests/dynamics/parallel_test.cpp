// The dynamic-term driver on several threads and with its store of kernels per source depth:
// the same results, texts and evaluation counts as on one thread computing every kernel, also
// when the run stops part-way or dumps integrands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors.hpp"
#include "driver/dialogue.hpp"
#include "dynamics/dynamic_terms.hpp"
#include "dynamics/scenario.hpp"
#include "dynamics/wavenumbers.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
using testing::build;
using testing::Job;
using testing::poles;
using testing::Scene;

// How one run of the driver went.
struct Outcome {
  bool stopped = false;
  std::string dump;  // the integrand dump, in integrand-output mode
};

// Runs the driver on `threads` threads with the console answers; `slots` limits the store of
// kernels (0: every kernel computed).
Outcome drive(Job& r, const std::string& answers, int threads, int slots) {
  const fs::path dir = testing::scratch("parallel");
  r.ws->kcache.most = slots;
  std::istringstream in(answers);
  io::RecordReader keys(in, "keyboard");
  Outcome o;
  try {
    Answers a;
    Dialogue ask(r.log, a, &keys);
    hkqvwd(*r.m, *r.ws, r.log, ask.dynamics(*r.m), *r.rt, dir, threads);
  } catch (const RunStop&) {
    o.stopped = true;
  }
  std::ifstream f(dir / "dint_d");
  std::stringstream text;
  text << f.rdbuf();
  o.dump = text.str();
  fs::remove_all(dir);
  return o;
}

// Expects the same texts, totals and evaluation counts from two runs of the same model.
void expect_same(const Job& a, const Job& b) {
  EXPECT_TRUE(a.con.str() == b.con.str());
  EXPECT_TRUE(a.chk.str() == b.chk.str());
  EXPECT_EQ(a.ws->nevd, b.ws->nevd);
  for (int iob = 1; iob <= a.m->obs.NOB; ++iob)
    for (int io = 1; io <= a.m->freqf.NOM + 1; ++io) {
      ASSERT_EQ(a.rt->gx(io, iob), b.rt->gx(io, iob)) << io << " " << iob;
      ASSERT_EQ(a.rt->gy(io, iob), b.rt->gy(io, iob)) << io << " " << iob;
      ASSERT_EQ(a.rt->gz(io, iob), b.rt->gz(io, iob)) << io << " " << iob;
    }
}

// Three receiver depths (tables rebuilt), four Gauss points per direction on two dip rows
// (eight source depths, more than a store of three slots holds), five frequencies.
Scene deep_scene() {
  Scene s = testing::identical_stack();
  s.points = {{1500, 500, 0}, {1600, -300, 0}, {-800, 900, 800}, {300, 2000, 0}};
  s.ngauss = 4;
  s.nstr = 2;
  return s;
}

TEST(Parallel, ThreadsAndTheKernelStoreChangeNoBit) {
  struct Case {
    int threads, slots;
  };
  // The reference computes every kernel on one thread; the store is used in full, with
  // constant eviction (three slots) and on two to nine threads (more than the frequencies);
  // on the panels and on the uniform grid, whose halvings the receivers share.
  for (const bool uniform : {false, true})
    for (int igs : {0, 1}) {
      const std::string answers = "0\n0\n" + std::to_string(igs) + "\n";
      Job ref;
      build(ref, deep_scene());
      ref.m->intg.uniform = uniform;
      poles(ref, ref.m->intg.crmin);
      drive(ref, answers, 1, 0);
      for (const Case c :
           {Case{1, Kcache::kSlots}, Case{1, 3}, Case{2, 3}, Case{3, Kcache::kSlots}, Case{9, 0}}) {
        SCOPED_TRACE(std::to_string(uniform) + " " + std::to_string(igs) + " " +
                     std::to_string(c.threads) + " " + std::to_string(c.slots));
        Job r;
        build(r, deep_scene());
        r.m->intg.uniform = uniform;
        poles(r, r.m->intg.crmin);
        EXPECT_FALSE(drive(r, answers, c.threads, c.slots).stopped);
        expect_same(ref, r);
      }
    }
}

TEST(Parallel, AGridBeyondItsCapacityStopsTheRunBeforeAnyFrequency) {
  // Sample 4 gets 90 poles spread over the first range: its grid grows past 9913 points while
  // samples 2 and 3 stay below; every grid is laid before the first frequency is integrated,
  // so the run stops with the stop's line and no frequency's text, on any thread count.
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    Scene s = testing::half_space();
    s.n1 = 100;
    s.n2 = 4500;
    Job r;
    build(r, s);
    poles(r, r.m->intg.crmin);
    const int io = 4;
    const double om = (io - 1) * r.m->freqf.dOM, dw1 = 1.2 * om / r.m->intg.crmin / s.n1;
    r.m->pole.NW(io) = 90;
    for (int j = 1; j <= 90; ++j) r.m->pole.CS(io, j) = om / ((95 - j + 0.5) * dw1);
    ASSERT_EQ(r.m->freqf.NOM + 1, 5);
    EXPECT_TRUE(drive(r, "0\n0\n0\n", threads, Kcache::kSlots).stopped);
    const std::string con = r.con.str(), chk = r.chk.str();
    const std::string stop = " FROM HKQVWd: NWN > 9913 !!!\n";
    ASSERT_GE(chk.size(), stop.size());
    EXPECT_EQ(chk.substr(chk.size() - stop.size()), stop);
    EXPECT_EQ(con.find(" Omega,"), std::string::npos) << con;
    if (threads == 1) continue;
    Job one;
    build(one, s);
    poles(one, one.m->intg.crmin);
    one.m->pole = r.m->pole;
    drive(one, "0\n0\n0\n", 1, Kcache::kSlots);
    EXPECT_TRUE(one.con.str() == con);
    EXPECT_TRUE(one.chk.str() == chk);
  }
}

TEST(Parallel, IntegrandOutputIsTheSameOnSeveralThreads) {
  Outcome o[2];
  Job r[2];
  for (int i = 0; i < 2; ++i) {
    build(r[i], testing::half_space());
    poles(r[i], r[i].m->intg.crmin);
    o[i] = drive(r[i], "0\n1\n100, 200, 700\n0.6\n0\n", i == 0 ? 1 : 3, Kcache::kSlots);
    EXPECT_TRUE(o[i].stopped);
  }
  EXPECT_GT(o[0].dump.size(), 1000u);
  EXPECT_TRUE(o[0].dump == o[1].dump);
  EXPECT_TRUE(r[0].con.str() == r[1].con.str());
  EXPECT_TRUE(r[0].chk.str() == r[1].chk.str());
}

}  // namespace
}  // namespace rudav
