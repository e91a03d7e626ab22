// Displacements of a rectangular dislocation in an elastic half-space (Okada 1992, the
// finite-fault form DC3D), written for the tests from the published formulas.
#pragma once

#include <array>

namespace rudav::okada {

// Fault frame of the formulas: x along strike, y horizontal normal to strike, z up (z <= 0
// inside the medium). The fault's reference point is (0, 0, -depth); it spans al1..al2
// along strike and aw1..aw2 up dip, where up dip points towards +y and up. alpha =
// (lambda + mu)/(lambda + 2 mu); dip in degrees; disl = (strike-slip, dip-slip, tensile),
// the motion of the hanging wall relative to the foot wall (left-lateral, thrust, opening).
struct Fault {
  double alpha = 2.0 / 3.0;
  double depth = 0, dip = 0;
  double al1 = 0, al2 = 0, aw1 = 0, aw2 = 0;
  std::array<double, 3> disl{};
};

// Displacement (ux, uy, uz) at (x, y, z); ok is false at the singular points (on a fault
// edge), where the formulas have no value.
std::array<double, 3> dc3d(const Fault& f, double x, double y, double z, bool& ok);

}  // namespace rudav::okada
