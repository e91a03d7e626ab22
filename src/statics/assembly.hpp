// Assembly of the displacement kernels ux, uy, uz of one Gauss point from its fifteen
// wavenumber integrals; used by the static and the dynamic driver alike.
#pragma once

#include "records/statics.hpp"

namespace rudav {

// Kernels u from the summed integrals s (both parts of every integral added first), with
// (rx, ry) the horizontal vector from the receiver to the Gauss point (source position minus
// receiver position), at any distance r = |(rx, ry)| down to 0. For r = 0 the integrals must
// hold their limits at r = 0 (the integrands taken with J0 = 1, J1 = 0, J1/x = 1/2 and the
// r-derivatives of the weights at r = 0, as both integrations do there); the kernels are then
// the finite limits of the general formulas, which do not depend on the direction of approach,
// and near the vertical they tend to them continuously.
void asmuxyz(const Qvw& s, double rx, double ry, Uxyz& u);

}  // namespace rudav
