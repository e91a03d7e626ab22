// Records of the static terms: integration counters, the fifteen wavenumber integrals of one
// Gauss point and the displacement kernels assembled from them.
#pragma once

#include <array>

#include "core/numbers.hpp"

namespace rudav {

// Panels of the first pass of each range and integrand evaluation counts.
struct StaticCounters {
  int nsp1 = 0;     // panels of the first pass of range 1 for the current Gauss point
  int nsp2 = 0;     // the same for range 2; 0 when range 2 is not needed
  int nev1 = 0;     // integrand evaluations of range 1 for the current observation point
  int nev2 = 0;     // the same for range 2
  double xend = 0;  // where range 1 ended on the real axis (wkr1 or a multiple), start of range 2
};

// Five families of wavenumber integrals (or integrand values), each of orders m = 0, 1, 2
// (index m): m = 0 the Bessel-transformed kernel, m = 1 its derivative with respect to the
// horizontal distance r, m = 2 its derivative with respect to the source-point depth.
// qx, vx, wx belong to the horizontal (x-type) unit source at the receiver, qz, wz to the
// vertical (z-type) one.
struct Qvw {
  std::array<cplx, 3> qx{}, qz{}, vx{}, wx{}, wz{};
  void clear() { *this = Qvw{}; }
  // Adds the values of b, each multiplied by the real factor h.
  void addmul(const Qvw& b, double h) {
    for (int i = 0; i < 3; ++i) {
      qx[i] += b.qx[i] * h;
      qz[i] += b.qz[i] * h;
      vx[i] += b.vx[i] * h;
      wx[i] += b.wx[i] * h;
      wz[i] += b.wz[i] * h;
    }
  }
};

// A complex 3x3 table indexed from 1: (a, b).
struct Mat3c {
  std::array<cplx, 9> v{};
  cplx& operator()(int a, int b) { return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)]; }
  const cplx& operator()(int a, int b) const {
    return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)];
  }
};

// Displacement kernels of one Gauss point: ux(a, b), uy(a, b), uz(a, b) are the x, y and z
// displacements at the receiver produced by the tensor term (a, b) of a unit source at the
// Gauss point (b = 1, 2 horizontal derivatives, b = 3 the depth derivative).
struct Uxyz {
  Mat3c ux, uy, uz;
};

}  // namespace rudav
