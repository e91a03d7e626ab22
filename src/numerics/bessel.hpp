// Cylindrical Bessel functions of orders 0 and 1 for the wavenumber integrands.
#pragma once

#include "core/numbers.hpp"

namespace rudav {

// J0 and J1 of a real argument x >= 0: nested power series up to |x| = 9, Hankel
// asymptotic form beyond.
void bj01(double x, double& bj0, double& bj1);

// Below this argument x = k*r the derivative of J1(x)/x with respect to r is taken from the
// power series of J2(x)/x: the difference J0(x) - 2*J1(x)/x it is otherwise formed from
// cancels (measured against 40-digit values: relative errors of 1e-15 at x = 0.8, 1e-14 at
// 0.3, 1e-11 at 0.01, 1e-8 at 1e-4 and 1 at 1e-7), while the series keeps 1e-16 up to x = 1.
inline constexpr double kSmallKr = 1.0;

// The derivative with respect to r of J1(k*r)/(k*r), (k*J0 - 2*J1/r)/(k*r) = -k*J2(k*r)/(k*r),
// from j0 = J0(k*r) and j1 = J1(k*r) (or the same combination of their sine or cosine parts in
// the large-argument expansions, where k*r > 8); below k*r = kSmallKr from the series of J2,
// 0 at k*r = 0.
double dbjk(double j0, double j1, double k, double r);

// J0 and Y0 of a complex argument x != 0, same scheme with the principal logarithm.
void cbjn0(cplx x, cplx& bj0, cplx& bn0);

// J1 and Y1 of a complex argument x != 0, same scheme.
void cbjn1(cplx x, cplx& bj1, cplx& bn1);

}  // namespace rudav
