// Analytic static surface displacements of a uniform rectangular dislocation in a Poisson
// half-space (Okada 1992) at the points of an input data file's frame, for the offset
// measurements: reads "len wid zorg strike dip rake slip" and then "x y" lines on standard
// input, writes "x y ux uy uz" (m; x, y horizontal, z down) per point.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "../../tests/statics/okada.hpp"

int main() {
  double len, wid, zorg, strike, dip, rake, slip;
  if (std::scanf("%lf %lf %lf %lf %lf %lf %lf", &len, &wid, &zorg, &strike, &dip, &rake, &slip) != 7)
    return 1;
  const double deg = std::numbers::pi / 180, cp = std::cos(strike * deg), sp = std::sin(strike * deg);
  rudav::okada::Fault o;
  o.alpha = 2.0 / 3.0;
  o.depth = zorg;
  o.dip = dip;
  o.al2 = len;
  o.aw2 = wid;
  o.disl = {slip * std::cos(rake * deg), slip * std::sin(rake * deg), 0};
  double x, y;
  while (std::scanf("%lf %lf", &x, &y) == 2) {
    const double s = x * cp + y * sp, q = -x * sp + y * cp;
    bool ok = false;
    const auto v = rudav::okada::dc3d(o, s, -q, 0.0, ok);
    const double us = v[0], uq = -v[1];
    std::printf("%.9g %.9g %.9e %.9e %.9e\n", x, y, us * cp - uq * sp, us * sp + uq * cp, -v[2]);
  }
  return 0;
}
