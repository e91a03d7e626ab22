// Static-limit kernels of a source point and receiver from piecewise Chebyshev series.
#include "medium/static_limit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "medium/kernels_c.hpp"
#include "medium/layer_lookup.hpp"

namespace rudav {
namespace {

constexpr int kN = LimitTable::kOrder, kP = LimitTable::kParts;

// The ten kernel values as twenty real parts, displacements first (parts 0-9), then tractions.
void to_parts(const LimitKernels& k, double* p) {
  const cplx v[10] = {k.vlx[0], k.urx(1, 1), k.urx(2, 1), k.urz(1, 1), k.urz(2, 1),
                      k.vlx[1], k.urx(1, 2), k.urx(2, 2), k.urz(1, 2), k.urz(2, 2)};
  for (int i = 0; i < 10; ++i) {
    p[2 * i] = v[i].real();
    p[2 * i + 1] = v[i].imag();
  }
}

void from_parts(const double* p, LimitKernels& k) {
  cplx* v[10] = {&k.vlx[0], &k.urx(1, 1), &k.urx(2, 1), &k.urz(1, 1), &k.urz(2, 1),
                 &k.vlx[1], &k.urx(1, 2), &k.urx(2, 2), &k.urz(1, 2), &k.urz(2, 2)};
  for (int i = 0; i < 10; ++i) *v[i] = cplx(p[2 * i], p[2 * i + 1]);
}

// One panel's series and what its test reads: per part the largest sampled modulus of its
// complex value and the size of the series' last two terms.
struct Panel {
  double a = 0, b = 0;
  double coef[kN * kP];
  double peak[kP], tail[kP];
};

// The kernels at (0, omi) and real wavenumber k as parts, from rtshc and rtpsvc.
void kernels_at(const Model& m, Workspace& ws, Log& log, double k, double* parts) {
  const cplx om0(0.0, m.freqf.omi);
  LimitKernels v;
  rtshc(m, ws, log, om0, cplx(k, 0.0), v.vlx);
  rtpsvc(m, ws, log, om0, cplx(k, 0.0), v.urx, v.urz);
  to_parts(v, parts);
}

// The panel [a, b]: the kernels at its Chebyshev points and the series through them.
void sample(const Model& m, Workspace& ws, Log& log, double a, double b, Panel& p) {
  const double pi = std::numbers::pi;
  double f[kN][kP];
  p.a = a;
  p.b = b;
  for (int j = 0; j < kN; ++j) {
    const double x = std::cos(pi * (j + 0.5) / kN);
    kernels_at(m, ws, log, 0.5 * (a + b) + 0.5 * (b - a) * x, f[j]);
  }
  for (int n = 0; n < kN; ++n)
    for (int q = 0; q < kP; ++q) {
      double s = 0;
      for (int j = 0; j < kN; ++j) s += f[j][q] * std::cos(pi * n * (j + 0.5) / kN);
      p.coef[n * kP + q] = (n == 0 ? 1.0 : 2.0) * s / kN;
    }
  for (int q = 0; q < kP; q += 2) {
    double peak = 0;
    for (int j = 0; j < kN; ++j) peak = std::max(peak, std::hypot(f[j][q], f[j][q + 1]));
    p.peak[q] = p.peak[q + 1] = peak;
  }
  for (int q = 0; q < kP; ++q)
    p.tail[q] = std::fabs(p.coef[(kN - 1) * kP + q]) + std::fabs(p.coef[(kN - 2) * kP + q]);
}

// Whether every part's last terms are below kFit of its size on the panel, or of kFloor of the
// largest size of its kind (displacement or traction) on the range, whichever is larger.
bool resolved(const Panel& p, const double* range_peak) {
  for (int q = 0; q < kP; ++q) {
    const double kind = range_peak[q < kP / 2 ? 0 : 1];
    if (p.tail[q] > LimitTable::kFit * std::max(p.peak[q], LimitTable::kFloor * kind)) return false;
  }
  return true;
}

// The first panel's end: a quarter of 1/H, H the depths of the receiver and the source point and
// the layers' reach, below which every exponential of the static forms is nearly constant.
double first_end(const Model& m, double zr, double zd) {
  double h = 1.0 + zr + zd;
  for (int l = 1; l < m.strc.NL; ++l) h += m.strc.thk(l);
  return 0.25 / h;
}

}  // namespace

LimitTable::LimitTable(const Model& m, Workspace& ws, Log& log, double zr, double zd, double kmax) {
  // The pair placed in ws.soly; panels halving towards zero, then each halved until resolved,
  // kept in ascending order.
  layer_of(m.strc, zr, ws.soly.lrc, ws.soly.zrl);
  layer_of(m.strc, zd, ws.soly.lsc, ws.soly.zsl);
  std::vector<double> cuts = {kmax};
  const double first = first_end(m, zr, zd);
  while (cuts.back() > first && cuts.size() < 64) cuts.push_back(0.5 * cuts.back());
  cuts.push_back(0.0);
  std::reverse(cuts.begin(), cuts.end());
  std::vector<Panel> start(cuts.size() - 1);
  double range_peak[2] = {0, 0};
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    sample(m, ws, log, cuts[i], cuts[i + 1], start[i]);
    for (int q = 0; q < kP; ++q)
      range_peak[q < kP / 2 ? 0 : 1] = std::max(range_peak[q < kP / 2 ? 0 : 1], start[i].peak[q]);
  }
  ends_.push_back(0.0);
  // Depth-first, left half first, so that the panels come out in ascending order.
  auto settle = [&](auto& self, const Panel& p, int depth) -> void {
    if (depth >= kMaxDepth || panels() >= kMaxPanels || resolved(p, range_peak)) {
      ends_.push_back(p.b);
      coef_.insert(coef_.end(), p.coef, p.coef + kN * kP);
      return;
    }
    const double mid = 0.5 * (p.a + p.b);
    Panel lo, hi;
    sample(m, ws, log, p.a, mid, lo);
    sample(m, ws, log, mid, p.b, hi);
    self(self, lo, depth + 1);
    self(self, hi, depth + 1);
  };
  for (const Panel& p : start) settle(settle, p, 0);
}

void LimitTable::at(double wn, LimitKernels& out) const {
  // The panel holding wn, its variable in [-1, 1], and Clenshaw's recurrence over all parts.
  const auto up = std::upper_bound(ends_.begin() + 1, ends_.end() - 1, wn);
  const std::size_t i = static_cast<std::size_t>(up - ends_.begin()) - 1;
  const double a = ends_[i], b = ends_[i + 1];
  const double x = (2.0 * wn - (a + b)) / (b - a), x2 = 2.0 * x;
  const double* c = coef_.data() + i * kN * kP;
  // Pairs of parts in one vector, half the parts at a time, so that the recurrence's two rows
  // stay in registers.
  using Pair = double __attribute__((vector_size(16)));
  constexpr int kHalf = kP / 4;  // pairs in half the parts
  const Pair vx = {x, x}, vx2 = {x2, x2};
  double f[kP];
  for (int h = 0; h < kP; h += kP / 2) {
    Pair b1[kHalf] = {}, b2[kHalf] = {};
    for (int n = kN - 1; n >= 1; --n) {
      const double* cn = c + n * kP + h;
#pragma GCC unroll 5
      for (int q = 0; q < kHalf; ++q) {
        Pair cq;
        std::memcpy(&cq, cn + 2 * q, sizeof cq);
        const Pair t = vx2 * b1[q] - b2[q] + cq;
        b2[q] = b1[q];
        b1[q] = t;
      }
    }
#pragma GCC unroll 5
    for (int q = 0; q < kHalf; ++q) {
      Pair c0;
      std::memcpy(&c0, c + h + 2 * q, sizeof c0);
      const Pair v = vx * b1[q] - b2[q] + c0;
      std::memcpy(f + h + 2 * q, &v, sizeof v);
    }
  }
  from_parts(f, out);
}

std::size_t StaticLimits::lower(double zr, double zd) const {
  const std::pair<double, double> key{zr, zd};
  return static_cast<std::size_t>(
      std::lower_bound(tables_.begin(), tables_.end(), key,
                       [](const auto& e, const auto& k) { return e.first < k; }) -
      tables_.begin());
}

void StaticLimits::add(const Model& m, Workspace& ws, Log& log, double zr, double zd, double kmax) {
  // Sorted insertion; an existing pair keeps its table.
  const std::size_t at = lower(zr, zd);
  if (at < tables_.size() && tables_[at].first == std::pair{zr, zd}) return;
  tables_.insert(tables_.begin() + static_cast<std::ptrdiff_t>(at),
                 {{zr, zd}, LimitTable(m, ws, log, zr, zd, kmax)});
}

const LimitTable* StaticLimits::find(double zr, double zd) const {
  const std::size_t at = lower(zr, zd);
  return at < tables_.size() && tables_[at].first == std::pair{zr, zd} ? &tables_[at].second
                                                                       : nullptr;
}

}  // namespace rudav
