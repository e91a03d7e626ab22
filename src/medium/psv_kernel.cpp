// P-SV kernel at a complex wavenumber: x-type and z-type unit sources at the receiver, field
// at the source point.
#include "core/errors.hpp"
#include "medium/kernels_c.hpp"
#include "medium/psv_coefficients.hpp"
#include "medium/psv_matrices.hpp"
#include "medium/receiver_source.hpp"
#include "medium/small_matrices.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

// Propagates one source's pairs out of the receiver's layer through the generalized matrices.
void propagate(const Grtpsv& g, int nl, int lr, const PsvSource& p, Vec1<Vec2, kMaxLayers>& cd,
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
    throw RunStop{" FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!"};
  }
  const Soly& so = ws.soly;
  const int lr = so.lrc, ls = so.lsc;
  const double zr = so.zrl, zs = so.zsl;
  gnrtpsvc(m, ws, om, wn);
  const Grtpsv& g = ws.grtpsv;
  Amppsv& a = ws.amppsv;

  PsvSource px, pz;
  psvsource(s, g, ws.mrtpsv, wn, lr, zr, px, pz);
  propagate(g, nl, lr, px, a.cdx, a.cux);
  propagate(g, nl, lr, pz, a.cdz, a.cuz);

  // Source point: which pairs meet it, and over which distances their phases run.
  Mat4 ee;
  cplx cms = 0.0, cmp = 0.0;
  mtxpsvc(om, wn, clo(m, ws.cvel_at(om), om, ls), cms, cmp, ee);
  double da = zs, db = zr - zs;
  bool up = true;
  Vec2 dx, dz, ux{}, uz{};
  if (ls != lr) {
    dx = a.cdx(ls);
    dz = a.cdz(ls);
    up = ls != nl;
    db = s.thk(ls) - zs;
    if (up) {
      ux = a.cux(ls);
      uz = a.cuz(ls);
    }
  } else if (zs >= zr) {
    da = zs - zr;
    dx = px.cdsd;
    dz = pz.cdsd;
    up = ls != nl;
    db = s.thk(ls) - zs;
    if (up) {
      ux = px.cusd;
      uz = pz.cusd;
    }
  } else {
    dx = px.cdsu;
    dz = pz.cdsu;
    ux = px.cusu;
    uz = pz.cusu;
  }
  const PsvPoint p = psvpoint(om, wn, ee, cms, cmp, da, db, up);
  psvfield(p, dx, ux, urx);
  psvfield(p, dz, uz, urz);
}

}  // namespace rudav
