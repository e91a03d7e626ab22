// Discrete Fourier transform of any length: radix-2 for powers of two, Bluestein's chirp
// transform through a power-of-two convolution otherwise.
#pragma once

#include <vector>

#include "core/numbers.hpp"

namespace rudav::timeh {

// A transform plan for one length n >= 1. transform(a, sign) replaces a[0..n-1] by
// A_k = sum_m a_m exp(sign*i*2*pi*k*m/n), unnormalised; sign is +1 or -1. The plan holds its
// tables and work space, so a transform allocates nothing.
class Fft {
 public:
  explicit Fft(int n);
  int size() const { return n_; }
  void transform(std::vector<cplx>& a, int sign);

 private:
  void radix2(cplx* a, int n, int sign, const std::vector<cplx>& roots) const;
  int n_;
  bool pow2_;
  int m_ = 0;                 // power-of-two length of Bluestein's convolution
  std::vector<cplx> roots_;   // exp(-i*2*pi*j/L), j < L/2, L = n (power of two) or m
  std::vector<cplx> chirp_;   // exp(-i*pi*j^2/n), j < n
  std::vector<cplx> kernel_;  // transformed conjugate chirp, length m
  std::vector<cplx> work_;    // length m
};

}  // namespace rudav::timeh
