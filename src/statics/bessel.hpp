// Cylindrical Bessel functions of orders 0 and 1 for the wavenumber integrands.
#pragma once

#include "core/numbers.hpp"

namespace rudav {

// J0 and J1 of a real argument x >= 0: nested power series up to |x| = 9, Hankel
// asymptotic form beyond.
void bj01(double x, double& bj0, double& bj1);

// J0 and Y0 of a complex argument x != 0, same scheme with the principal logarithm.
void cbjn0(cplx x, cplx& bj0, cplx& bn0);

// J1 and Y1 of a complex argument x != 0, same scheme.
void cbjn1(cplx x, cplx& bj1, cplx& bn1);

}  // namespace rudav
