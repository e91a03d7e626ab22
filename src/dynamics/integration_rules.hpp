// Simpson's rule and Filon's rule on the dynamic wavenumber grid, for any integrand.
//
// The grid (ws.wvnum.wn) is a sequence of panels, each a left end, a mid point that halves
// it and a right end: range 1 holds the panels i = 1..mw with ends wn(2i-1), wn(2i+1), range 2
// the panels i = 1..N2 with ends wn(2mw+2i-1), wn(2mw+2i+1) and half-width dw2. The stages
// below integrate panel by panel; the right-end values of a panel become the left-end values
// of the next one, so every grid point is evaluated once.
#pragma once

#include <cmath>
#include <complex>

#include "dynamics/integration.hpp"
#include "records/dynamics.hpp"

namespace rudav {

// Simpson's rule up to convergence or until k*rhz passes 8. eval(k, wn, q) fills the
// integrand q at grid index k of wavenumber wn. Adds to acc, sets ir and si (the hand-over
// to the oscillatory tail) and returns the number of evaluations.
template <class Eval>
int simpson_stage(const Wvnum& g, int mw, int N2, double rhz, Eval&& eval, Qvw& acc, Irange& ir,
                  Sinteg& si) {
  si.smx1 = si.smx2 = 0;
  ir.irg = 0;
  ir.ipn = 0;
  Qvw a, b, c;
  int nev = 1;
  eval(1, g.wn(1), a);  // the lower limit wk0
  // One panel of half-width h with mid point kb and right end kb+1; true when converged.
  auto panel = [&](double h, int kb) {
    eval(kb, g.wn(kb), b);
    eval(kb + 1, g.wn(kb + 1), c);
    nev += 2;
    for (int f = 0; f < 5; ++f)
      for (int j = 0; j < 3; ++j)
        (acc.*kFam[f])[j] += h * (4.0 * (b.*kFam[f])[j] + (a.*kFam[f])[j] + (c.*kFam[f])[j]) / 3.0;
    a = c;
    // Measures of the panel without its left end, against their running maxima.
    const double si11 = std::abs(5.0 * b.qz[2] + c.qz[2]) / 3.0;
    const double si12 = std::abs(5.0 * b.wz[2] + c.wz[2]) / 3.0;
    if (si11 >= si.smx1) si.smx1 = si11;
    if (si12 >= si.smx2) si.smx2 = si12;
    // A ratio that cannot be formed (maximum still zero) compares false: not converged.
    return si11 / si.smx1 < 0.0001 && si12 / si.smx2 < 0.0001;
  };
  for (int i = 1; i <= mw; ++i) {
    if (panel(g.wn(2 * i + 1) - g.wn(2 * i), 2 * i)) {
      ir.irg = 3;
      return nev;
    }
    if (rhz * g.wn(2 * i + 1) > 8) {
      ir.irg = i == mw ? 2 : 1;
      ir.ipn = i == mw ? 0 : i;
      return nev;
    }
  }
  for (int i = 1; i <= N2; ++i) {
    const int kc = 2 * mw + 2 * i + 1;
    if (panel(g.dw2, kc - 1)) {
      ir.irg = 3;
      return nev;
    }
    if (rhz * g.wn(kc) > 8) {
      ir.irg = i == N2 ? 3 : 2;
      ir.ipn = i == N2 ? 0 : i;
      return nev;
    }
  }
  ir.irg = 3;
  return nev;
}

// Filon's weights for a double interval of half-width h at the frequency rhz.
struct FilonWeights {
  double a1 = 0, b1 = 0, c1 = 0;
};
// The weights a1, b1, c1 of Filon's rule at theta = rhz*h.
inline FilonWeights filon_weights(double rhz, double h) {
  const double th = rhz * h, t = 1.0 / th;
  const double s = std::sin(th), c = std::cos(th), s2 = std::sin(2.0 * th);
  FilonWeights w;
  w.a1 = t + 0.5 * s2 * t * t - 2.0 * s * s * t * t * t;
  w.b1 = 2.0 * ((1.0 + c * c) * t * t - s2 * t * t * t);
  w.c1 = 4.0 * (s * t * t * t - c * t * t);
  return w;
}

// Filon's rule from the panel after the Simpson stage's last one (ir) up to convergence or
// the end of the grid. evalf(k, wn, p) fills the sine and cosine parts p at grid index k
// (and p.tn = tan(rhz*wn)).
// Adds to acc, continues the maxima of si, sets ir.ipn = 0 when range 1 is exhausted, and
// returns the number of evaluations.
template <class EvalF>
int filon_stage(const Wvnum& g, int mw, int N2, double rhz, EvalF&& evalf, Qvw& acc, Irange& ir,
                Sinteg& si) {
  if (ir.irg == 3) return 0;
  FilonPoint a, b, c;
  int nev = 0;
  // One panel with mid point kb and right end kb+1; true when converged.
  auto panel = [&](double h, const FilonWeights& w, int kb) {
    evalf(kb, g.wn(kb), b);
    evalf(kb + 1, g.wn(kb + 1), c);
    nev += 2;
    for (auto fam : kFam) {
      // The sine parts of the left end, mid point and right end, then the cosine parts.
      const Acc &as = a.s.*fam, &bs = b.s.*fam, &cs = c.s.*fam;
      const Acc &ac = a.c.*fam, &bc = b.c.*fam, &cc = c.c.*fam;
      for (int j = 0; j < 3; ++j) {
        const cplx s1 =
            w.c1 * bs[j] + w.b1 * (as[j] + cs[j]) / 2.0 + w.a1 * ((a.sx.*fam)[j] - (c.sx.*fam)[j]);
        const cplx s2 =
            w.c1 * bc[j] + w.b1 * (ac[j] + cc[j]) / 2.0 + w.a1 * ((c.cx.*fam)[j] - (a.cx.*fam)[j]);
        (acc.*fam)[j] += h * (s1 + s2);
      }
    }
    // Measures: the panel's sums with the right-end values in the end-point terms (and the
    // tangent of the left end).
    const double cot_a = 1.0 / a.tn, tan_a = a.tn;
    auto measure = [&](int f) {
      const cplx s1 = w.c1 * (b.s.*kFam[f])[2] +
                      w.b1 * ((a.s.*kFam[f])[2] + (c.s.*kFam[f])[2]) / 2.0 +
                      w.a1 * ((c.s.*kFam[f])[2] * cot_a - (c.sx.*kFam[f])[2]);
      const cplx s2 = w.c1 * (b.c.*kFam[f])[2] +
                      w.b1 * ((a.c.*kFam[f])[2] + (c.c.*kFam[f])[2]) / 2.0 +
                      w.a1 * ((c.cx.*kFam[f])[2] - (c.c.*kFam[f])[2] * tan_a);
      const double m = std::abs(s1 + s2);
      // A measure that is not finite neither raises the maximum nor signals convergence.
      return std::isfinite(m) ? m : std::nan("");
    };
    const double si11 = measure(kQz), si12 = measure(kWz);
    a = c;
    if (si11 >= si.smx1) si.smx1 = si11;
    if (si12 >= si.smx2) si.smx2 = si12;
    return si11 / si.smx1 < 0.00001 && si12 / si.smx2 < 0.00001;
  };
  bool carried = false;
  if (ir.irg <= 1) {
    const int k0 = 2 * ir.ipn + 1;
    evalf(k0, g.wn(k0), a);
    ++nev;
    for (int i = ir.ipn + 1; i <= mw; ++i) {
      const double h = g.wn(2 * i + 1) - g.wn(2 * i);
      if (panel(h, filon_weights(rhz, h), 2 * i)) return nev;
    }
    carried = true;
    ir.ipn = 0;
  }
  const FilonWeights w2 = filon_weights(rhz, g.dw2);
  const int k0 = 2 * mw + 2 * ir.ipn + 1;
  if (!carried) {
    evalf(k0, g.wn(k0), a);
    ++nev;
  }
  for (int i = ir.ipn + 1; i <= N2; ++i)
    if (panel(g.dw2, w2, 2 * mw + 2 * i)) return nev;
  return nev;
}

}  // namespace rudav
