// Simpson's rule and Filon's rule on the dynamic wavenumber grid, for any integrand.
//
// The grid (ws.wvnum.wn) is a sequence of panels, each a left end, a mid point that halves
// it and a right end: range 1 holds the panels i = 1..mw with ends wn(2i-1), wn(2i+1), range 2
// the panels i = 1..N2 with ends wn(2mw+2i-1), wn(2mw+2i+1) and half-width dw2. The stages
// below integrate panel by panel; the right-end values of a panel become the left-end values
// of the next one, so every grid point is evaluated once.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dynamics/integration.hpp"
#include "records/dynamics.hpp"

namespace rudav {

// The stop test of the integral of one source point. Each of the fifteen integrals has a
// measure at every grid point: the squared modulus of its integrand in the Simpson stage, and in
// the oscillatory tail the squared moduli of the slowly varying amplitudes of its sine and
// cosine parts (which do not pass through the zeros of the oscillation). A panel is negligible
// when the measures of its mid point and right end are, for every integral, at most tol^2 times
// that integral's running maximum over the grid so far. The integral is complete after a run of
// consecutive negligible panels beyond the first range, where every pole and branch point lies,
// that spans at least one period 2*pi/rhz of the Bessel oscillation and holds at least kMinRun
// panels, so that neither a zero of the oscillation nor a dip of one amplitude can end it.
inline constexpr double kTolSimpson = 1e-4, kTolFilon = 1e-5;
inline constexpr int kMinRun = 4;

// Entry i = 3*family + order of the fifteen integrands or integrals q.
template <class Q>
auto& at(Q& q, std::size_t i) {
  return (q.*kFam[i / 3])[i % 3];
}

// Raises the running maximum mx by the measures mb and mc of the mid point and right end of a
// panel, in that order (a measure that is not a number leaves it); true when each measure is at
// most tol2 times the maximum it raised (a measure that is not a number never is).
inline bool raise_within(double& mx, double mb, double mc, double tol2) {
  mx = std::max(mx, mb);
  const bool sb = mb <= tol2 * mx;
  mx = std::max(mx, mc);
  return sb & (mc <= tol2 * mx);
}

#if defined(__SSE2__)
// The two parts of z in the two lanes.
inline __m128d lanes(const cplx& z) {
  return _mm_loadu_pd(reinterpret_cast<const double*>(&z));
}

// The squared moduli of x (lane 0) and y (lane 1), each re*re + im*im as std::norm forms it.
inline __m128d norms(const cplx& x, const cplx& y) {
  const __m128d vx = lanes(x), vy = lanes(y);
  const __m128d re = _mm_unpacklo_pd(vx, vy), im = _mm_unpackhi_pd(vx, vy);
  return _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
}

// raise_within for two integrals at once: mx holds their two running maxima, mb and mc the
// measures of the mid point and right end in the same lanes; the same comparisons lane by lane.
inline bool raise_within(double* mx, __m128d mb, __m128d mc, double tol2) {
  const __m128d t = _mm_set1_pd(tol2);
  __m128d m = _mm_max_pd(mb, _mm_loadu_pd(mx));  // mb > m ? mb : m, so NaN leaves m
  __m128d ok = _mm_cmple_pd(mb, _mm_mul_pd(t, m));
  m = _mm_max_pd(mc, m);
  ok = _mm_and_pd(ok, _mm_cmple_pd(mc, _mm_mul_pd(t, m)));
  _mm_storeu_pd(mx, m);
  return _mm_movemask_pd(ok) == 3;
}
#endif

// Counts the panel from ka to kc into the run of negligible panels when small (a panel that is
// not ends the run); true when the run completes the integral.
inline bool run_done(Sinteg& si, bool small, double ka, double kc, double rhz) {
  if (!small) {
    si.run = 0;
    return false;
  }
  if (si.run++ == 0) si.kfrom = ka;
  return si.run >= kMinRun && rhz * (kc - si.kfrom) >= 2.0 * std::numbers::pi;
}

// The Simpson stage's measure of integral i (3*family + order) at the integrand q.
inline double simpson_measure(const Qvw& q, std::size_t i) {
  return std::norm(at(q, i));
}

// Adds Simpson's integral over the panel with left end a, mid point b and right end c, of
// half-width h, to acc, and raises the running maxima smx by the measures of b and c; true when
// those measures are negligible (raise_within) for every integral.
inline bool simpson_panel(const Qvw& a, const Qvw& b, const Qvw& c, double h, Qvw& acc,
                          std::array<double, 15>& smx) {
  constexpr double tol2 = kTolSimpson * kTolSimpson;
  bool small = true;
  std::size_t i = 0;  // the next integral to measure
#if defined(__SSE2__)
  // The real and imaginary parts in the two lanes.
  const __m128d four = _mm_set1_pd(4.0), three = _mm_set1_pd(3.0), hh = _mm_set1_pd(h);
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e) {
    const __m128d sum =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(four, lanes(at(b, e))), lanes(at(a, e))), lanes(at(c, e)));
    cplx& r = at(acc, e);
    _mm_storeu_pd(reinterpret_cast<double*>(&r),
                  _mm_add_pd(lanes(r), _mm_div_pd(_mm_mul_pd(hh, sum), three)));
  }
#pragma GCC unroll 7
  for (; i + 1 < smx.size(); i += 2)
    small &=
        raise_within(&smx[i], norms(at(b, i), at(b, i + 1)), norms(at(c, i), at(c, i + 1)), tol2);
#else
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e)
    at(acc, e) += h * (4.0 * at(b, e) + at(a, e) + at(c, e)) / 3.0;
#endif
#pragma GCC unroll 15
  for (; i < smx.size(); ++i)
    small &= raise_within(smx[i], simpson_measure(b, i), simpson_measure(c, i), tol2);
  return small;
}

// Simpson's rule up to the end of the integral (the stop test above, unless early is false)
// or until k*rhz passes 8. eval(k, wn, q) fills the integrand q at grid index k of wavenumber
// wn. Adds to acc, sets ir and si (the hand-over to the oscillatory tail) and returns the
// number of evaluations.
template <class Eval>
int simpson_stage(const Wvnum& g, int mw, int N2, double rhz, Eval&& eval, Qvw& acc, Irange& ir,
                  Sinteg& si, bool early = true) {
  si = Sinteg{};
  ir.irg = 0;
  ir.ipn = 0;
  // The left end, mid point and right end of the current panel, exchanged as in filon_stage.
  Qvw pts[3];
  Qvw *a = &pts[0], *b = &pts[1], *c = &pts[2];
  int nev = 1;
  eval(1, g.wn(1), *a);  // the lower limit wk0
  for (std::size_t i = 0; i < si.smx.size(); ++i)
    si.smx[i] = std::max(si.smx[i], simpson_measure(*a, i));
  // One panel of half-width h with mid point kb and right end kb+1, beyond the first range or
  // not; true when the integral is complete.
  auto panel = [&](double h, int kb, bool beyond) {
    eval(kb, g.wn(kb), *b);
    eval(kb + 1, g.wn(kb + 1), *c);
    nev += 2;
    const bool small = simpson_panel(*a, *b, *c, h, acc, si.smx);
    std::swap(a, c);
    if (!beyond || !early) return false;  // only the maxima count here
    return run_done(si, small, g.wn(kb - 1), g.wn(kb + 1), rhz);
  };
  for (int i = 1; i <= mw; ++i) {
    panel(g.wn(2 * i + 1) - g.wn(2 * i), 2 * i, false);
    if (rhz * g.wn(2 * i + 1) > 8) {
      ir.irg = i == mw ? 2 : 1;
      ir.ipn = i == mw ? 0 : i;
      return nev;
    }
  }
  for (int i = 1; i <= N2; ++i) {
    const int kc = 2 * mw + 2 * i + 1;
    if (panel(g.dw2, kc - 1, true)) {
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

// Filon's weights for a double interval of half-width h at the frequency rhz, and the sine and
// cosine of the angle theta = rhz*h they are formed from.
struct FilonWeights {
  double a1 = 0, b1 = 0, c1 = 0;
  double s = 0, c = 1;
};
// The weights a1, b1, c1 of Filon's rule at theta = rhz*h.
inline FilonWeights filon_weights(double rhz, double h) {
  const double th = rhz * h, t = 1.0 / th;
  const double s = std::sin(th), c = std::cos(th), s2 = 2.0 * s * c;
  FilonWeights w;
  w.s = s;
  w.c = c;
  w.a1 = t + 0.5 * s2 * t * t - 2.0 * s * s * t * t * t;
  w.b1 = 2.0 * ((1.0 + c * c) * t * t - s2 * t * t * t);
  w.c1 = 4.0 * (s * t * t * t - c * t * t);
  return w;
}

// The tail's measure of integral i (3*family + order) at the point p: |f|^2 + |g|^2 of its
// amplitudes.
inline double filon_measure(const FilonPoint& p, std::size_t i) {
  return std::norm(at(p.f, i)) + std::norm(at(p.g, i));
}

// The factors of the amplitudes f and g of one point in Filon's sum over a panel.
struct FilonFactors {
  double f, g;
};

// The factors of an end point p of the panel: half the end weight b1 on its sine or cosine, and
// the end weight a1 on the other, with sign +1 at the left end and -1 at the right one.
inline FilonFactors end_factors(const FilonPoint& p, const FilonWeights& w, double sign) {
  const double hb = 0.5 * w.b1, a1 = sign * w.a1;
  return {hb * p.sn + a1 * p.cs, hb * p.cs - a1 * p.sn};
}

// Adds Filon's integral over the panel with left end a, mid point b and right end c, of
// half-width h and weights w, to acc, and raises the running maxima smx by the measures of b and
// c; true when those measures are negligible (raise_within) for every integral.
inline bool filon_panel(const FilonPoint& a, const FilonPoint& b, const FilonPoint& c, double h,
                        const FilonWeights w, Qvw& acc, std::array<double, 15>& smx) {
  constexpr double tol2 = kTolFilon * kTolFilon;
  const FilonFactors ka = end_factors(a, w, 1.0), kc = end_factors(c, w, -1.0);
  const FilonFactors kb{w.c1 * b.sn, w.c1 * b.cs};
  bool small = true;
  std::size_t i = 0;  // the next integral to measure
#if defined(__SSE2__)
  // The real and imaginary parts in the two lanes.
  const __m128d af = _mm_set1_pd(ka.f), ag = _mm_set1_pd(ka.g), bf = _mm_set1_pd(kb.f),
                bg = _mm_set1_pd(kb.g), cf = _mm_set1_pd(kc.f), cg = _mm_set1_pd(kc.g);
  const __m128d hh = _mm_set1_pd(h);
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e) {
    const __m128d ends = _mm_add_pd(
        _mm_add_pd(_mm_mul_pd(af, lanes(at(a.f, e))), _mm_mul_pd(ag, lanes(at(a.g, e)))),
        _mm_add_pd(_mm_mul_pd(cf, lanes(at(c.f, e))), _mm_mul_pd(cg, lanes(at(c.g, e)))));
    const __m128d mid =
        _mm_add_pd(_mm_mul_pd(bf, lanes(at(b.f, e))), _mm_mul_pd(bg, lanes(at(b.g, e))));
    cplx& r = at(acc, e);
    _mm_storeu_pd(reinterpret_cast<double*>(&r),
                  _mm_add_pd(lanes(r), _mm_mul_pd(hh, _mm_add_pd(mid, ends))));
  }
  // The measures of the integrals i and i+1 in the two lanes.
  const auto measures = [&](const FilonPoint& p, std::size_t k) {
    return _mm_add_pd(norms(at(p.f, k), at(p.f, k + 1)), norms(at(p.g, k), at(p.g, k + 1)));
  };
#pragma GCC unroll 7
  for (; i + 1 < smx.size(); i += 2)
    small &= raise_within(&smx[i], measures(b, i), measures(c, i), tol2);
#else
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e) {
    const cplx ends =
        (ka.f * at(a.f, e) + ka.g * at(a.g, e)) + (kc.f * at(c.f, e) + kc.g * at(c.g, e));
    const cplx mid = kb.f * at(b.f, e) + kb.g * at(b.g, e);
    at(acc, e) += h * (mid + ends);
  }
#endif
#pragma GCC unroll 15
  for (; i < smx.size(); ++i)
    small &= raise_within(smx[i], filon_measure(b, i), filon_measure(c, i), tol2);
  return small;
}

// sin(rk) and cos(rk), rk = wn*rhz, into p from the library.
inline void phase_of(double wn, double rhz, FilonPoint& p) {
  const double rk = wn * rhz;
  p.sn = std::sin(rk);
  p.cs = std::cos(rk);
}

// The sine and cosine of q's angle plus theta into p, from those of theta in w.
inline void turned(const FilonPoint& q, const FilonWeights& w, FilonPoint& p) {
  p.sn = q.sn * w.c + q.cs * w.s;
  p.cs = q.cs * w.c - q.sn * w.s;
}

// Panels between two of whose sines and cosines are taken from the library; the others turn
// those of the panel's left end by its half-width's angle, which keeps the rounding they gather
// within a few hundred units in the last place.
inline constexpr int kFreshPhase = 32;

// Filon's rule from the panel after the Simpson stage's last one (ir) up to the end of the
// integral (the stop test above, continued from si, unless early is false) or of the grid.
// evalf(k, wn, p) fills the amplitudes of p at grid index k, whose sine and cosine p.sn, p.cs
// the stage has set. Adds to acc, sets ir.ipn = 0 when range 1 is exhausted, and returns the
// number of evaluations.
template <class EvalF>
int filon_stage(const Wvnum& g, int mw, int N2, double rhz, EvalF&& evalf, Qvw& acc, Irange& ir,
                Sinteg& si, bool early = true) {
  if (ir.irg == 3) return 0;
  // The left end, mid point and right end of the current panel; the right end becomes the
  // next left end by exchanging the pointers.
  FilonPoint pts[3];
  FilonPoint *a = &pts[0], *b = &pts[1], *c = &pts[2];
  int nev = 0, turns = 0;
  // One panel with mid point kb and right end kb+1, beyond the first range or not; true when
  // the integral is complete.
  auto panel = [&](double h, const FilonWeights& w, int kb, bool beyond) {
    if (++turns == kFreshPhase) {
      phase_of(g.wn(kb), rhz, *b);
      phase_of(g.wn(kb + 1), rhz, *c);
      turns = 0;
    } else {
      turned(*a, w, *b);
      turned(*b, w, *c);
    }
    evalf(kb, g.wn(kb), *b);
    evalf(kb + 1, g.wn(kb + 1), *c);
    nev += 2;
    const bool small = filon_panel(*a, *b, *c, h, w, acc, si.smx);
    std::swap(a, c);
    if (!beyond || !early) return false;  // only the maxima count here
    return run_done(si, small, g.wn(kb - 1), g.wn(kb + 1), rhz);
  };
  bool carried = false;
  if (ir.irg <= 1) {
    const int k0 = 2 * ir.ipn + 1;
    phase_of(g.wn(k0), rhz, *a);
    evalf(k0, g.wn(k0), *a);
    ++nev;
    // The weights change with the width of the panel; runs of equal widths share them.
    FilonWeights w;
    double hw = std::nan("");  // the width of w
    for (int i = ir.ipn + 1; i <= mw; ++i) {
      const double h = g.wn(2 * i + 1) - g.wn(2 * i);
      if (h != hw) {
        w = filon_weights(rhz, h);
        hw = h;
      }
      panel(h, w, 2 * i, false);
    }
    carried = true;
    ir.ipn = 0;
  }
  const FilonWeights w2 = filon_weights(rhz, g.dw2);
  const int k0 = 2 * mw + 2 * ir.ipn + 1;
  if (!carried) {
    phase_of(g.wn(k0), rhz, *a);
    evalf(k0, g.wn(k0), *a);
    ++nev;
  }
  for (int i = ir.ipn + 1; i <= N2; ++i)
    if (panel(g.dw2, w2, 2 * mw + 2 * i, true)) return nev;
  return nev;
}

}  // namespace rudav
