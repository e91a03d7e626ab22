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
#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>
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

// Simpson's integral over the panel with left end a, mid point b and right end c, of
// half-width h, into s.
inline void simpson_sum(const Qvw& a, const Qvw& b, const Qvw& c, double h, Qvw& s) {
#if defined(__SSE2__)
  // The real and imaginary parts in the two lanes.
  const __m128d four = _mm_set1_pd(4.0), three = _mm_set1_pd(3.0), hh = _mm_set1_pd(h);
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e) {
    const __m128d sum =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(four, lanes(at(b, e))), lanes(at(a, e))), lanes(at(c, e)));
    _mm_storeu_pd(reinterpret_cast<double*>(&at(s, e)), _mm_div_pd(_mm_mul_pd(hh, sum), three));
  }
#else
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e) at(s, e) = h * (4.0 * at(b, e) + at(a, e) + at(c, e)) / 3.0;
#endif
}

// Raises the running maxima smx by the Simpson measures of the mid point b and right end c of a
// panel; true when those measures are negligible (raise_within) for every integral.
inline bool simpson_small(const Qvw& b, const Qvw& c, std::array<double, 15>& smx) {
  constexpr double tol2 = kTolSimpson * kTolSimpson;
  bool small = true;
  std::size_t i = 0;  // the next integral to measure
#if defined(__SSE2__)
#pragma GCC unroll 7
  for (; i + 1 < smx.size(); i += 2)
    small &=
        raise_within(&smx[i], norms(at(b, i), at(b, i + 1)), norms(at(c, i), at(c, i + 1)), tol2);
#endif
#pragma GCC unroll 15
  for (; i < smx.size(); ++i)
    small &= raise_within(smx[i], simpson_measure(b, i), simpson_measure(c, i), tol2);
  return small;
}

// The error control of the panels. The rule over a panel's three points is compared with the
// rule over its two halves, which adds the panel's quarter points to the grid; the halves' sum is
// taken when, for every integral, the two differ by at most eps*h times the amplitude scale of
// its integrand (control_scales: its largest amplitude, or the integral's own size where it
// cancels), h the panel's half-width; otherwise each half is treated in the same way. The rule over
// halves errs less than the difference it is tested by, so the error of an integral stays below eps
// times the amplitude scale times the width of the range, whatever the distance: where the kernel
// varies fast (poles and branch points close to the real axis, many modes) the panels are halved
// until it is resolved. Halving stops after kMaxHalvings levels or when the grid has no room left
// for added points; such a panel counts as unmet (record Refine, records/dynamics.hpp).
inline constexpr int kMaxHalvings = 10;

// The entry of the first of the two quarter points of the panel (ka, kb, kc), added to the grid
// on first request (the second follows it); 0 when the grid has no room left for them.
inline int quarter_points(Wvnum& g, int ka, int kb, int kc) {
  int& q = g.kid(kb);
  if (q != 0 || g.nadd + 2 > g.room) return q;
  q = g.NWN + g.nadd + 1;
  g.wn(q) = 0.5 * (g.wn(ka) + g.wn(kb));
  g.wn(q + 1) = 0.5 * (g.wn(kb) + g.wn(kc));
  g.nadd += 2;
  return q;
}

// The share of a panel's own sum below which two of its rules are taken to differ by rounding
// alone (the kernels carry a few units in the eleventh digit where their terms cancel), so that
// no panel is halved without end in the noise.
inline constexpr double kRounding = 1e-10;

// How far the difference d of two rules misses the tolerance, with sum the rule it is the error
// of, h the half-width of the panel they span and sc the squared amplitude scales: the largest
// over the integrals of the squared difference over the squared allowance, eps*h times the
// scale or the rounding of the sum; at most 1 when the two agree.
inline double difference_miss(const Qvw& d, const Qvw& sum, double h,
                              const std::array<double, 15>& sc, double eps) {
  const double t2 = eps * eps * h * h, r2 = kRounding * kRounding;
  double miss = 0;
#pragma GCC unroll 15
  for (std::size_t i = 0; i < 15; ++i) {
    const double d2 = std::norm(at(d, i)), allow = std::max(t2 * sc[i], r2 * std::norm(at(sum, i)));
    if (d2 > allow) miss = std::max(miss, allow > 0 ? d2 / allow : HUGE_VAL);
    if (!(d2 == d2)) return HUGE_VAL;  // not a number: never agrees
  }
  return miss;
}

// How far the sum of the halves l + r misses the tolerance against the whole panel's rule s
// (difference_miss of l + r - s).
inline double halves_miss(const Qvw& s, const Qvw& l, const Qvw& r, double h,
                          const std::array<double, 15>& sc, double eps) {
  Qvw sum, d;
#pragma GCC unroll 15
  for (std::size_t i = 0; i < 15; ++i) {
    at(sum, i) = at(l, i) + at(r, i);
    at(d, i) = at(sum, i) - at(s, i);
  }
  return difference_miss(d, sum, h, sc, eps);
}

// A halving from kStallFrom levels down that leaves more than kStall of its panel's miss has met
// an integrand that is rough at the scale of its points (rounding where the kernels cancel):
// halving further cannot help, and the halves are taken. (Above that depth a feature narrower
// than the points, a pole not yet resolved, may leave the miss as it was for a level or two.)
inline constexpr double kStall = 0.5;
inline constexpr int kStallFrom = 5;

// Storage for a record whose every field the next step sets, left unset (its members' default
// values would be written only to be overwritten).
template <class T>
union Unset {
  static_assert(std::is_trivially_destructible_v<T>);
  Unset() {}
  T v;
};

// Adds to acc the integral over the panel (ka, kb, kc) of half-width h, with points a, b, c and
// rule s over them, under the error control at halving level `level`, whose panel missed by
// `above` (halves_miss; infinite at the laid grid). rule(a, b, c, h, s) forms a rule;
// eval(k, wn, p, from, d) fills the point p of grid entry k, which lies d beyond the point from
// (a Filon point turns the sine and cosine of `from` by rhz*d). Returns the evaluations made.
template <class P, class Rule, class Eval>
int refine_panel(Wvnum& g, int ka, int kb, int kc, const P& a, const P& b, const P& c, double h,
                 const Qvw& s, int level, double above, const std::array<double, 15>& sc,
                 Refine& rf, Rule& rule, Eval& eval, Qvw& acc) {
  const int q = level < kMaxHalvings ? quarter_points(g, ka, kb, kc) : 0;
  if (q == 0) {
    ++rf.unmet;
    acc.addmul(s, 1.0);
    return 0;
  }
  // (Storage left unset: eval and rule set every field, and zeroing them cost a sixth of this.)
  Unset<P> l_, r_;
  Unset<Qvw> sl_, sr_;
  P &l = l_.v, &r = r_.v;
  Qvw &sl = sl_.v, &sr = sr_.v;
  eval(q, g.wn(q), l, a, 0.5 * h);
  eval(q + 1, g.wn(q + 1), r, b, 0.5 * h);
  rule(a, l, b, 0.5 * h, sl);
  rule(b, r, c, 0.5 * h, sr);
  const double miss = halves_miss(s, sl, sr, h, sc, rf.eps);
  if (miss <= 1.0 || (level >= kStallFrom && miss > kStall * above)) {
    acc.addmul(sl, 1.0);
    acc.addmul(sr, 1.0);
    return 2;
  }
  return 2 +
         refine_panel(g, ka, q, kb, a, l, b, 0.5 * h, sl, level + 1, miss, sc, rf, rule, eval,
                      acc) +
         refine_panel(g, kb, q + 1, kc, b, r, c, 0.5 * h, sr, level + 1, miss, sc, rf, rule, eval,
                      acc);
}

// Adds to acc the panels kept in kept, under the error control rf with the integral's squared
// amplitude scales sc (control_scales). Two neighbouring panels of equal width are first tested
// against the rule of the next order over the five points they hold, which costs no evaluation:
// pair(a, b, c, d, e, h, s5, dd) forms that rule s5 over points h apart and its difference dd
// from the two panels' own rules. When the two agree the five-point value is taken, and each
// panel is halved (refine_panel) when they do not or when a panel has no neighbour of its width.
// The half-width of a panel is dw2 beyond entry 2*mw+1 (the second range), else its own. rule
// and eval as for refine_panel. Returns the evaluations made.
template <class P, class Rule, class Pair, class Eval>
int settle(Wvnum& g, int mw, const StagePoints<P>& kept, const std::array<double, 15>& sc,
           Refine& rf, Rule& rule, Pair& pair, Eval& eval, Qvw& acc) {
  const auto width = [&](int kb) { return kb > 2 * mw ? g.dw2 : g.wn(kb + 1) - g.wn(kb); };
  const auto halve = [&](int kb, double h) {
    Qvw s;
    rule(kept.at(kb - 1), kept.at(kb), kept.at(kb + 1), h, s);
    return refine_panel(g, kb - 1, kb, kb + 1, kept.at(kb - 1), kept.at(kb), kept.at(kb + 1), h, s,
                        0, HUGE_VAL, sc, rf, rule, eval, acc);
  };
  int nev = 0, kb = kept.first;
  while (kb <= kept.last) {
    const double h = width(kb);
    if (kb + 2 <= kept.last && std::fabs(width(kb + 2) - h) <= 1e-9 * h) {
      Qvw s5, dd;
      pair(kept.at(kb - 1), kept.at(kb), kept.at(kb + 1), kept.at(kb + 2), kept.at(kb + 3), h, s5,
           dd);
      if (difference_miss(dd, s5, 2.0 * h, sc, rf.eps) <= 1.0) {
        acc.addmul(s5, 1.0);  // errs far less than the difference where the two agree
      } else {
        nev += halve(kb, h);
        nev += halve(kb + 2, h);
      }
      kb += 4;
      continue;
    }
    nev += halve(kb, h);
    kb += 2;
  }
  return nev;
}

// The share of an integral's largest amplitude times the width of its range below which its
// error is no longer held to its own modulus (an integral that cancels to nearly nothing).
inline constexpr double kCancelFloor = 0.1;

// The squared amplitude scales of the error control: the running maxima smx of the measures,
// times the square of the integral's modulus (laid, on the laid grid) over its largest
// amplitude times the width of the range (at most 1, at least floor), so that the panels'
// errors add up to a share of the integral itself also where its integrand cancels.
inline std::array<double, 15> control_scales(const std::array<double, 15>& smx, const Qvw& laid,
                                             double width, double floor = kCancelFloor) {
  std::array<double, 15> sc{};
  for (std::size_t i = 0; i < 15; ++i) {
    if (!(smx[i] > 0)) continue;
    const double rho = std::clamp(std::abs(at(laid, i)) / (std::sqrt(smx[i]) * width), floor, 1.0);
    sc[i] = smx[i] * rho * rho;
  }
  return sc;
}

// Boole's rule over the five points a..e, h apart, into s5, and its difference from Simpson's
// rule over the two panels (a, b, c) and (c, d, e) into dd: h/45 times the fourth difference.
inline void boole_pair(const Qvw& a, const Qvw& b, const Qvw& c, const Qvw& d, const Qvw& e,
                       double h, Qvw& s5, Qvw& dd) {
  const double w = 2.0 * h / 45.0, v = h / 45.0;
#pragma GCC unroll 15
  for (std::size_t i = 0; i < 15; ++i) {
    const cplx ends = at(a, i) + at(e, i), inner = at(b, i) + at(d, i);
    at(s5, i) = w * (7.0 * ends + 32.0 * inner + 12.0 * at(c, i));
    at(dd, i) = v * (ends - 4.0 * inner + 6.0 * at(c, i));
  }
}

// Panels laid at one spacing differ in width by the rounding of their ends (some units in the
// thirteenth digit); their Filon weights are the same to that rounding, so widths this close
// share one set of weights.
inline constexpr double kSameWidth = 1e-11;

// Whether the widths a and b share their Filon weights (kSameWidth).
inline bool same_width(double a, double b) {
  return std::fabs(a - b) <= kSameWidth * b;
}

// The weights of the five-point Filon rule: for an amplitude known at t = -1, -1/2, 0, 1/2, 1
// of a double panel of half-width H (angle theta = rhz*H), the integrals over t in [-1, 1] of
// the Lagrange polynomials of those points times exp(i*theta*t).
struct FiveWeights {
  std::array<cplx, 5> w;
};

// The moments of t^m exp(i*theta*t) over [-1, 1], m = 0..4: by their power series below
// theta = 2, by the recurrence of the integration by parts above (where it loses at most a
// factor 1.5).
inline std::array<cplx, 5> filon_moments(double th) {
  // c[m] = integral of t^m cos(theta t) over [0, 1], s[m] the same with sin.
  std::array<double, 5> c{}, s{};
  if (th < 2.0) {
    for (int m = 0; m < 5; ++m) {
      double tc = 1.0, ts = th, sc = 0, ss = 0;  // theta^(2n)/(2n)!, theta^(2n+1)/(2n+1)!
      for (int n = 0; n < 14; ++n) {
        const double sign = n % 2 == 0 ? 1.0 : -1.0;
        sc += sign * tc / (m + 2 * n + 1);
        ss += sign * ts / (m + 2 * n + 2);
        tc *= th * th / ((2 * n + 1) * (2 * n + 2));
        ts *= th * th / ((2 * n + 2) * (2 * n + 3));
      }
      c[static_cast<std::size_t>(m)] = sc;
      s[static_cast<std::size_t>(m)] = ss;
    }
  } else {
    const double sn = std::sin(th), cs = std::cos(th);
    c[0] = sn / th;
    s[0] = (1.0 - cs) / th;
    for (std::size_t m = 1; m < 5; ++m) {
      c[m] = sn / th - static_cast<double>(m) / th * s[m - 1];
      s[m] = -cs / th + static_cast<double>(m) / th * c[m - 1];
    }
  }
  std::array<cplx, 5> mom;
  for (std::size_t m = 0; m < 5; ++m)
    mom[m] = m % 2 == 0 ? cplx(2.0 * c[m], 0.0) : cplx(0.0, 2.0 * s[m]);
  return mom;
}

// The five-point Filon weights at the angle theta.
inline FiveWeights five_weights(double th) {
  // Coefficients of t^0..t^4 of the Lagrange polynomials of the points -1, -1/2, 0, 1/2, 1.
  static constexpr double kL[5][5] = {{0, 1.0 / 6, -1.0 / 6, -2.0 / 3, 2.0 / 3},
                                      {0, -4.0 / 3, 8.0 / 3, 4.0 / 3, -8.0 / 3},
                                      {1, 0, -5, 0, 4},
                                      {0, 4.0 / 3, 8.0 / 3, -4.0 / 3, -8.0 / 3},
                                      {0, -1.0 / 6, -1.0 / 6, 2.0 / 3, 2.0 / 3}};
  const std::array<cplx, 5> mom = filon_moments(th);
  FiveWeights f;
  for (std::size_t j = 0; j < 5; ++j) {
    cplx w = 0;
    for (std::size_t m = 0; m < 5; ++m) w += kL[j][m] * mom[m];
    f.w[j] = w;
  }
  return f;
}

// Weights of one kind by panel width, formed when first asked for: a direct-mapped table on the
// width's leading bits, in which widths that round alike (same_width) share a slot's weights
// and another width met in the slot replaces them.
template <class W>
class WidthCache {
 public:
  WidthCache() { h_.fill(std::nan("")); }
  // The weights of width h, formed by form(h) unless the slot holds those of the same width.
  template <class Form>
  const W& at(double h, Form&& form) {
    const std::size_t s = slot(h);
    if (!same_width(h_[s], h)) {
      h_[s] = h;
      w_[s] = form(h);
    }
    return w_[s];
  }

 private:
  static constexpr int kBits = 6;  // 64 slots: the laid widths and ten halvings of each
  // The slot of h: its sign, exponent and leading 31 bits of mantissa, mixed.
  static std::size_t slot(double h) {
    const std::uint64_t key = std::bit_cast<std::uint64_t>(h) >> 21;
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
  }
  std::array<double, std::size_t{1} << kBits> h_;
  std::array<W, std::size_t{1} << kBits> w_;
};

// Five-point Filon weights by double-panel half-width (WidthCache).
class FiveWeightsOf {
 public:
  explicit FiveWeightsOf(double rhz) : rhz_(rhz) {}
  const FiveWeights& at(double h) {
    return cache_.at(h, [&](double x) { return five_weights(rhz_ * 2.0 * x); });
  }

 private:
  double rhz_;
  WidthCache<FiveWeights> cache_;
};

// The bound that ends an integral inside the first range. Between the source and the receiver
// every wave of the kernel decays by exp(-D(k)) at least, D(k) the sum over the layers between
// them of the real part of the smaller vertical wavenumber times the path in the layer, which
// grows with k. So the integrand times exp(D) (its de-evanesced amplitude) is bounded by its
// running maximum A beyond the points seen, but for the poles still ahead, whose residues are
// taken as at most kPoleResidue times A times their wavenumber (each adds pi times its residue).
// The rest beyond a panel's right end kc is then at most
//   A exp(-D(kc)) (1/|dz| + pi kPoleResidue npoles wk1),
// with dD/dk >= |dz| the vertical distance; the integral ends there when, for every integral,
// that is at most kRestShare*eps of its largest amplitude times kc (the error control's measure
// of the whole). The measures are squared, as the stages' are.
inline constexpr double kPoleResidue = 10.0, kRestShare = 0.1;

// Below this growth exp(2D) the running maxima of the measures times kTrackFrom bound the
// de-evanesced ones, which are followed point by point only from where a point exceeds it (D
// grows with k, so every later point does too).
inline constexpr double kTrackFrom = 1.1;

class RestBound {
 public:
  // A bound for tolerance eps, vertical distance dz, npoles poles below wk1.
  RestBound(double eps, double dz, int npoles, double wk1)
      : share2_(kRestShare * eps * kRestShare * eps),
        reach_(dz > 0 ? 1.0 / dz + std::numbers::pi * kPoleResidue * npoles * wk1 : HUGE_VAL) {}
  // Whether the integral may end at the right end kc of the panel with mid point b and right end
  // c, whose growths exp(2D) are grow_b and grow_c (grow_b is asked for only once the maxima are
  // followed), with smx the running maxima of the squared measures, b's and c's included.
  template <class P, class GrowB>
  bool ends(const P& b, GrowB&& grow_b, const P& c, double grow_c, double kc,
            const std::array<double, 15>& smx) {
    if (!(reach_ < HUGE_VAL)) return false;
    if (!tracking_) {
      if (grow_c <= kTrackFrom) return false;
      for (std::size_t i = 0; i < 15; ++i) amx_[i] = smx[i] * kTrackFrom;
      tracking_ = true;
    }
    raise(measures_of(b), grow_b());
    raise(measures_of(c), grow_c);
    if (grow_c * share2_ * kc * kc < reach_ * reach_) return false;  // amx >= smx: not yet
    return negligible(kc, grow_c, smx);
  }

 private:
  // Raises the de-evanesced maxima by the squared measures m of a point whose decay exponent D
  // gives grow = exp(2*D).
  void raise(const std::array<double, 15>& m, double grow) {
    for (std::size_t i = 0; i < 15; ++i) amx_[i] = std::max(amx_[i], m[i] * grow);
  }
  // Whether the rest beyond kc, where exp(2*D) is grow_c, is negligible against the running
  // maxima smx of the squared measures.
  bool negligible(double kc, double grow_c, const std::array<double, 15>& smx) const {
    const double f = reach_ * reach_ / grow_c;
    for (std::size_t i = 0; i < 15; ++i)
      if (!(amx_[i] * f <= share2_ * kc * kc * smx[i])) return false;
    return true;
  }

  double share2_, reach_;
  bool tracking_ = false;
  std::array<double, 15> amx_{};
};

// A first-range end test that never ends the integral (the fixed grid, and tests).
struct NoRestBound {
  template <class P>
  bool operator()(int, const P&, const P&) const {
    return false;
  }
};

// Simpson's rule up to the end of the integral (the stop test above, unless early is false)
// or until k*rhz passes 8. eval(k, wn, q) fills the integrand q at grid index k of wavenumber
// wn. Adds to acc, sets ir and si (the hand-over to the oscillatory tail) and returns the
// number of evaluations; with keep, also keeps every point it evaluated for settle. After each
// first-range panel (mid point kb, points b and c) ends(kb, b, c) says whether the rest of the
// integral is negligible (RestBound); then the integral is complete there (unless early is
// false).
template <class Eval, class Ends = NoRestBound>
int simpson_stage(const Wvnum& g, int mw, int N2, double rhz, Eval&& eval, Qvw& acc, Irange& ir,
                  Sinteg& si, bool early = true, StagePoints<Qvw>* keep = nullptr,
                  Ends&& ends = {}) {
  si = Sinteg{};
  ir.irg = 0;
  ir.ipn = 0;
  // The left end, mid point and right end of the current panel, exchanged as in filon_stage.
  // (Kept points are evaluated in their places.)
  Qvw pts[3];
  Qvw *a = &pts[0], *b = &pts[1], *c = &pts[2];
  int nev = 1;
  if (keep != nullptr) {
    keep->start(1);
    a = &keep->slot(1);
  }
  eval(1, g.wn(1), *a);  // the lower limit wk0
  for (std::size_t i = 0; i < si.smx.size(); ++i)
    si.smx[i] = std::max(si.smx[i], simpson_measure(*a, i));
  // One panel of half-width h with mid point kb and right end kb+1, beyond the first range or
  // not; true when the integral is complete.
  auto panel = [&](double h, int kb, bool beyond) {
    if (keep != nullptr) {
      b = &keep->slot(kb);
      c = &keep->slot(kb + 1);
      keep->put(kb);
    }
    eval(kb, g.wn(kb), *b);
    eval(kb + 1, g.wn(kb + 1), *c);
    nev += 2;
    const bool small = simpson_small(*b, *c, si.smx);
    Qvw s;
    simpson_sum(*a, *b, *c, h, s);
    acc.addmul(s, 1.0);
    const bool bound = !beyond && early && ends(kb, *b, *c);
    std::swap(a, c);
    if (!beyond || !early) return bound;  // only the maxima and the bound count here
    return run_done(si, small, g.wn(kb - 1), g.wn(kb + 1), rhz);
  };
  for (int i = 1; i <= mw; ++i) {
    if (panel(g.wn(2 * i + 1) - g.wn(2 * i), 2 * i, false)) {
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
// Below this angle theta the closed forms of Filon's weights cancel (a relative error of about
// 1e-16/theta^4 in a1) and their power series are taken: to the terms in theta^13, whose
// remainder is below 1e-17 of every weight here.
inline constexpr double kFilonSeries = 1.0 / 6.0;

// The weights a1, b1, c1 of Filon's rule at theta = rhz*h.
inline FilonWeights filon_weights(double rhz, double h) {
  const double th = rhz * h, t = 1.0 / th;
  const double s = std::sin(th), c = std::cos(th), s2 = 2.0 * s * c;
  FilonWeights w;
  w.s = s;
  w.c = c;
  if (th < kFilonSeries) {
    const double q = th * th;
    w.a1 =
        th * q *
        (2.0 / 45 +
         q * (-2.0 / 315 +
              q * (2.0 / 4725 + q * (-8.0 / 467775 + q * (4.0 / 8513505 - q * 2.0 / 212837625)))));
    w.b1 =
        2.0 / 3 +
        q * (2.0 / 15 +
             q * (-4.0 / 105 +
                  q * (2.0 / 567 + q * (-4.0 / 22275 + q * (4.0 / 675675 - q * 8.0 / 58046625)))));
    w.c1 =
        4.0 / 3 +
        q * (-2.0 / 15 +
             q * (1.0 / 210 + q * (-1.0 / 11340 + q * (1.0 / 997920 + q * (-1.0 / 129729600 +
                                                                           q / 23351328000.0)))));
    return w;
  }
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

// The fifteen measures of the Simpson stage's integrand q or of the tail's point p.
inline std::array<double, 15> measures_of(const Qvw& q) {
  std::array<double, 15> m;
  for (std::size_t i = 0; i < 15; ++i) m[i] = simpson_measure(q, i);
  return m;
}
inline std::array<double, 15> measures_of(const FilonPoint& p) {
  std::array<double, 15> m;
  for (std::size_t i = 0; i < 15; ++i) m[i] = filon_measure(p, i);
  return m;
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

// Filon's integral over the panel with left end a, mid point b and right end c, of half-width h
// and weights w, into s.
inline void filon_sum(const FilonPoint& a, const FilonPoint& b, const FilonPoint& c, double h,
                      const FilonWeights& w, Qvw& s) {
  const FilonFactors ka = end_factors(a, w, 1.0), kc = end_factors(c, w, -1.0);
  const FilonFactors kb{w.c1 * b.sn, w.c1 * b.cs};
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
    _mm_storeu_pd(reinterpret_cast<double*>(&at(s, e)), _mm_mul_pd(hh, _mm_add_pd(mid, ends)));
  }
#else
#pragma GCC unroll 15
  for (std::size_t e = 0; e < 15; ++e) {
    const cplx ends =
        (ka.f * at(a.f, e) + ka.g * at(a.g, e)) + (kc.f * at(c.f, e) + kc.g * at(c.g, e));
    const cplx mid = kb.f * at(b.f, e) + kb.g * at(b.g, e);
    at(s, e) = h * (mid + ends);
  }
#endif
}

// The five-point Filon rule over the points a..e, h apart, with weights fw of the angle rhz*2h
// (c the centre, whose sine and cosine turn the weights to the panel's place), into s5, and its
// difference from Filon's rule (weights w of half-width h) over the two panels (a, b, c) and
// (c, d, e) into dd, formed from the differences of the factors of each point, so that the two
// rules' common part does not round the difference.
inline void filon5_pair(const FilonPoint& a, const FilonPoint& b, const FilonPoint& c,
                        const FilonPoint& d, const FilonPoint& e, double h, const FilonWeights& w,
                        const FiveWeights& fw, Qvw& s5, Qvw& dd) {
  const FilonPoint* p[5] = {&a, &b, &c, &d, &e};
  const FilonFactors ka = end_factors(a, w, 1.0), ke = end_factors(e, w, -1.0);
  const FilonFactors three[5] = {{h * ka.f, h * ka.g},
                                 {h * w.c1 * b.sn, h * w.c1 * b.cs},
                                 {h * w.b1 * c.sn, h * w.b1 * c.cs},
                                 {h * w.c1 * d.sn, h * w.c1 * d.cs},
                                 {h * ke.f, h * ke.g}};
  const double hh = 2.0 * h;
  double kf[5], kg[5], df[5], dg[5];  // the five-point factors and the differences
  for (std::size_t j = 0; j < 5; ++j) {
    const double wr = fw.w[j].real(), wi = fw.w[j].imag();
    kf[j] = hh * (c.cs * wi + c.sn * wr);
    kg[j] = hh * (c.cs * wr - c.sn * wi);
    df[j] = three[j].f - kf[j];
    dg[j] = three[j].g - kg[j];
  }
#if defined(__SSE2__)
  // The real and imaginary parts in the two lanes.
  __m128d vkf[5], vkg[5], vdf[5], vdg[5];
  for (std::size_t j = 0; j < 5; ++j) {
    vkf[j] = _mm_set1_pd(kf[j]);
    vkg[j] = _mm_set1_pd(kg[j]);
    vdf[j] = _mm_set1_pd(df[j]);
    vdg[j] = _mm_set1_pd(dg[j]);
  }
#pragma GCC unroll 15
  for (std::size_t i = 0; i < 15; ++i) {
    __m128d v = _mm_setzero_pd(), u = _mm_setzero_pd();
#pragma GCC unroll 5
    for (std::size_t j = 0; j < 5; ++j) {
      const __m128d f = lanes(at(p[j]->f, i)), g = lanes(at(p[j]->g, i));
      v = _mm_add_pd(v, _mm_add_pd(_mm_mul_pd(vkf[j], f), _mm_mul_pd(vkg[j], g)));
      u = _mm_add_pd(u, _mm_add_pd(_mm_mul_pd(vdf[j], f), _mm_mul_pd(vdg[j], g)));
    }
    _mm_storeu_pd(reinterpret_cast<double*>(&at(s5, i)), v);
    _mm_storeu_pd(reinterpret_cast<double*>(&at(dd, i)), u);
  }
#else
#pragma GCC unroll 15
  for (std::size_t i = 0; i < 15; ++i) {
    cplx v = 0, u = 0;
    for (std::size_t j = 0; j < 5; ++j) {
      const cplx f = at(p[j]->f, i), g = at(p[j]->g, i);
      v += kf[j] * f + kg[j] * g;
      u += df[j] * f + dg[j] * g;
    }
    at(s5, i) = v;
    at(dd, i) = u;
  }
#endif
}

// Raises the running maxima smx by the tail measures of the mid point b and right end c of a
// panel; true when those measures are negligible (raise_within) for every integral.
inline bool filon_small(const FilonPoint& b, const FilonPoint& c, std::array<double, 15>& smx) {
  constexpr double tol2 = kTolFilon * kTolFilon;
  bool small = true;
  std::size_t i = 0;  // the next integral to measure
#if defined(__SSE2__)
  // The measures of the integrals i and i+1 in the two lanes.
  const auto measures = [&](const FilonPoint& p, std::size_t k) {
    return _mm_add_pd(norms(at(p.f, k), at(p.f, k + 1)), norms(at(p.g, k), at(p.g, k + 1)));
  };
#pragma GCC unroll 7
  for (; i + 1 < smx.size(); i += 2)
    small &= raise_within(&smx[i], measures(b, i), measures(c, i), tol2);
#endif
#pragma GCC unroll 15
  for (; i < smx.size(); ++i)
    small &= raise_within(smx[i], filon_measure(b, i), filon_measure(c, i), tol2);
  return small;
}

// Filon's weights of the panels and their halves by half-width (WidthCache).
class HalfWeights {
 public:
  explicit HalfWeights(double rhz) : rhz_(rhz) {}
  const FilonWeights& at(double h) {
    return cache_.at(h, [&](double x) { return filon_weights(rhz_, x); });
  }

 private:
  double rhz_;
  WidthCache<FilonWeights> cache_;
};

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
// number of evaluations; with keep, also keeps every point it evaluated for settle; ends as for
// simpson_stage.
template <class EvalF, class Ends = NoRestBound>
int filon_stage(const Wvnum& g, int mw, int N2, double rhz, EvalF&& evalf, Qvw& acc, Irange& ir,
                Sinteg& si, bool early = true, StagePoints<FilonPoint>* keep = nullptr,
                Ends&& ends = {}) {
  if (ir.irg == 3) return 0;
  // The left end, mid point and right end of the current panel; the right end becomes the
  // next left end by exchanging the pointers.
  // (Kept points are evaluated in their places.)
  FilonPoint pts[3];
  FilonPoint *a = &pts[0], *b = &pts[1], *c = &pts[2];
  int nev = 0, turns = 0;
  // One panel with mid point kb and right end kb+1, beyond the first range or not; true when
  // the integral is complete.
  auto panel = [&](double h, const FilonWeights& w, int kb, bool beyond) {
    if (keep != nullptr) {
      b = &keep->slot(kb);
      c = &keep->slot(kb + 1);
      keep->put(kb);
    }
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
    const bool small = filon_small(*b, *c, si.smx);
    Qvw s;
    filon_sum(*a, *b, *c, h, w, s);
    acc.addmul(s, 1.0);
    const bool bound = !beyond && early && ends(kb, *b, *c);
    std::swap(a, c);
    if (!beyond || !early) return bound;  // only the maxima and the bound count here
    return run_done(si, small, g.wn(kb - 1), g.wn(kb + 1), rhz);
  };
  bool carried = false;
  if (ir.irg <= 1) {
    const int k0 = 2 * ir.ipn + 1;
    if (keep != nullptr) {
      keep->start(k0);
      a = &keep->slot(k0);
    }
    phase_of(g.wn(k0), rhz, *a);
    evalf(k0, g.wn(k0), *a);
    ++nev;
    // The weights change with the width of the panel; runs of equal widths share them.
    FilonWeights w;
    double hw = std::nan("");  // the width of w
    for (int i = ir.ipn + 1; i <= mw; ++i) {
      const double h = g.wn(2 * i + 1) - g.wn(2 * i);
      if (!same_width(hw, h)) {
        w = filon_weights(rhz, h);
        hw = h;
      }
      if (panel(h, w, 2 * i, false)) {
        ir.irg = 3;
        return nev;
      }
    }
    carried = true;
    ir.ipn = 0;
  }
  const FilonWeights w2 = filon_weights(rhz, g.dw2);
  const int k0 = 2 * mw + 2 * ir.ipn + 1;
  if (!carried) {
    if (keep != nullptr) {
      keep->start(k0);
      a = &keep->slot(k0);
    }
    phase_of(g.wn(k0), rhz, *a);
    evalf(k0, g.wn(k0), *a);
    ++nev;
  }
  for (int i = ir.ipn + 1; i <= N2; ++i)
    if (panel(g.dw2, w2, 2 * mw + 2 * i, true)) break;
  return nev;
}

}  // namespace rudav
