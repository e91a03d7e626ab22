// The kernels allocate nothing: every working array lives in the Workspace.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>

#include "medium/kernel_eval.hpp"
#include "medium/media.hpp"

namespace {
// Allocations made through the global operator new since program start.
std::atomic<long> g_allocations{0};
}  // namespace

// Replaces the global allocator for the whole test program; the default array form of new also
// ends up here. Zero bytes are raised to one because malloc(0) may return null, which would be
// taken for exhausted memory. Relaxed order suffices, as the counter guards no other data.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc{};
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace rudav {
namespace {

TEST(Kernels, AllocateNothing) {
  testing::Bench b;
  testing::set_medium(*b.m, {{2.0, 1800.0, 60.0, 0.5, 900.0, 30.0, 0.5, 80.0},
                             {2.2, 2600.0, 80.0, 0.5, 1400.0, 40.0, 0.5, 150.0},
                             {2.7, 6000.0, 200.0, 0.1, 3400.0, 100.0, 0.1, 0.0}});
  Model& m = *b.m;
  Workspace& ws = *b.ws;
  ws.soly = {30.0, 20.0, 2, 1};
  std::array<cplx, 2> vlx{};
  Mat2 urx, urz;
  std::ostringstream con, chk;
  Log log(con, chk);
  // Read only after the model, workspace and log streams exist, so their own allocations stay out
  // of the difference.
  const long before = g_allocations.load();
  for (cplx om : {cplx(12.0, 0.3), cplx(0.0, 0.3)}) {
    rtshc(m, ws, log, om, {0.01, 0.001}, vlx);
    rtpsvc(m, ws, log, om, {0.01, 0.001}, urx, urz);
  }
  // Taken before the probe, so that the probe is counted separately.
  const long after = g_allocations.load();
  EXPECT_EQ(after - before, 0);
  // The counter does see allocations.
  auto probe = std::make_unique<std::array<double, 64>>();
  // The array of 64 doubles is one heap block, hence exactly 1. The check above must pass without
  // allocating, or this count would be higher.
  EXPECT_EQ(g_allocations.load() - after, 1);
  EXPECT_TRUE(std::isfinite(std::abs(vlx[0])) && std::isfinite(std::abs(urz(2, 1))));
}

}  // namespace
}  // namespace rudav
