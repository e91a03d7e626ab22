// Complex body-wave velocities with attenuation, and the decaying vertical wavenumber.
#pragma once

#include "core/numbers.hpp"
#include "records/medium.hpp"
#include "records/model.hpp"

namespace rudav {

// The real part of the frequency at which the medium's response at zero frequency, (0, omi),
// is formed with its dynamic layer matrices instead of the static ones that a real part of
// exactly 0 selects: the first sample of the total spectra is the damped transform of the
// motion, which needs that response, not the elastostatic one. Too small to change anything
// but the choice of the forms.
inline constexpr double kZeroDynamic = 1e-300;

// Complex S velocity of layer l at the complex angular frequency om (only Re(om) is used;
// Re(om) = 0 or kZeroDynamic gives the zero-frequency velocity vs*(1 - i/(2*qs))).
cplx funcvsc(const Model& m, cplx om, int l);

// Complex P velocity of layer l at om, the same rules with vp, qp, fp.
cplx funcvpc(const Model& m, cplx om, int l);

// The frequency's constants of layer l's matrices at om, from its complex velocities vsc, vpc.
LayerOm layer_om(const Model& m, cplx om, int l, cplx vsc, cplx vpc);

// Fills c with the complex velocities and layer constants of layers 1..NL at om.
void setcvel(const Model& m, cplx om, Cvel& c);

// Complex S velocity of layer l at om: from c when c was filled at om, computed otherwise.
inline cplx cvs(const Model& m, const Cvel& c, cplx om, int l) {
  return c.om == om ? c.vsc(l) : funcvsc(m, om, l);
}
// Complex P velocity of layer l at om, likewise.
inline cplx cvp(const Model& m, const Cvel& c, cplx om, int l) {
  return c.om == om ? c.vpc(l) : funcvpc(m, om, l);
}

// Layer constants of layer l at om, likewise.
inline LayerOm clo(const Model& m, const Cvel& c, cplx om, int l) {
  return c.om == om ? c.lo(l) : layer_om(m, om, l, funcvsc(m, om, l), funcvpc(m, om, l));
}

// Vertical wavenumber sqrt(k2 - kv2): the principal root, with Re >= 0 and, on the negative
// real axis, the root with positive imaginary part, so exp(-root*d) never grows for d >= 0.
inline cplx vertwn(cplx k2, cplx kv2) {
  // The principal root from real square roots: t = sqrt((|x| + |a|)/2) is the larger part, the
  // other is |y|/(2t) (the library's complex root guards against overflow the wavenumbers of a
  // medium never reach, at twice the cost).
  const cplx a = k2 - kv2;
  const double x = a.real(), y = a.imag();
  if (y == 0.0) return x < 0.0 ? cplx(0.0, std::sqrt(-x)) : cplx(std::sqrt(x), y);
  const double t = std::sqrt(0.5 * (std::fabs(x) + std::sqrt(x * x + y * y)));
  if (!(t > 0.0)) return std::sqrt(a);  // parts too small to square: the library's root
  if (x >= 0.0) return {t, y / (2.0 * t)};
  return {std::fabs(y) / (2.0 * t), std::copysign(t, y)};
}

}  // namespace rudav
