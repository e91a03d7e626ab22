// Geometry of the fault plane: positions of its points, sub-fault centres and row depths.
#pragma once

#include "records/input.hpp"

namespace rudav {

// Position (x, y, z) of the fault-plane point at strike coordinate s and dip coordinate d (m
// from the fault origin, d up dip from the deepest edge).
void fltpos(const Flt& flt, double s, double d, double& x, double& y, double& z);

// Centre of sub-fault (row r, column c), m.
void sfcntr(const Flt& f, int r, int c, double& x, double& y, double& z);

// Depth of the centre of sub-fault row r (row 1 the deepest), m.
double rowdep(const Flt& f, int r);

}  // namespace rudav
