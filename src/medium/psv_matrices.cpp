// P-SV layer matrices, phase matrices and single-interface reflection/transmission matrices.
#include "medium/psv_matrices.hpp"

#include "medium/small_matrices.hpp"
#include "medium/velocities.hpp"

namespace rudav {

void mtxpsvc(const Model& m, cplx om, cplx wn, int l, cplx& cms, cplx& cmp, Mat4& ee) {
  // Displacement-traction vectors of the four plane waves of layer l at (om, wn).
  mtxpsvc(om, wn, layer_om(m, om, l, funcvsc(m, om, l), funcvpc(m, om, l)), cms, cmp, ee);
}

void mtxpsvc(cplx om, cplx wn, const LayerOm& c, cplx& cms, cplx& cmp, Mat4& ee) {
  // The same with the layer constants given.
  const cplx mu = c.mu;
  const cplx k = wn;
  if (om.real() == 0.0) {
    // Zero-frequency limit: solutions exp(-k z) and z exp(-k z); x0 = (lambda+3mu)/(lambda+mu).
    const cplx x0 = c.x0;
    const cplx aa = k * mu;
    ee(1, 1) = 1.0;
    ee(1, 2) = 1.0;
    ee(1, 3) = 1.0;
    ee(1, 4) = 1.0;
    ee(2, 1) = -(x0 - 1.0);
    ee(2, 2) = 1.0;
    ee(2, 3) = x0 - 1.0;
    ee(2, 4) = -1.0;
    ee(3, 1) = (x0 - 3.0) * aa;
    ee(3, 2) = -2.0 * aa;
    ee(3, 3) = -(x0 - 3.0) * aa;
    ee(3, 4) = 2.0 * aa;
    ee(4, 1) = (x0 - 1.0) * aa;
    ee(4, 2) = -2.0 * aa;
    ee(4, 3) = (x0 - 1.0) * aa;
    ee(4, 4) = -2.0 * aa;
    return;
  }
  const cplx k2 = k * k;
  const cplx kb2 = c.ks2, ka2 = c.kp2;
  const cplx nu = vertwn(k2, kb2), ga = vertwn(k2, ka2);
  cms = nu;
  cmp = ga;
  const cplx x0 = 2.0 * k - cdiv(kb2, k);
  const cplx nuk = cdiv(nu, k), gak = cdiv(ga, k);
  const cplx mx0 = mu * x0, m2g = 2.0 * mu * ga, m2n = 2.0 * mu * nu;
  ee(1, 1) = -1.0;
  ee(1, 2) = nuk;
  ee(1, 3) = -1.0;
  ee(1, 4) = nuk;
  ee(2, 1) = -gak;
  ee(2, 2) = 1.0;
  ee(2, 3) = gak;
  ee(2, 4) = -1.0;
  ee(3, 1) = m2g;
  ee(3, 2) = -mx0;
  ee(3, 3) = -m2g;
  ee(3, 4) = mx0;
  ee(4, 1) = mx0;
  ee(4, 2) = -m2n;
  ee(4, 3) = mx0;
  ee(4, 4) = -m2n;
}

void ddupsvc(cplx om, cplx wn, double thk, cplx cms, cplx cmp, Mat2& du) {
  // Decay of a (P, SV) pair over the distance thk; the static form couples P into SV.
  if (om.real() == 0.0) {
    const cplx ew = decay(wn, thk);
    du(1, 1) = ew;
    du(1, 2) = 0.0;
    du(2, 1) = -thk * wn * ew;
    du(2, 2) = ew;
    return;
  }
  du(1, 1) = decay(cmp, thk);
  du(1, 2) = 0.0;
  du(2, 1) = 0.0;
  du(2, 2) = decay(cms, thk);
}

PsvPoint psvpoint(cplx om, cplx wn, const Mat4& ee, cplx cms, cplx cmp, double da, double db,
                  bool up) {
  // Each pair's phase matrix over its distance, under the rows of its columns of ee.
  PsvPoint p;
  p.up = up;
  Mat2 ph;
  ddupsvc(om, wn, da, cms, cmp, ph);
  p.a1 = mul(block(ee, 1, 1), ph);
  p.b1 = mul(block(ee, 3, 1), ph);
  if (up) {
    ddupsvc(om, wn, db, cms, cmp, ph);
    p.a2 = mul(block(ee, 1, 3), ph);
    p.b2 = mul(block(ee, 3, 3), ph);
  }
  return p;
}

void psvfield(const PsvPoint& p, const Vec2& d, const Vec2& u, Mat2& ur) {
  // The downgoing pair's contribution, then the upgoing one's.
  Vec2 disp = mul(p.a1, d), trac = mul(p.b1, d);
  if (p.up) {
    disp = add(disp, mul(p.a2, u));
    trac = add(trac, mul(p.b2, u));
  }
  ur(1, 1) = disp[0];
  ur(2, 1) = disp[1];
  ur(1, 2) = trac[0];
  ur(2, 2) = trac[1];
}

IfcBlocks ifcblocks(const Mat4& ea, const Mat4& eb, bool upgoing) {
  // Continuity of displacement and traction at the interface, Ea*[d; u] = Eb*[d; u], by 2x2
  // blocks: D and T the displacement and traction rows of a layer's downgoing columns, Du and
  // Tu those of its upgoing ones, Z = Tb*Db^-1. A downgoing pair from above, Da + Dau*R = Db*T
  // and Ta + Tau*R = Tb*T, gives (Tau - Z*Dau)*R = Z*Da - Ta; an upgoing pair from below,
  // Dbu + Db*R = Dau*T and Tbu + Tb*R = Tau*T, gives (Tau - Z*Dau)*T = Tbu - Z*Dbu. The two
  // share the one matrix Tau - Z*Dau.
  const Mat2 da = block(ea, 1, 1), ta = block(ea, 3, 1), dau = block(ea, 1, 3),
             tau = block(ea, 3, 3), db = block(eb, 1, 1), tb = block(eb, 3, 1);
  const Mat2 dbi = inv2(db), z = mul(tb, dbi);
  const Mat2 mi = inv2(sub(tau, mul(z, dau)));
  IfcBlocks b;
  b.rdu = mul(mi, sub(mul(z, da), ta));
  b.td = mul(dbi, add(da, mul(dau, b.rdu)));
  if (!upgoing) return b;
  const Mat2 dbu = block(eb, 1, 3), tbu = block(eb, 3, 3);
  b.tu = mul(mi, sub(tbu, mul(z, dbu)));
  b.rud = mul(dbi, sub(mul(dau, b.tu), dbu));
  return b;
}

void mtrpsv(Workspace& ws, const IfcBlocks& b, const Mat2& dda, const Mat2& dub, int l,
            bool upgoing) {
  // Each block times the phase matrix of its incident pair.
  Mrtpsv& g = ws.mrtpsv;
  g.mtdp(l) = mul(b.td, dda);
  g.mrdup(l) = mul(b.rdu, dda);
  if (!upgoing) return;
  g.mrudp(l) = mul(b.rud, dub);
  g.mtup(l) = mul(b.tu, dub);
}

Mat2 free_surface(const Mat4& ea) {
  // Traction-free surface: Sd*d + Su*u = 0 for the pairs at depth 0, so d = -Sd^-1 Su u.
  Mat2 r = mul(inv2(block(ea, 3, 1)), block(ea, 3, 3));
  for (cplx& x : r.v) x = -x;
  return r;
}

}  // namespace rudav
