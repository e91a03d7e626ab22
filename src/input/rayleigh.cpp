// Rayleigh function and Rayleigh velocity of a homogeneous half-space.
#include "input/rayleigh.hpp"

#include <cmath>

namespace rudav {

double frhf1(double sp, double z) {
  return 16.0 * (z - 1.0) * sp * sp - z * z * z + 8.0 * z * z - 24.0 * z + 16.0;
}

double frhf(double vp, double vs) {
  const double sp = vs / vp;
  // Starting values: the root at the lower end of each band of sp (the last match wins).
  double z = 0.91263;
  if (sp >= 0.2) z = 0.90767;
  if (sp >= 0.4) z = 0.88899;
  if (sp >= 0.6) z = 0.83575;
  if (sp >= 0.7) z = 0.77062;
  if (sp >= 0.8) z = 0.63338;
  double f0 = frhf1(sp, z);
  double f00 = f0;
  double f1 = f0;
  do {
    z -= 0.0001;
    f1 = frhf1(sp, z);
    f00 = f0;
    f0 = f1;
  } while (f00 / f1 >= 0.0);
  const double zs = z + 0.0001 * f1 / (f1 - f00);
  return vs * std::sqrt(zs);
}

}  // namespace rudav
