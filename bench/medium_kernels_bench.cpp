// Time of one rtshc + rtpsvc call pair for a five-layer medium, as in the static integrations.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "medium/kernels_c.hpp"

namespace rudav {
namespace {

// Five layers (the last the half-space), receiver in layer 2, source point in layer 4.
void fill(Model& m, Workspace& ws) {
  const double ro[5] = {2.0, 2.2, 2.5, 2.6, 2.7}, vp[5] = {1800, 2600, 3800, 4800, 6000};
  const double vs[5] = {900, 1400, 2100, 2700, 3400}, thk[5] = {80, 150, 300, 200, 0};
  m.strc.NL = 5;
  for (int j = 1; j <= 5; ++j) {
    m.strc.ro(j) = ro[j - 1];
    m.strc.vp(j) = vp[j - 1];
    m.strc.vs(j) = vs[j - 1];
    m.strc.qp(j) = 100.0;
    m.strc.qs(j) = 50.0;
    m.strc.fp(j) = 0.5;
    m.strc.fs(j) = 0.5;
    m.strc.thk(j) = thk[j - 1];
  }
  ws.soly.lrc = 2;
  ws.soly.zrl = 60.0;
  ws.soly.lsc = 4;
  ws.soly.zsl = 90.0;
}

void run(benchmark::State& state, cplx om) {
  auto m = std::make_unique<Model>();
  auto ws = std::make_unique<Workspace>();
  fill(*m, *ws);
  std::array<cplx, 2> vlx{};
  Mat2 urx, urz;
  std::ostringstream con, chk;
  Log log(con, chk);
  double k = 0.001;
  for (auto _ : state) {
    rtshc(*m, *ws, log, om, {k, 0.0}, vlx);
    rtpsvc(*m, *ws, log, om, {k, 0.0}, urx, urz);
    benchmark::DoNotOptimize(vlx);
    benchmark::DoNotOptimize(urx);
    benchmark::DoNotOptimize(urz);
    k = k < 0.05 ? k * 1.01 : 0.001;  // walk along the wavenumber axis
  }
}

void BM_rtshc_rtpsvc_dynamic(benchmark::State& state) {
  run(state, {12.0, 0.3});
}
void BM_rtshc_rtpsvc_static(benchmark::State& state) {
  run(state, {0.0, 0.3});
}
BENCHMARK(BM_rtshc_rtpsvc_dynamic);
BENCHMARK(BM_rtshc_rtpsvc_static);

}  // namespace
}  // namespace rudav
