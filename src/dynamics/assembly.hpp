// Displacement kernels of a Gauss point from its wavenumber integrals.
#pragma once

#include <array>

#include "core/numbers.hpp"
#include "dynamics/integration.hpp"

namespace rudav {

// Displacement kernels of one Gauss point: u(a, b) is the displacement at the receiver
// produced by the tensor term (a, b) of a unit source at the Gauss point.
struct Disp3 {
  std::array<cplx, 9> v{};
  cplx& operator()(int a, int b) { return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)]; }
  const cplx& operator()(int a, int b) const {
    return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)];
  }
};

// Assembles ux, uy, uz from the summed integrals Q, Qz, V, W, Wz (orders 0..2) of a Gauss point
// at (rx, ry) from the receiver (source position minus receiver position). Straight above or
// below the receiver (rx = ry = 0) the kernels take their limit for a vanishing distance.
void asmuxyz(const Acc& q, const Acc& qz, const Acc& v, const Acc& w, const Acc& wz, double rx,
             double ry, Disp3& ux, Disp3& uy, Disp3& uz);

}  // namespace rudav
