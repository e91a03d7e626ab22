// Discrete Fourier transform of any length (radix-2 and Bluestein).
#include "fft.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace rudav::timeh {

namespace {

bool is_pow2(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

// The roots exp(-i*2*pi*j/len) for j < len/2.
std::vector<cplx> half_roots(int len) {
  std::vector<cplx> r(static_cast<size_t>(len / 2 > 0 ? len / 2 : 1));
  for (int j = 0; j < len / 2; ++j) {
    const double ph = -2.0 * std::numbers::pi * j / len;
    r[static_cast<size_t>(j)] = {std::cos(ph), std::sin(ph)};
  }
  return r;
}

}  // namespace

Fft::Fft(int n) : n_(n), pow2_(is_pow2(n)) {
  // Builds the tables of the plan: roots for radix-2, or chirp and kernel for Bluestein.
  if (n < 1) throw std::invalid_argument("transform length below 1");
  if (pow2_) {
    roots_ = half_roots(n);
    return;
  }
  m_ = 1;
  while (m_ < 2 * n - 1) m_ *= 2;
  roots_ = half_roots(m_);
  chirp_.resize(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    // j^2 mod 2n keeps the phase argument small and exact for large j.
    const long long q = (static_cast<long long>(j) * j) % (2LL * n);
    const double ph = -std::numbers::pi * static_cast<double>(q) / n;
    chirp_[static_cast<size_t>(j)] = {std::cos(ph), std::sin(ph)};
  }
  kernel_.assign(static_cast<size_t>(m_), cplx{});
  kernel_[0] = std::conj(chirp_[0]);
  for (int j = 1; j < n; ++j) {
    kernel_[static_cast<size_t>(j)] = std::conj(chirp_[static_cast<size_t>(j)]);
    kernel_[static_cast<size_t>(m_ - j)] = std::conj(chirp_[static_cast<size_t>(j)]);
  }
  radix2(kernel_.data(), m_, -1, roots_);
  work_.resize(static_cast<size_t>(m_));
}

void Fft::radix2(cplx* a, int n, int sign, const std::vector<cplx>& roots) const {
  // In-place iterative radix-2 transform of power-of-two length n with exponent sign `sign`.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  const int full = static_cast<int>(roots.size()) * 2;
  for (int len = 2; len <= n; len *= 2) {
    const int half = len / 2, step = full / len;
    for (int i = 0; i < n; i += len) {
      for (int k = 0; k < half; ++k) {
        cplx w = roots[static_cast<size_t>(k * step)];
        if (sign > 0) w = std::conj(w);
        const cplx t = w * a[i + k + half];
        a[i + k + half] = a[i + k] - t;
        a[i + k] += t;
      }
    }
  }
}

void Fft::transform(std::vector<cplx>& a, int sign) {
  // Transforms a[0..n-1] in place; Bluestein writes k*m = (k^2 + m^2 - (k-m)^2)/2.
  if (static_cast<int>(a.size()) < n_) throw std::invalid_argument("transform table too short");
  if (n_ == 1) return;
  if (pow2_) {
    radix2(a.data(), n_, sign, roots_);
    return;
  }
  // For sign +1, conjugate in and out: sum a_m e^{+i..} = conj(sum conj(a_m) e^{-i..}).
  for (int j = 0; j < n_; ++j) {
    const cplx x = sign > 0 ? std::conj(a[static_cast<size_t>(j)]) : a[static_cast<size_t>(j)];
    work_[static_cast<size_t>(j)] = x * chirp_[static_cast<size_t>(j)];
  }
  for (int j = n_; j < m_; ++j) work_[static_cast<size_t>(j)] = {};
  radix2(work_.data(), m_, -1, roots_);
  for (int j = 0; j < m_; ++j) work_[static_cast<size_t>(j)] *= kernel_[static_cast<size_t>(j)];
  radix2(work_.data(), m_, +1, roots_);
  const double inv = 1.0 / m_;
  for (int k = 0; k < n_; ++k) {
    const cplx y = work_[static_cast<size_t>(k)] * chirp_[static_cast<size_t>(k)] * inv;
    a[static_cast<size_t>(k)] = sign > 0 ? std::conj(y) : y;
  }
}

}  // namespace rudav::timeh
