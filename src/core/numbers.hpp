// Number types of the computation: the complex type, Smith's complex division and 1-based tables.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace rudav {

using cplx = std::complex<double>;

// Complex quotient a/b with Smith's scaling, which avoids overflow of |b|^2.
inline cplx cdiv(cplx a, cplx b) {
  const double c = b.real(), d = b.imag();
  if (std::fabs(d) <= std::fabs(c)) {
    const double r = d / c, s = c + d * r;
    return {(a.real() + a.imag() * r) / s, (a.imag() - a.real() * r) / s};
  }
  const double r = c / d, s = d + c * r;
  return {(a.real() * r + a.imag()) / s, (a.imag() * r - a.real()) / s};
}

// exp(-z*d): the decay of a wave of vertical wavenumber z over the distance d. Over no
// distance (and z finite) it is the value the complex exponential gives there, 1 with the sign
// of the zero imaginary part of -z*d, without computing it.
inline cplx decay(cplx z, double d) {
  if (d == 0.0 && std::isfinite(z.real()) && std::isfinite(z.imag())) return {1.0, -z.imag() * d};
  return std::exp(-z * d);
}

// A table of fixed capacity N indexed from 1, stored inline (zero at construction).
template <class T, int N>
struct Vec1 {
  std::array<T, N> v{};
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  static constexpr int capacity() { return N; }
  T* data() { return v.data(); }
  const T* data() const { return v.data(); }
};

// A two-index table indexed from 1, first index fastest, allocated once on the heap.
template <class T>
class Mat1 {
 public:
  Mat1() = default;
  Mat1(int n1, int n2) : n1_(n1), n2_(n2), v_(static_cast<std::size_t>(n1) * n2) {}
  T& operator()(int i, int j) {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return v_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n1_];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return v_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n1_];
  }
  int rows() const { return n1_; }
  int cols() const { return n2_; }
  void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }
  // Gives the table n1 x n2 entries, keeping those whose indices both sizes hold (the rest zero).
  void resize(int n1, int n2) {
    Mat1 t(n1, n2);
    for (int j = 1; j <= std::min(n2, n2_); ++j)
      for (int i = 1; i <= std::min(n1, n1_); ++i) t(i, j) = (*this)(i, j);
    *this = std::move(t);
  }

 private:
  int n1_ = 0, n2_ = 0;
  std::vector<T> v_;
};

}  // namespace rudav
