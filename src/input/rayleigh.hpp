// Rayleigh wave velocity of a homogeneous half-space.
#pragma once

namespace rudav {

// Rayleigh function 16(z-1)sp^2 - z^3 + 8z^2 - 24z + 16 for sp = vs/vp and z = (c/vs)^2.
double frhf1(double sp, double z);

// Rayleigh velocity of a half-space with P velocity vp and S velocity vs (m/s), by a downward
// march of z = (c/vs)^2 in steps of 0.0001 from a tabulated start and linear interpolation.
double frhf(double vp, double vs);

}  // namespace rudav
