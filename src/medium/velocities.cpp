// Complex body-wave velocities under the two attenuation models.
#include "medium/velocities.hpp"

#include <cmath>

namespace rudav {
namespace {

// Complex velocity v times the attenuation factor of quality factor q0 and exponent n at om.
cplx qvelocity(const Freqf& ff, cplx om, double v, double q0, double n) {
  const double pi = 4.0 * std::atan(1.0);
  const double pi2 = pi + pi;
  if (om.real() == 0.0) return v * cplx(1.0, -1.0 / (2.0 * q0));
  const double f = om.real() / pi2;
  if (ff.ifutt == 0) {
    double q = q0 * std::pow(f, n);
    if (q <= q0) q = q0;
    return v * cplx(1.0, -1.0 / (2.0 * q));
  }
  return v * cplx(1.0 + std::log(f / ff.fref) / (pi * q0), -1.0 / (2.0 * q0));
}

}  // namespace

cplx funcvsc(const Model& m, cplx om, int l) {
  // S velocity of layer l with its Qs model.
  const Strc& s = m.strc;
  return qvelocity(m.freqf, om, s.vs(l), s.qs(l), s.fs(l));
}

cplx funcvpc(const Model& m, cplx om, int l) {
  // P velocity of layer l with its Qp model.
  const Strc& s = m.strc;
  return qvelocity(m.freqf, om, s.vp(l), s.qp(l), s.fp(l));
}

void setcvel(const Model& m, cplx om, Cvel& c) {
  // Both velocities of every layer, then the frequency they belong to.
  for (int l = 1; l <= m.strc.NL; ++l) {
    c.vsc(l) = funcvsc(m, om, l);
    c.vpc(l) = funcvpc(m, om, l);
  }
  c.om = om;
}

}  // namespace rudav
