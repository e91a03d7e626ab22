// Gauss-Legendre rules of one to six points on [-1, 1].
#pragma once

namespace rudav {

// Weight of point i of the n-point Gauss-Legendre rule on [-1, 1] (n = 1..6; i = 1..n).
// Orders 7 and 8 exist as zero columns and are never selected.
double gw(int i, int n);
// Abscissa of point i of the n-point rule, ascending in i.
double gaux(int i, int n);

}  // namespace rudav
