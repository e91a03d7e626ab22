// Modified and generalized SH reflection/transmission coefficients at complex (om, wn).
#include "medium/sh_coefficients.hpp"

#include "medium/velocities.hpp"

namespace rudav {

void mdrtshc(const Model& m, Workspace& ws, cplx om, cplx wn) {
  // Interface coefficients of SH waves, each times the decay of its incident wave across its
  // layer (from the receiver depth in the receiver's layer).
  assert(m.strc.NL >= 1 && m.strc.NL <= kMaxLayers);  // the drivers refuse other counts
  const Strc& s = m.strc;
  const int nl = s.NL;
  const int lr = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  Mrtsh& r = ws.mrtsh;
  const cplx k2 = wn * wn;
  // The layer constants of the run frequency or of the static limit, when they are tabulated.
  const Cvel& cv = ws.cvel_at(om);

  LayerOm c = clo(m, cv, om, 1);
  cplx nua = vertwn(k2, c.ks2);
  cplx mnua = c.mu * nua;  // mu*nu of the upper layer

  if (nl == 1) {
    r.mrud(0) = decay(nua, zr);
    r.eru = r.mrud(0);
    return;
  }
  r.mrud(0) = decay(nua, lr == 1 ? zr : s.thk(1));
  cplx eda = decay(nua, lr == 1 ? s.thk(1) - zr : s.thk(1));
  if (lr == 1) {
    r.eru = r.mrud(0);
    r.erd = eda;
  }

  for (int i = 1; i <= nl - 1; ++i) {
    const int b = i + 1;
    c = clo(m, cv, om, b);
    const cplx nub = vertwn(k2, c.ks2);
    const cplx mnub = c.mu * nub;
    const cplx sum = mnua + mnub;
    const cplx td = cdiv(2.0 * mnua, sum);
    const cplx tu = cdiv(2.0 * mnub, sum);
    const cplx rdu = cdiv(mnua - mnub, sum);
    const cplx rud = -rdu;
    r.mtd(i) = td * eda;
    r.mrdu(i) = rdu * eda;
    cplx eub = 0.0;
    if (b < nl || lr == nl) {
      eub = decay(nub, lr == b ? zr : s.thk(b));
      if (lr == b) r.eru = eub;
      r.mtu(i) = tu * eub;
      r.mrud(i) = rud * eub;
    }
    mnua = mnub;
    // Outside the receiver's layer both waves cross the whole layer: one decay factor.
    if (b < nl) eda = lr == b ? decay(nub, s.thk(b) - zr) : eub;
    if (b < nl && lr == b) r.erd = eda;
  }
}

void gnrtshc(const Model& m, Workspace& ws, cplx om, cplx wn) {
  // Generalized SH coefficients: the stack above the receiver's layer from the free surface
  // down, the stack below it from the half-space up.
  mdrtshc(m, ws, om, wn);
  const int nl = m.strc.NL;
  const int lr = ws.soly.lrc;
  const Mrtsh& r = ws.mrtsh;
  Grtsh& g = ws.grtsh;
  g.grud(0) = r.mrud(0);
  for (int i = 1; i <= lr - 1; ++i) {
    g.gtu(i) = cdiv(r.mtu(i), 1.0 - r.mrdu(i) * g.grud(i - 1));
    g.grud(i) = r.mrud(i) + r.mtd(i) * g.grud(i - 1) * g.gtu(i);
  }
  if (nl == 1) return;
  g.gtd(nl - 1) = r.mtd(nl - 1);
  g.grdu(nl - 1) = r.mrdu(nl - 1);
  for (int i = nl - 2; i >= lr; --i) {
    g.gtd(i) = cdiv(r.mtd(i), 1.0 - r.mrud(i) * g.grdu(i + 1));
    g.grdu(i) = r.mrdu(i) + r.mtu(i) * g.grdu(i + 1) * g.gtd(i);
  }
}

}  // namespace rudav
