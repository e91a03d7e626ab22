// Modified and generalized P-SV reflection/transmission matrices at complex (om, wn).
#include "medium/psv_coefficients.hpp"

#include "medium/psv_matrices.hpp"
#include "medium/small_matrices.hpp"
#include "medium/velocities.hpp"

namespace rudav {

void mdrtpsvc(const Model& m, Workspace& ws, cplx om, cplx wn) {
  // Free-surface reflection and every interface's matrices, each times the phase matrix of
  // its incident waves across their layer (from the receiver depth in the receiver's layer);
  // the receiver layer's plane-wave matrix and its phase matrices on the way.
  assert(m.strc.NL >= 1 && m.strc.NL <= kMaxLayers);  // the drivers refuse other counts
  const Strc& s = m.strc;
  const int nl = s.NL;
  const int lr = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  // The layer constants of the run frequency or of the static limit, when they are tabulated.
  const Cvel& cv = ws.cvel_at(om);
  Mat4 ea, eb;
  Mat2 dda, dub;
  cplx cms = 0.0, cmp = 0.0;
  mtxpsvc(om, wn, clo(m, cv, om, 1), cms, cmp, ea);
  ddupsvc(om, wn, lr == 1 ? zr : s.thk(1), cms, cmp, dub);
  if (lr == 1) {
    ws.mrtpsv.er = ea;
    ws.mrtpsv.phu = dub;
  }
  // The static form's blocks do not depend on the wavenumber: formed once with the constants.
  const bool once = om.real() == 0.0 && cv.om == om;
  ws.mrtpsv.mrudp(0) = mul(once ? cv.sfree : free_surface(ea), dub);
  if (nl == 1) return;
  ddupsvc(om, wn, lr == 1 ? s.thk(1) - zr : s.thk(1), cms, cmp, dda);
  if (lr == 1) ws.mrtpsv.phd = dda;
  for (int i = 1; i <= nl - 1; ++i) {
    const int b = i + 1;
    mtxpsvc(om, wn, clo(m, cv, om, b), cms, cmp, eb);
    // The half-space has no upgoing wave unless the receiver lies in it.
    const double hub = lr == b ? zr : (b == nl ? 0.0 : s.thk(b));
    ddupsvc(om, wn, hub, cms, cmp, dub);
    if (lr == b) {
      ws.mrtpsv.er = eb;
      ws.mrtpsv.phu = dub;
    }
    // Unless the receiver lies in the half-space, the generalized matrices read only the
    // downgoing incidence at the half-space's interface.
    const bool upgoing = b < nl || lr == nl;
    mtrpsv(ws, once ? cv.sifc(i) : ifcblocks(ea, eb, upgoing), dda, dub, i, upgoing);
    ea = eb;
    // Outside the receiver's layer both pairs cross the whole layer: one phase matrix.
    if (b < nl && lr == b) {
      ddupsvc(om, wn, s.thk(b) - zr, cms, cmp, dda);
      ws.mrtpsv.phd = dda;
    }
    if (b < nl && lr != b) dda = dub;
  }
}

void gnrtpsvc(const Model& m, Workspace& ws, cplx om, cplx wn) {
  // Generalized P-SV matrices: the stack above the receiver's layer from the free surface
  // down, the stack below it from the half-space up.
  mdrtpsvc(m, ws, om, wn);
  const int nl = m.strc.NL;
  const int lr = ws.soly.lrc;
  const Mrtpsv& r = ws.mrtpsv;
  Grtpsv& g = ws.grtpsv;
  const Mat2 id = eye2();
  g.grudp(0) = r.mrudp(0);
  for (int i = 1; i <= lr - 1; ++i) {
    g.gtup(i) = mul(inv2(sub(id, mul(r.mrdup(i), g.grudp(i - 1)))), r.mtup(i));
    g.grudp(i) = add(r.mrudp(i), mul(mul(r.mtdp(i), g.grudp(i - 1)), g.gtup(i)));
  }
  if (nl == 1) return;
  g.gtdp(nl - 1) = r.mtdp(nl - 1);
  g.grdup(nl - 1) = r.mrdup(nl - 1);
  for (int i = nl - 2; i >= lr; --i) {
    g.gtdp(i) = mul(inv2(sub(id, mul(r.mrudp(i), g.grdup(i + 1)))), r.mtdp(i));
    g.grdup(i) = add(r.mrdup(i), mul(mul(r.mtup(i), g.grdup(i + 1)), g.gtdp(i)));
  }
}

}  // namespace rudav
