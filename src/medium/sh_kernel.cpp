// SH kernel at a complex wavenumber: unit source at the receiver, field at the source point.
#include <array>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "medium/kernels_c.hpp"
#include "medium/receiver_source.hpp"
#include "medium/sh_coefficients.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

// Decaying vertical wavenumber nu and shear modulus times nu of layer l at (om, wn), with the
// layer constants of the workspace's table when it holds om.
void shlayer(const Model& m, const Workspace& ws, cplx om, cplx wn, int l, cplx& nu, cplx& mnu) {
  const LayerOm c = clo(m, ws.cvel_at(om), om, l);
  nu = vertwn(wn * wn, c.ks2);
  mnu = c.mu * nu;
}

// Carries the source's amplitudes out of the receiver's layer through the generalized
// coefficients, into the amplitudes of every other layer.
void propagate(const Grtsh& g, int nl, int lr, const ShSource& p, Ampsh& a) {
  if (lr > 1) {
    a.cu(lr - 1) = g.gtu(lr - 1) * p.cusu;
    for (int j = lr - 2; j >= 1; --j) {
      a.cu(j) = g.gtu(j) * a.cu(j + 1);
      a.cd(j + 1) = g.grud(j) * a.cu(j + 1);
    }
    a.cd(1) = g.grud(0) * a.cu(1);
  }
  if (lr < nl) {
    a.cd(lr + 1) = g.gtd(lr) * p.cdsd;
    for (int j = lr + 1; j <= nl - 1; ++j) {
      a.cd(j + 1) = g.gtd(j) * a.cd(j);
      a.cu(j) = g.grdu(j) * a.cd(j);
    }
  }
}

}  // namespace

void rtshc(const Model& m, Workspace& ws, Log& log, cplx om, cplx wn, std::array<cplx, 2>& vlx) {
  // Source solution at the receiver, propagation through the stack, evaluation at the point.
  const Strc& s = m.strc;
  const int nl = s.NL;
  if (nl > kMaxLayers) {
    log.chk((io::Free(" FROM RTSHc: NL.GT.NC ") << nl << kMaxLayers).str());
    log.flush();
    throw RunStop{(io::Free(" FROM RTSHc: NL.GT.NC ") << nl << kMaxLayers).str()};
  }
  const Soly& so = ws.soly;
  const int lr = so.lrc, ls = so.lsc;
  const double zr = so.zrl, zs = so.zsl;
  gnrtshc(m, ws, om, wn);
  const Grtsh& g = ws.grtsh;
  Ampsh& a = ws.ampsh;

  cplx nu, mnu;
  shlayer(m, ws, om, wn, lr, nu, mnu);
  // Layer matrix rows: displacement (1, 1), traction (-mu nu, mu nu).
  const cplx e21 = -mnu, e22 = mnu;
  const cplx dq = -wn / 6.2831853072;  // traction jump across the receiver depth

  const ShSource p = shsource(s, g, ws.mrtsh, lr, zr, e21, e22, dq);

  propagate(g, nl, lr, p, a);

  // Downgoing amplitude dn with its decay ed, upgoing up with eu, read through the layer
  // matrix of the source point's layer.
  shlayer(m, ws, om, wn, ls, nu, mnu);
  cplx dn, ed, up = 0.0, eu = 0.0;
  if (ls != lr) {
    dn = a.cd(ls);
    ed = decay(nu, zs);
    if (ls != nl) {
      up = a.cu(ls);
      eu = decay(nu, s.thk(ls) - zs);
    }
  } else if (zs >= zr) {
    dn = p.cdsd;
    ed = decay(nu, zs - zr);
    if (ls != nl) {
      up = p.cusd;
      eu = decay(nu, s.thk(ls) - zs);
    }
  } else {
    dn = p.cdsu;
    ed = decay(nu, zs);
    up = p.cusu;
    eu = decay(nu, zr - zs);
  }
  const cplx dw = dn * ed, uw = up * eu;
  vlx[0] = dw + uw;
  vlx[1] = mnu * (uw - dw);
}

}  // namespace rudav
