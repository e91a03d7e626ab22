// The trapezoidal rule on a uniform wavenumber grid, halved under error control.
//
// Every pole and branch point of the kernels lies off the real axis, by at least omi/vpmax for the
// complex frequency's imaginary part omi. On such integrands the trapezoidal rule converges
// exponentially: its error with spacing h is of the order of exp(-2*pi*d/h) for the distance d of
// the nearest singularity, so halving h squares the relative error, where Simpson's or Boole's
// rule gain a fixed factor. The grid is wn(1..NWN) with spacing g.step, from wk0 (the integrand is
// smooth there, and Gregory's corrections with the first five points take the place of the
// trapezoid's end term, which would otherwise err in h^2); the kernels decay beyond the last point
// that the evanescent bound (RestBound) asks for. Halving level l (1..kUniformHalvings) adds the
// points at odd multiples of step/2^l, kept in the grid's room after NWN so that every receiver of
// the frequency shares them (uniform_point).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "numerics/wavenumber_rules.hpp"

namespace rudav {

// The least share of an integrand's largest amplitude times the width of its range that the
// uniform rule's scales hold an integral to where it cancels (control_scales). The panels take a
// tenth; but the trapezoid's errors are aliases of the whole integrand, not local misfits, and at
// 150 km from a source 0.7 km deep, where an integral is 1e-4 of that measure, a tenth let errors
// of 2e-3 of the trace's peak pass at every tolerance.
inline constexpr double kUniformCancelFloor = 1e-3;

// The halvings of the laid spacing the error control may ask for: the room of the grid holds
// 1 + 2 + 4 points per laid interval.
inline constexpr int kUniformHalvings = 3;

// The entries of the grid's room that the halvings take for a laid grid of nwn points.
inline constexpr int uniform_room(int nwn) {
  return ((1 << kUniformHalvings) - 1) * (nwn - 1);
}

// The grid entry of the point p*step/2^level from wk0: a laid point where p is a multiple of
// 2^level, else the point of the finest level it first appears in, entries of level l following
// those of level l-1 after NWN, interval by interval.
inline int uniform_point(int nwn, int level, int p) {
  const int t = std::min(std::countr_zero(static_cast<unsigned>(p | (1 << level))), level);
  const int l = level - t, q = p >> t;  // q odd at level l, or p a laid point (l == 0)
  if (l == 0) return 1 + q;
  const int per = 1 << (l - 1);  // points of level l per laid interval
  return nwn + (per - 1) * (nwn - 1) + (q >> l) * per + ((q & ((1 << l) - 1)) >> 1) + 1;
}

// Lays the points of every halving level in the grid's room (their wavenumbers only).
inline void lay_halvings(Wvnum& g) {
  for (int level = 1; level <= kUniformHalvings; ++level) {
    const double h = g.step / (1 << level);
    for (int p = 1; p < (g.NWN - 1) << level; p += 2)
      g.wn(uniform_point(g.NWN, level, p)) = g.wk0 + p * h;
  }
}

// Gregory's corrections at the lower limit, from the first five points f[0..4] of spacing h, added
// to the trapezoidal sum s: h*(D/12 - D^2/24 + 19*D^3/720 - 3*D^4/160) of the forward differences.
inline void add_gregory(std::array<Qvw, 5> f, double h, Qvw& s) {
  constexpr double c[4] = {1.0 / 12, -1.0 / 24, 19.0 / 720, -3.0 / 160};
  for (int o = 0; o < 4; ++o) {
    for (int j = 0; j < 4 - o; ++j)
      for (std::size_t i = 0; i < 15; ++i) at(f[j], i) = at(f[j + 1], i) - at(f[j], i);
    s.addmul(f[0], h * c[o]);
  }
}

// The error of the trapezoidal sum of spacing h as a share of its difference from the sum of
// spacing 2h, for aliases damped by exp(-reach/h) (reach = pi*omi/vpmax): the nearest alias of the
// sum of spacing 2h lies 2*pi/(2h) closer to the receiver than that of spacing h, so its error is
// exp(reach/h) times larger, and the difference holds both; at least a 63rd, the share where the
// algebraic error of the end corrections (of order h^6) rules.
inline double uniform_share(double reach, double h) {
  const double rho = std::exp(-reach / h);
  return std::max(rho / (1 - rho), 1.0 / 63.0);
}

// Whether the trapezoidal sum a of spacing h, against the sum b of spacing 2h, errs by at most the
// tolerance eps of the scales sc (squared, per unit width, control_scales) over the width w, its
// error being share (uniform_share) times their difference.
inline bool uniform_agree(const Qvw& a, const Qvw& b, const std::array<double, 15>& sc, double w,
                          double eps, double share) {
  const double allow2 = eps * eps * w * w / (share * share);
  for (std::size_t i = 0; i < 15; ++i) {
    const double d2 = std::norm(at(a, i) - at(b, i));
    if (!(d2 <= std::max(allow2 * sc[i], kRounding * kRounding * std::norm(at(a, i)))))
      return false;
  }
  return true;
}

// The integral of one source point on the uniform grid g into acc, with the error control rf:
// eval(k, wn, q) fills the integrand at grid entry k, ends(kb, b, c, smx) says after the points
// kb and kb + 1 (b and c) whether the rest is negligible (smx the running maxima of the squared
// measures), and reach = pi*omi/vpmax sets the aliases' damping (uniform_share); the scales are
// those of control_scales with the least share kUniformCancelFloor. The laid sum is compared with
// the sum over every other laid point, then each halving with the sum before it, until one meets
// the tolerance; a level that still misses it after kUniformHalvings (or where the grid has no room
// for the next level) counts as unmet. Returns the number of evaluations.
template <class Eval, class Ends>
int uniform_stage(const Wvnum& g, Eval&& eval, Ends&& ends, double reach, Refine& rf, Qvw& acc) {
  const double h = g.step;
  std::array<double, 15> smx{};
  std::array<Qvw, 5> head, head2;  // the first five points of spacing h, and of spacing 2h
  Qvw fine, coarse, q, prev;       // trapezoidal sums of spacing h and 2h, without their end terms
  int k = 1, nev = 0;
  // The laid points up to the end of the integral, an odd entry at least 9 so that both sums
  // end on it and the coarse one has five points for its corrections.
  for (; k <= g.NWN; ++k) {
    eval(k, g.wn(k), q);
    ++nev;
    for (std::size_t i = 0; i < 15; ++i) smx[i] = std::max(smx[i], std::norm(at(q, i)));
    if (k <= 5) head[static_cast<std::size_t>(k - 1)] = q;
    if (k <= 9 && k % 2 == 1) head2[static_cast<std::size_t>(k / 2)] = q;
    fine.addmul(q, h);
    if (k % 2 == 1) coarse.addmul(q, 2.0 * h);
    if (k >= 9 && k % 2 == 1 && ends(k - 1, prev, q, smx)) break;
    prev = q;
  }
  const int last = std::min(k, g.NWN);  // NWN is odd
  // The ends' half weights: wk0's are in Gregory's corrections, the last point's negligible
  // integrand is left in both sums alike.
  auto corrected = [&](const Qvw& sum, const std::array<Qvw, 5>& f, double step) {
    Qvw s = sum;
    s.addmul(f[0], -0.5 * step);
    add_gregory(f, step, s);
    return s;
  };
  Qvw a = corrected(fine, head, h), b = corrected(coarse, head2, 2.0 * h);
  const double width = g.wn(last) - g.wn(1);
  const std::array<double, 15> sc = control_scales(smx, a, width, kUniformCancelFloor);
  for (int level = 1;
       !uniform_agree(a, b, sc, width, rf.eps, uniform_share(reach, h / (1 << (level - 1))));
       ++level) {
    if (level > kUniformHalvings || ((1 << level) - 1) * (g.NWN - 1) > g.room) {
      ++rf.unmet;
      break;
    }
    // The points of the new level halve every interval of the last spacing; its first five
    // points are the last spacing's first three with the new ones between them.
    const double hl = h / (1 << level);
    Qvw added;
    const std::array<Qvw, 5> before = head;
    for (int p = 1; p < (last - 1) << level; p += 2) {
      const int e = uniform_point(g.NWN, level, p);
      eval(e, g.wn(e), q);
      ++nev;
      added.addmul(q, hl);
      if (p <= 3) head[static_cast<std::size_t>(p)] = q;
    }
    head[0] = before[0];
    head[2] = before[1];
    head[4] = before[2];
    fine.addmul(fine, -0.5);  // the old points' weights halve
    fine.addmul(added, 1.0);
    b = a;
    a = corrected(fine, head, hl);
  }
  acc.addmul(a, 1.0);
  return nev;
}

}  // namespace rudav
