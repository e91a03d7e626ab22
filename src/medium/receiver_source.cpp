// The unit sources at the receiver: their amplitudes inside the receiver's layer.
#include "medium/receiver_source.hpp"

#include <complex>

#include "medium/psv_matrices.hpp"
#include "medium/small_matrices.hpp"

namespace rudav {

ShSource shsource(const Strc& s, const Grtsh& g, const Mrtsh& r, int lr, double zr, cplx e21,
                  cplx e22, cplx dq) {
  // The traction jump dq against the waves reflected back by the stacks above and below.
  const int nl = s.NL;
  ShSource p;
  if (lr == 1 && zr == 0.0) {
    if (nl == 1) {
      p.cdsd = cdiv(dq, e21);
    } else {
      // The decay down to the layer's bottom runs over its whole thickness.
      p.cdsd = cdiv(dq, e22 * r.erd * g.grdu(1) + e21);
      p.cusd = g.grdu(1) * p.cdsd;
    }
    return p;
  }
  const cplx d = r.eru;
  const cplx au = d * g.grud(lr - 1) + 1.0;
  const cplx bu = e21 * d * g.grud(lr - 1) + e22;
  cplx ad = 1.0, bd = e21;
  if (lr != nl) {
    const cplx u = r.erd;
    ad = u * g.grdu(lr) + 1.0;
    bd = e22 * u * g.grdu(lr) + e21;
  }
  const cplx cs = cdiv(au, ad);
  p.cusu = cdiv(dq, bd * cs - bu);
  p.cdsu = g.grud(lr - 1) * p.cusu;
  p.cdsd = cs * p.cusu;
  if (lr != nl) p.cusd = g.grdu(lr) * p.cdsd;
  return p;
}

void psvsource(const Strc& s, const Grtpsv& g, const Mrtpsv& r, cplx wn, int lr, double zr,
               PsvSource& px, PsvSource& pz) {
  // The traction jumps against the pairs reflected back by the stacks above and below.
  const int nl = s.NL;
  const Mat4& ee = r.er;
  const Mat2 ud = block(ee, 1, 1), uu = block(ee, 1, 3);
  const Mat2 sd = block(ee, 3, 1), su = block(ee, 3, 3);
  const cplx dqx = -wn / 6.2831853072;  // shear traction jump of the x-type source
  const cplx dqz = wn / 6.2831853072;   // normal traction jump of the z-type source
  px = PsvSource{};
  pz = PsvSource{};
  if (lr == 1 && zr == 0.0) {
    // The phase down to the layer's bottom runs over its whole thickness.
    const Mat2 kk = nl == 1 ? inv2(sd) : inv2(add(mul(mul(su, r.phd), g.grdup(1)), sd));
    px.cdsd = scale(col(kk, 1), dqx);
    pz.cdsd = scale(col(kk, 2), dqz);
    if (nl > 1) {
      px.cusd = mul(g.grdup(1), px.cdsd);
      pz.cusd = mul(g.grdup(1), pz.cdsd);
    }
    return;
  }
  const Mat2 e = mul(r.phu, g.grudp(lr - 1));
  const Mat2 au = add(mul(ud, e), uu), bu = add(mul(sd, e), su);
  Mat2 ad = ud, bd = sd;
  if (lr != nl) {
    const Mat2 e2 = mul(r.phd, g.grdup(lr));
    ad = add(mul(uu, e2), ud);
    bd = add(mul(su, e2), sd);
  }
  const Mat2 cs = mul(inv2(ad), au);
  const Mat2 kk = inv2(sub(mul(bd, cs), bu));
  px.cusu = scale(col(kk, 1), dqx);
  pz.cusu = scale(col(kk, 2), dqz);
  for (PsvSource* p : {&px, &pz}) {
    p->cdsu = mul(g.grudp(lr - 1), p->cusu);
    p->cdsd = mul(cs, p->cusu);
    if (lr != nl) p->cusd = mul(g.grdup(lr), p->cdsd);
  }
}

}  // namespace rudav
