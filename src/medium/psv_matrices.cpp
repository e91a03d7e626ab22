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

namespace {

// The six 2x2 minors of rows p and q that the closed-form inverse takes (named as there for
// the first pair of a column; the same expressions serve as the second pair of another).
struct Minors {
  cplx m41, m42, m43, m32, m13, m21;
};

Minors minors(const Mat4& a, int p, int q) {
  // Column pairs (4,1), (4,2), (4,3), (3,2), (1,3), (2,1).
  return {a(p, 4) * a(q, 1) - a(p, 1) * a(q, 4), a(p, 4) * a(q, 2) - a(p, 2) * a(q, 4),
          a(p, 4) * a(q, 3) - a(p, 3) * a(q, 4), a(p, 3) * a(q, 2) - a(p, 2) * a(q, 3),
          a(p, 1) * a(q, 3) - a(p, 3) * a(q, 1), a(p, 2) * a(q, 1) - a(p, 1) * a(q, 2)};
}

}  // namespace

Mat4 inv4(const Mat4& a) {
  // Closed-form inverse: for each column, the 2x2 minors of two rows against the other two.
  // The row pairs of the columns are (1,2|3,4), (2,3|4,1), (3,4|1,2), (4,1|2,3), so each
  // pair's minors are formed once and serve two columns.
  static constexpr int kRot[4][4] = {{1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 1, 2}, {4, 1, 2, 3}};
  const std::array<Minors, 4> pair = {minors(a, 1, 2), minors(a, 2, 3), minors(a, 3, 4),
                                      minors(a, 4, 1)};
  Mat4 x;
  for (int c = 1; c <= 4; ++c) {
    const int q = kRot[c - 1][1];
    const Minors& u = pair[static_cast<std::size_t>(c - 1)];
    const Minors& v = pair[static_cast<std::size_t>((c + 1) % 4)];
    const cplx a1 = u.m41, a2 = u.m42, a3 = u.m43, b1 = u.m32, b2 = u.m13, b3 = u.m21;
    const cplx c1 = v.m32, c2 = v.m13, c3 = v.m21, d1 = v.m41, d2 = v.m42, d3 = v.m43;
    const cplx det = a1 * c1 + a2 * c2 + a3 * c3 + b1 * d1 + b2 * d2 + b3 * d3;
    x(1, c) = cdiv(a(q, 3) * d2 - a(q, 2) * d3 - a(q, 4) * c1, det);
    x(2, c) = cdiv(a(q, 1) * d3 - a(q, 3) * d1 - a(q, 4) * c2, det);
    x(3, c) = cdiv(a(q, 2) * d1 - a(q, 1) * d2 - a(q, 4) * c3, det);
    x(4, c) = cdiv(a(q, 1) * c1 + a(q, 2) * c2 + a(q, 3) * c3, det);
  }
  return x;
}

IfcBlocks ifcblocks(const Mat4& ea, const Mat4& eb, bool upgoing) {
  // Continuity of displacement and traction at the interface, solved for the outgoing pairs of
  // each incidence (columns 1-2 of t the downgoing one, 3-4 the upgoing one).
  Mat4 mm, nn;
  for (int r = 1; r <= 4; ++r) {
    mm(r, 1) = eb(r, 1);
    mm(r, 2) = eb(r, 2);
    mm(r, 3) = -ea(r, 3);
    mm(r, 4) = -ea(r, 4);
    nn(r, 1) = ea(r, 1);
    nn(r, 2) = ea(r, 2);
    nn(r, 3) = -eb(r, 3);
    nn(r, 4) = -eb(r, 4);
  }
  const Mat4 mi = inv4(mm);
  Mat4 t;
  for (int c = 1; c <= (upgoing ? 4 : 2); ++c)
    for (int r = 1; r <= 4; ++r)
      t(r, c) =
          mi(r, 1) * nn(1, c) + mi(r, 2) * nn(2, c) + mi(r, 3) * nn(3, c) + mi(r, 4) * nn(4, c);
  return {block(t, 1, 1), block(t, 3, 1), block(t, 1, 3), block(t, 3, 3)};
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
