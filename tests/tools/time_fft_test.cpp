// The transform of any length against the direct sum.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fft.hpp"

namespace rudav::timeh {
namespace {

// Direct sum A_k = sum_m a_m exp(sign*i*2*pi*k*m/n), in long double for a sharp reference.
std::vector<cplx> dft(const std::vector<cplx>& a, int sign) {
  const int n = static_cast<int>(a.size());
  std::vector<cplx> r(a.size());
  for (int k = 0; k < n; ++k) {
    std::complex<long double> s = 0;
    for (int m = 0; m < n; ++m) {
      const long double ph = sign * 2.0L * std::numbers::pi_v<long double> *
                             static_cast<long double>((static_cast<long long>(k) * m) % n) / n;
      s += std::complex<long double>(a[m].real(), a[m].imag()) *
           std::complex<long double>(std::cos(ph), std::sin(ph));
    }
    r[k] = {static_cast<double>(s.real()), static_cast<double>(s.imag())};
  }
  return r;
}

TEST(TimeFft, AnyLengthEqualsTheDirectSum) {
  // Powers of two take the radix-2 path, all others Bluestein's; both signs.
  for (int n : {1, 2, 3, 5, 8, 12, 17, 64, 97, 150, 202, 1000, 1024}) {
    std::vector<cplx> a(n);
    for (int j = 0; j < n; ++j) a[j] = {std::sin(0.37 * j + 1.0), std::cos(1.3 * j * j - 0.2)};
    Fft f(n);
    for (int sign : {-1, +1}) {
      std::vector<cplx> got = a;
      f.transform(got, sign);
      const auto want = dft(a, sign);
      double err = 0, scale = 0;
      for (int j = 0; j < n; ++j) {
        err = std::max(err, std::abs(got[j] - want[j]));
        scale = std::max(scale, std::abs(want[j]));
      }
      EXPECT_LT(err, 1e-12 * scale + 1e-14) << "n = " << n << ", sign = " << sign;
    }
  }
}

TEST(TimeFft, ForwardThenBackwardGivesNTimesTheInput) {
  // The length of the example's largest grid, 2*8210, is no power of two.
  const int n = 2 * 8210;
  std::vector<cplx> a(n);
  for (int j = 0; j < n; ++j) a[j] = {std::cos(0.001 * j * j), std::sin(0.01 * j)};
  std::vector<cplx> b = a;
  Fft f(n);
  f.transform(b, -1);
  f.transform(b, +1);
  double err = 0;
  for (int j = 0; j < n; ++j) err = std::max(err, std::abs(b[j] / double(n) - a[j]));
  EXPECT_LT(err, 1e-11);
}

}  // namespace
}  // namespace rudav::timeh
