// P-SV kernel at a complex wavenumber: x-type and z-type unit sources at the receiver, field
// at the source point.
#include "core/errors.hpp"
#include "medium/kernels_c.hpp"
#include "medium/psv_coefficients.hpp"
#include "medium/psv_matrices.hpp"
#include "medium/small_matrices.hpp"

namespace rudav {
namespace {

// Pairs of one unit source at the receiver's layer: up above, down above (top of the
// layer), down below (receiver depth), up below (bottom of the layer).
struct SourcePairs {
  Vec2 cusu{}, cdsu{}, cdsd{}, cusd{};
};

// Propagates one source's pairs out of the receiver's layer through the generalized matrices.
void propagate(const Grtpsv& g, int nl, int lr, const SourcePairs& p, Vec1<Vec2, kMaxLayers>& cd,
               Vec1<Vec2, kMaxLayers>& cu) {
  if (lr > 1) {
    cu(lr - 1) = mul(g.gtup(lr - 1), p.cusu);
    for (int j = lr - 2; j >= 1; --j) {
      cu(j) = mul(g.gtup(j), cu(j + 1));
      cd(j + 1) = mul(g.grudp(j), cu(j + 1));
    }
    cd(1) = mul(g.grudp(0), cu(1));
  }
  if (lr < nl) {
    cd(lr + 1) = mul(g.gtdp(lr), p.cdsd);
    for (int j = lr + 1; j <= nl - 1; ++j) {
      cd(j + 1) = mul(g.gtdp(j), cd(j));
      cu(j) = mul(g.grdup(j), cd(j));
    }
  }
}

}  // namespace

void rtpsvc(const Model& m, Workspace& ws, Log& log, cplx om, cplx wn, Mat2& urx, Mat2& urz) {
  // Source solution at the receiver, propagation through the stack, evaluation at the point.
  const Strc& s = m.strc;
  const int nl = s.NL;
  if (nl > kMaxLayers) {
    log.chk(" FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!");
    log.flush();
    throw RunStop{};
  }
  const Soly& so = ws.soly;
  const int lr = so.lrc, ls = so.lsc;
  const double zr = so.zrl, zs = so.zsl;
  gnrtpsvc(m, ws, om, wn);
  const Grtpsv& g = ws.grtpsv;
  Amppsv& a = ws.amppsv;

  Mat4 ee;
  cplx cms = 0.0, cmp = 0.0;
  mtxpsvc(m, om, wn, lr, cms, cmp, ee);
  const Mat2 ud = block(ee, 1, 1), uu = block(ee, 1, 3);
  const Mat2 sd = block(ee, 3, 1), su = block(ee, 3, 3);
  const cplx dqx = -wn / 6.2831853072;  // shear traction jump of the x-type source
  const cplx dqz = wn / 6.2831853072;   // normal traction jump of the z-type source

  SourcePairs px, pz;
  Mat2 ph;
  if (lr == 1 && zr == 0.0) {
    Mat2 kk;
    if (nl == 1) {
      kk = inv2(sd);
    } else {
      ddupsvc(om, wn, s.thk(1), cms, cmp, ph);
      kk = inv2(add(mul(mul(su, ph), g.grdup(1)), sd));
    }
    px.cdsd = scale(col(kk, 1), dqx);
    pz.cdsd = scale(col(kk, 2), dqz);
    if (nl > 1) {
      px.cusd = mul(g.grdup(1), px.cdsd);
      pz.cusd = mul(g.grdup(1), pz.cdsd);
    }
  } else {
    ddupsvc(om, wn, zr, cms, cmp, ph);
    const Mat2 e = mul(ph, g.grudp(lr - 1));
    const Mat2 au = add(mul(ud, e), uu), bu = add(mul(sd, e), su);
    Mat2 ad = ud, bd = sd;
    if (lr != nl) {
      ddupsvc(om, wn, s.thk(lr) - zr, cms, cmp, ph);
      const Mat2 e2 = mul(ph, g.grdup(lr));
      ad = add(mul(uu, e2), ud);
      bd = add(mul(su, e2), sd);
    }
    const Mat2 cs = mul(inv2(ad), au);
    const Mat2 kk = inv2(sub(mul(bd, cs), bu));
    px.cusu = scale(col(kk, 1), dqx);
    pz.cusu = scale(col(kk, 2), dqz);
    for (SourcePairs* p : {&px, &pz}) {
      p->cdsu = mul(g.grudp(lr - 1), p->cusu);
      p->cdsd = mul(cs, p->cusu);
      if (lr != nl) p->cusd = mul(g.grdup(lr), p->cdsd);
    }
  }
  propagate(g, nl, lr, px, a.cdx, a.cux);
  propagate(g, nl, lr, pz, a.cdz, a.cuz);

  // Source point: the downgoing pair with its phase matrix pd, the upgoing pair with pu.
  mtxpsvc(m, om, wn, ls, cms, cmp, ee);
  Mat2 pd, pu;
  bool up = true;
  Vec2 dx, dz, ux{}, uz{};
  if (ls != lr) {
    ddupsvc(om, wn, zs, cms, cmp, pd);
    dx = a.cdx(ls);
    dz = a.cdz(ls);
    up = ls != nl;
    if (up) {
      ddupsvc(om, wn, s.thk(ls) - zs, cms, cmp, pu);
      ux = a.cux(ls);
      uz = a.cuz(ls);
    }
  } else if (zs >= zr) {
    ddupsvc(om, wn, zs - zr, cms, cmp, pd);
    dx = px.cdsd;
    dz = pz.cdsd;
    up = ls != nl;
    if (up) {
      ddupsvc(om, wn, s.thk(ls) - zs, cms, cmp, pu);
      ux = px.cusd;
      uz = pz.cusd;
    }
  } else {
    ddupsvc(om, wn, zs, cms, cmp, pd);
    ddupsvc(om, wn, zr - zs, cms, cmp, pu);
    dx = px.cdsu;
    dz = pz.cdsu;
    ux = px.cusu;
    uz = pz.cusu;
  }
  const Mat2 a1 = mul(block(ee, 1, 1), pd), b1 = mul(block(ee, 3, 1), pd);
  Vec2 ux1 = mul(a1, dx), tx1 = mul(b1, dx), uz1 = mul(a1, dz), tz1 = mul(b1, dz);
  if (up) {
    const Mat2 a2 = mul(block(ee, 1, 3), pu), b2 = mul(block(ee, 3, 3), pu);
    ux1 = add(ux1, mul(a2, ux));
    tx1 = add(tx1, mul(b2, ux));
    uz1 = add(uz1, mul(a2, uz));
    tz1 = add(tz1, mul(b2, uz));
  }
  urx(1, 1) = ux1[0];
  urx(2, 1) = ux1[1];
  urx(1, 2) = tx1[0];
  urx(2, 2) = tx1[1];
  urz(1, 1) = uz1[0];
  urz(2, 1) = uz1[1];
  urz(1, 2) = tz1[0];
  urz(2, 2) = tz1[1];
}

}  // namespace rudav
