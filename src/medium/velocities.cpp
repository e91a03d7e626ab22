// Complex body-wave velocities under the two attenuation models.
#include "medium/velocities.hpp"

#include <cmath>

#include "medium/psv_matrices.hpp"

namespace rudav {
namespace {

// Futterman's constant-Q velocity at the complex frequency om: v*(1 + ln(-i*om/wr)/(pi*q0)),
// wr = 2*pi*fref. For real om > 0 the logarithm is ln(om/wr) - i*pi/2, the law of the real
// frequencies; -i*om has a positive real part wherever Im(om) > 0, so the velocity is analytic
// there, and at om = i*omi it is real.
cplx causal_velocity(const Freqf& ff, cplx om, double v, double q0) {
  const double pi = 4.0 * std::atan(1.0);
  return v * (1.0 + std::log(cplx(om.imag(), -om.real()) / (2.0 * pi * ff.fref)) / (pi * q0));
}

// Complex velocity v times the attenuation factor of quality factor q0 and exponent n at om;
// with causal and the constant-Q model, causal_velocity.
cplx qvelocity(const Freqf& ff, bool causal, cplx om, double v, double q0, double n) {
  const double pi = 4.0 * std::atan(1.0);
  const double pi2 = pi + pi;
  if (causal && ff.ifutt != 0) return causal_velocity(ff, om, v, q0);
  if (om.real() == 0.0 || om.real() == kZeroDynamic) return v * cplx(1.0, -1.0 / (2.0 * q0));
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
  return qvelocity(m.freqf, m.causal_q, om, s.vs(l), s.qs(l), s.fs(l));
}

cplx funcvpc(const Model& m, cplx om, int l) {
  // P velocity of layer l with its Qp model.
  const Strc& s = m.strc;
  return qvelocity(m.freqf, m.causal_q, om, s.vp(l), s.qp(l), s.fp(l));
}

LayerOm layer_om(const Model& m, cplx om, int l, cplx vsc, cplx vpc) {
  // The rigidity, the squared wavenumbers and, at zero real frequency, the static ratio; there
  // the wavenumbers are zero, so that SH, too, takes its elastostatic form (nu = k).
  const cplx vs2 = vsc * vsc, vp2 = vpc * vpc;
  LayerOm c;
  c.mu = m.strc.ro(l) * vs2;
  if (om.real() == 0.0) {
    const cplx r = cdiv(vs2, vp2);
    c.x0 = cdiv(r + 1.0, 1.0 - r);
    return c;
  }
  const cplx om2 = om * om;
  c.ks2 = cdiv(om2, vs2);
  c.kp2 = cdiv(om2, vp2);
  return c;
}

void setcvel(const Model& m, cplx om, Cvel& c) {
  // Both velocities and the layer constants of every layer; in the static form the interfaces'
  // blocks from the layer matrices at k = 1; then the frequency they belong to.
  const int nl = m.strc.NL;
  for (int l = 1; l <= nl; ++l) {
    c.vsc(l) = funcvsc(m, om, l);
    c.vpc(l) = funcvpc(m, om, l);
    c.lo(l) = layer_om(m, om, l, c.vsc(l), c.vpc(l));
  }
  if (om.real() == 0.0) {
    const cplx k1 = 1.0;
    cplx cms = 0.0, cmp = 0.0;
    Mat4 ea, eb;
    mtxpsvc(om, k1, c.lo(1), cms, cmp, ea);
    c.sfree = free_surface(ea);
    for (int i = 1; i <= nl - 1; ++i) {
      mtxpsvc(om, k1, c.lo(i + 1), cms, cmp, eb);
      c.sifc(i) = ifcblocks(ea, eb, true);
      ea = eb;
    }
  }
  c.om = om;
}

}  // namespace rudav
