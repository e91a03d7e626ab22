// Records of the slip velocity functions and of the moment tensors of the time windows.
#pragma once

#include <array>
#include <cstddef>

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// Spectrum of the unit-area slip velocity function, svf(k) at the complex angular frequency
// (k-1)*dOM + i*omi (the damped samples' transform), filled by the tabulating routines for the
// types 4, 5 and 6 (zero for the other types); at the real (k-1)*dOM, of the samples as they
// come, with Model::legacy_spectra.
struct Slipvel {
  Vec1<cplx, kMaxSpectrum> svf;
};

// A symmetric moment tensor of one time window, en(a, b) with a, b = 1 (x), 2 (y), 3 (z, depth).
struct Ten3 {
  std::array<double, 9> v{};
  double& operator()(int a, int b) {
    assert(a >= 1 && a <= 3 && b >= 1 && b <= 3);
    return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)];
  }
  double operator()(int a, int b) const {
    assert(a >= 1 && a <= 3 && b >= 1 && b <= 3);
    return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)];
  }
};

// The moment tensors of all time windows of one sub-fault, ens(a, b, itw), itw = 1..91.
struct Ens {
  Vec1<Ten3, kMaxWindows> w;
  double& operator()(int a, int b, int itw) { return w(itw)(a, b); }
  double operator()(int a, int b, int itw) const { return w(itw)(a, b); }
  Ten3& operator()(int itw) { return w(itw); }
  const Ten3& operator()(int itw) const { return w(itw); }
};

}  // namespace rudav
