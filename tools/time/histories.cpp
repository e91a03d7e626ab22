// Time histories from the complex spectra of one result file.
#include "histories.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "input/damping.hpp"

namespace rudav::timeh {

namespace {

// Zero-phase Butterworth response 1/(1 + (om/omc)^(2n)), continued to complex om: the
// transform of the two-sided filter kernel, exact for the damped spectra while omi stays
// below the nearest pole, omc*sin(pi/(2n)).
cplx bwzero(cplx om, double omc, int order) {
  const cplx z = om / omc;
  cplx z2n = 1.0;
  const cplx z2 = z * z;
  for (int i = 0; i < order; ++i) z2n *= z2;
  return cdiv(cplx{1.0, 0.0}, 1.0 + z2n);
}

}  // namespace

double taper(int k, int kmax) {
  // A raised cosine over the upper fifth of the band.
  const double from = 0.8 * kmax;
  if (k <= from) return 1.0;
  if (k >= kmax) return 0.0;
  const double c = std::cos(0.5 * std::numbers::pi * (k - from) / (kmax - from));
  return c * c;
}

long long samples(const Dxyz& d, const Settings& s) {
  // The record length in steps of dt, when it is a whole number of them.
  if (!(s.dt > 0)) return 2LL * d.NOM;
  const double steps = 2.0 * std::numbers::pi / d.dOM / s.dt;
  if (!(steps < 1e15)) return 0;
  const double n = std::round(steps);
  return n >= 1 && std::fabs(steps - n) <= 1e-5 * n ? static_cast<long long>(n) : 0;
}

Rebuilder::Rebuilder(const Dxyz& d, const Settings& s)
    : d_(d),
      set_(s),
      n_(static_cast<int>(samples(d, s))),
      kmax_(std::min(d.NOM, n_ / 2)),
      dt_(2.0 * std::numbers::pi / (n_ * d.dOM)),
      wrap_(std::exp(-d.omi * 2.0 * std::numbers::pi / d.dOM)),
      fft_(n_) {
  // Precomputes the filter and delay factors of every frequency.
  filt_.resize(static_cast<size_t>(d.NOM + 1));
  for (int k = 0; k <= d.NOM; ++k) {
    const cplx om{k * d.dOM, d.omi};
    cplx f = std::exp(cplx{0.0, 1.0} * om * s.shift);
    if (s.fcut > 0) f *= bwzero(om, 2.0 * std::numbers::pi * s.fcut, s.order);
    if (s.taper) f *= taper(k, kmax_);
    filt_[static_cast<size_t>(k)] = f;
  }
  work_.resize(static_cast<size_t>(n_));
  undamp_.resize(static_cast<size_t>(n_));
  for (int j = 0; j < n_; ++j)
    undamp_[static_cast<size_t>(j)] = d.dOM / (2.0 * std::numbers::pi) * std::exp(d.omi * j * dt_);
}

cplx Rebuilder::qspec(int p, int c, Qty q, int k) const {
  // Spectrum of the quantity at frequency number k+1, filtered and shifted.
  cplx s = d_.at(c, k + 1, p);
  if (set_.isgn == 1) s = std::conj(s);
  const cplx miom{d_.omi, -k * d_.dOM};  // -i*om
  if (q == Qty::disp) {
    s = (k == 0 && d_.omi <= 0) ? cplx{} : cdiv(s, miom);
  } else if (q == Qty::acc) {
    s *= miom;
  }
  s *= filt_[static_cast<size_t>(k)];
  // The zero-frequency and Nyquist terms of a real series are real. An imaginary part of the
  // first sample (the medium's complex moduli at zero frequency) would not reach its own
  // trace, but, with two traces in one transform, it would be added to the other one, where
  // the undamping multiplies it by exp(omi*t).
  return k == 0 || 2 * k == n_ ? cplx{s.real(), 0.0} : s;
}

void Rebuilder::finish(Qty q, int part, std::vector<double>& out) const {
  // Undamps the real (part 0) or imaginary (part 1) output and removes the wrapped offset.
  out.resize(static_cast<size_t>(n_));
  for (int j = 0; j < n_; ++j) {
    const cplx w = work_[static_cast<size_t>(j)];
    out[static_cast<size_t>(j)] =
        (part == 0 ? w.real() : w.imag()) * undamp_[static_cast<size_t>(j)];
  }
  if (q == Qty::disp && d_.omi > 0) {
    const double off = wrap_ * out.back();
    for (double& x : out) x -= off;
  }
}

void Rebuilder::pair(int p, int c1, Qty q1, int c2, Qty q2, std::vector<double>& o1,
                     std::vector<double>& o2) {
  // Two real traces in one transform: X = A + i*B with both Hermitian-filled, so the output's
  // real part is trace A and its imaginary part trace B.
  const cplx i{0.0, 1.0};
  std::fill(work_.begin(), work_.end(), cplx{});
  for (int k = 0; k <= kmax_; ++k) {
    const cplx a = qspec(p, c1, q1, k), b = qspec(p, c2, q2, k);
    work_[static_cast<size_t>(k)] = a + i * b;
    if (k > 0 && 2 * k < n_) work_[static_cast<size_t>(n_ - k)] = std::conj(a) + i * std::conj(b);
  }
  fft_.transform(work_, -1);
  finish(q1, 0, o1);
  finish(q2, 1, o2);
}

void Rebuilder::trace(int p, int c, Qty q, std::vector<double>& out) {
  // Spectrum of the quantity, Hermitian fill, inverse transform, undamping, offset removal.
  std::fill(work_.begin(), work_.end(), cplx{});
  for (int k = 0; k <= kmax_; ++k) work_[static_cast<size_t>(k)] = qspec(p, c, q, k);
  for (int k = 1; k <= kmax_ && 2 * k < n_; ++k)
    work_[static_cast<size_t>(n_ - k)] = std::conj(work_[static_cast<size_t>(k)]);
  fft_.transform(work_, -1);
  finish(q, 0, out);
}

void Rebuilder::all(int p, std::vector<double> (&out)[3][3]) {
  // The nine traces of a point (quantity by component) in five transforms.
  int left = -1;
  for (int n = 0; n < 9; ++n) {
    if (left < 0) {
      left = n;
      continue;
    }
    pair(p, left % 3, static_cast<Qty>(left / 3), n % 3, static_cast<Qty>(n / 3),
         out[left / 3][left % 3], out[n / 3][n % 3]);
    left = -1;
  }
  if (left >= 0) trace(p, left % 3, static_cast<Qty>(left / 3), out[left / 3][left % 3]);
}

double endratio(const std::vector<double>& v, double peak) {
  // Largest modulus over the last twentieth of the trace, relative to peak.
  if (peak <= 0 || v.empty()) return 0;
  const size_t m = std::max<size_t>(2, v.size() / 20);
  const size_t from = v.size() > m ? v.size() - m : 0;
  double e = 0;
  for (size_t i = from; i < v.size(); ++i) e = std::max(e, std::fabs(v[i]));
  return e / peak;
}

double endspread(const std::vector<double>& d, double peak) {
  // Range of the last twentieth of the trace, relative to peak.
  if (peak <= 0 || d.empty()) return 0;
  const size_t m = std::max<size_t>(2, d.size() / 20);
  const size_t from = d.size() > m ? d.size() - m : 0;
  const auto [lo, hi] = std::minmax_element(d.begin() + static_cast<long>(from), d.end());
  return (*hi - *lo) / peak;
}

Settled settled(const std::vector<double> (&disp)[3], const std::vector<double> (&vel)[3]) {
  // Tries the windows after the largest velocity in steps of an eighth of their length and
  // keeps the flattest.
  Settled r;
  const size_t n = disp[0].size();
  if (n == 0) return r;
  const size_t m = std::min(n, std::max<size_t>(2, n / 20)), step = std::max<size_t>(1, m / 8);
  double vpeak = 0, dpeak = 0;
  size_t at = 0;
  for (size_t c = 0; c < 3; ++c)
    for (size_t j = 0; j < n; ++j) {
      if (std::fabs(vel[c][j]) > vpeak) {
        vpeak = std::fabs(vel[c][j]);
        at = j;
      }
      dpeak = std::max(dpeak, std::fabs(disp[c][j]));
    }
  for (size_t c = 0; c < 3; ++c) r.u[c] = disp[c][n - 1];
  double best = -1;
  for (size_t from = std::min(at, n - m); from + m <= n; from += step) {
    double spread = 0;
    for (size_t c = 0; c < 3; ++c) {
      const auto w = disp[c].begin() + static_cast<long>(from);
      const auto [lo, hi] = std::minmax_element(w, w + static_cast<long>(m));
      spread = std::max(spread, *hi - *lo);
    }
    if (best >= 0 && spread >= best) continue;
    best = spread;
    r.from = static_cast<long long>(from);
    for (size_t c = 0; c < 3; ++c) {
      double sum = 0;
      for (size_t i = from; i < from + m; ++i) sum += disp[c][i];
      r.u[c] = sum / static_cast<double>(m);
    }
  }
  const double top = std::max({std::fabs(r.u[0]), std::fabs(r.u[1]), std::fabs(r.u[2])});
  r.found = best <= 0.01 * std::max(top, 0.01 * dpeak);
  if (!r.found)
    for (size_t c = 0; c < 3; ++c) r.u[c] = disp[c][n - 1];
  return r;
}

std::vector<std::string> chkset(const Dxyz& d, const Settings& s) {
  // Checks the damping against the filter's poles, for a usable displacement and for a
  // sampling that holds the computed band.
  std::vector<std::string> w;
  const long long n = samples(d, s);
  if (n / 2 < d.NOM) {
    const double fn = n * d.dOM / (4.0 * std::numbers::pi),
                 ftop = d.NOM * d.dOM / (2.0 * std::numbers::pi);
    char b[320];
    std::snprintf(b, sizeof b,
                  "the sampling's Nyquist frequency %g Hz lies below the top %g Hz of the computed "
                  "spectra: those above it are left out (the traces ring unless --lowpass "
                  "tames them below %g Hz)",
                  fn, ftop, fn);
    w.push_back(b);
  }
  if (d.omi > 0) {
    const std::string dw = damping_warning(d.omi, 2.0 * std::numbers::pi / d.dOM);
    if (!dw.empty()) w.push_back(dw);
  }
  if (d.omi <= 0)
    w.push_back(
        "omi is not positive: the displacement's zero-frequency term is set to zero, "
        "so its final offset is lost");
  if (s.fcut > 0) {
    const double a = 2.0 * std::numbers::pi * s.fcut * std::sin(std::numbers::pi / (2.0 * s.order));
    if (d.omi >= a)
      w.push_back(
          "the damping omi reaches the poles of the low-pass filter (corner too low for "
          "omi): the filtered traces are not sound; raise the corner or lower the order");
  }
  return w;
}

}  // namespace rudav::timeh
