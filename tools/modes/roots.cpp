// Root search of the secular functions: an independent scan of the trapped velocity interval
// at every frequency, Brent polishing, and a check for close root pairs at minima of |f|.
#include <cfloat>
#include <cmath>
#include <numbers>

#include "modes.hpp"

namespace rudav::modes {
namespace {

// The secular function of one wave type at one frequency.
struct Secular {
  const Strc& strc;
  Wave w;
  double om;
  double operator()(double c) const {
    return w == Wave::love ? fsecl(strc, om, c) : fsecr(strc, om, c);
  }
};

// brent: root of f in [a, b] where fa and fb have opposite signs, to the absolute tolerance tol.
double brent(const Secular& f, double a, double b, double fa, double fb, double tol) {
  double c = b, fc = fb, d = b - a, e = d;
  for (int it = 0; it < 200; ++it) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2.0 * DBL_EPSILON * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      // Inverse quadratic (or secant) step, accepted only while it stays well inside.
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc, r = fb / fc;
        p = s * (2.0 * xm * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      const double min1 = 3.0 * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
      if (2.0 * p < std::min(min1, min2)) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : (xm > 0 ? tol1 : -tol1);
    fb = f(b);
  }
  return b;
}

// Collects roots in ascending order, dropping repeats and stopping at the file capacity.
struct Adder {
  ModeRoots& out;
  double rtol;
  bool full() const { return out.n >= kMaxModes; }
  void add(double c) {
    if (out.n > 0 && c <= out.c(out.n) * (1.0 + 4.0 * rtol)) return;
    if (full()) {
      out.truncated = true;
      return;
    }
    out.c(++out.n) = c;
  }
};

// Sub-samples per refined interval, refinement levels, and the fraction of the local size of
// |f| below which a sample counts as near zero.
constexpr int kParts = 8;
constexpr int kLevels = 4;
constexpr double kNear = 0.05;

// pairck: looks inside [a, b] for roots that the coarse samples cannot separate: the interval
// is cut into kParts, each sign change is polished, and each part next to a local minimum of
// |f| among the new samples (two close roots hide there) is refined the same way.
void pairck(const Secular& f, double a, double b, double fa, double fb, double tol, int depth,
            Adder& add) {
  double x[kParts + 1], y[kParts + 1];
  bool mn[kParts + 1] = {};
  x[0] = a;
  y[0] = fa;
  x[kParts] = b;
  y[kParts] = fb;
  for (int i = 1; i < kParts; ++i) {
    x[i] = a + (b - a) * i / kParts;
    y[i] = f(x[i]);
  }
  for (int i = 1; i < kParts; ++i)
    mn[i] = y[i] != 0 && (y[i - 1] > 0) == (y[i] > 0) && (y[i + 1] > 0) == (y[i] > 0) &&
            std::fabs(y[i]) < std::fabs(y[i - 1]) && std::fabs(y[i]) <= std::fabs(y[i + 1]);
  for (int i = 1; i <= kParts && !add.full(); ++i) {
    if (y[i - 1] == 0) add.add(x[i - 1]);
    if (y[i] == 0) {
      add.add(x[i]);
    } else if (y[i - 1] != 0 && (y[i - 1] > 0) != (y[i] > 0)) {
      add.add(brent(f, x[i - 1], x[i], y[i - 1], y[i], tol));
    } else if ((mn[i - 1] || mn[i]) && depth < kLevels && x[i] - x[i - 1] > 4 * tol) {
      pairck(f, x[i - 1], x[i], y[i - 1], y[i], tol, depth + 1, add);
    }
  }
}

// intvl: the roots in one scan interval [a, b]: refined when an end is a local minimum of |f|
// or lies near zero against the local size env of |f|, otherwise polished on a sign change.
void intvl(const Secular& f, double a, double b, double fa, double fb, bool refine, double env,
           double tol, Adder& add) {
  if (fa == 0) add.add(a);
  if (refine || std::min(std::fabs(fa), std::fabs(fb)) < kNear * env) {
    pairck(f, a, b, fa, fb, tol, 0, add);
  } else if (fb == 0) {
    add.add(b);
  } else if (fa != 0 && (fa > 0) != (fb > 0)) {
    add.add(brent(f, a, b, fa, fb, tol));
  }
}

// isolate: the Love roots in [a, b], given the exact counts na, nb of modes below a and b:
// halves the interval until each part holds one root, then polishes it.
void isolate(const Secular& f, double a, double b, int na, int nb, double rtol, Adder& add) {
  if (nb <= na || add.full()) return;
  if (nb - na == 1) {
    const double fa = f(a), fb = f(b);
    if (fa != 0 && fb != 0 && (fa > 0) != (fb > 0)) {
      add.add(brent(f, a, b, fa, fb, rtol * b));
      return;
    }
  }
  const double m = 0.5 * (a + b);
  if (b - a <= 4 * rtol * b) {  // roots closer than the tolerance: one value stands for them
    add.add(m);
    return;
  }
  const int nm = nlove(f.strc, f.om, m);
  isolate(f, a, m, na, nm, rtol, add);
  isolate(f, m, b, nm, nb, rtol, add);
}

}  // namespace

void rtmode(const Strc& strc, const ModeBounds& bnd, Wave w, double om, const ScanOpts& opt,
            ModeRoots& out) {
  // Scan from the lowest possible velocity up to the half-space S velocity in steps that add
  // at most pi/steps_per_pi to the phase integral. Each interval between two samples is
  // settled once the sample after it is known: a sign change gives a root; an interval next to
  // a local minimum of |f|, or with an end near zero, is refined to find close root pairs.
  out.n = 0;
  out.truncated = false;
  const bool love = w == Wave::love;
  if (love && !bnd.love) return;
  const double lo = love ? bnd.bmin : bnd.crlo, hi = bnd.bhs;
  if (!(hi > lo) || !(om > 0)) return;
  const Secular f{strc, w, om};
  Adder add{out, opt.rtol};
  const double dphi = std::numbers::pi / opt.steps_per_pi;
  const double dcmax = (hi - lo) / opt.min_steps, dcmin = 1e-9 * hi;
  constexpr int kEnv = 8;  // samples over which the local size of |f| is taken
  double env[kEnv] = {};
  int ie = 0;
  // Samples a < b < c; the interval [a, b] is settled when c arrives.
  double ca = 0, fa = 0, cb = lo, fb = f(lo), ph = phint(strc, om, lo, !love);
  bool have_a = false, mina = false;
  env[ie++ % kEnv] = std::fabs(fb);
  auto envmax = [&] {
    double e = 0;
    for (double v : env) e = std::max(e, v);
    return e;
  };
  while (cb < hi && !out.truncated) {
    double dc = std::min(dcmax, hi - cb);
    while (dc > dcmin && phint(strc, om, cb + dc, !love) - ph > dphi) dc *= 0.5;
    const double cc = hi - (cb + dc) < 1e-3 * dc ? hi : cb + dc;
    const double fc = f(cc);
    ph = phint(strc, om, cc, !love);
    env[ie++ % kEnv] = std::fabs(fc);
    const bool minb = have_a && fb != 0 && (fa > 0) == (fb > 0) && (fc > 0) == (fb > 0) &&
                      std::fabs(fb) < std::fabs(fa) && std::fabs(fb) <= std::fabs(fc);
    if (have_a) intvl(f, ca, cb, fa, fb, mina || minb, envmax(), opt.rtol * cb, add);
    ca = cb;
    fa = fb;
    cb = cc;
    fb = fc;
    mina = minb;
    have_a = true;
  }
  if (have_a && !out.truncated) intvl(f, ca, cb, fa, fb, mina, envmax(), opt.rtol * cb, add);
  // Love modes can be counted exactly: when the scan missed any (below the highest root kept,
  // if the list is full), isolate them all by counts.
  if (love) {
    const int ntot = nlove(strc, om, hi);
    const bool ok =
        out.truncated ? nlove(strc, om, out.c(out.n) * (1 + 4 * opt.rtol)) == out.n : ntot == out.n;
    if (!ok) {
      out.n = 0;
      out.truncated = false;
      isolate(f, lo, hi, nlove(strc, om, lo), ntot, opt.rtol, add);
      if (ntot > kMaxModes) out.truncated = true;
    }
  }
}

}  // namespace rudav::modes
