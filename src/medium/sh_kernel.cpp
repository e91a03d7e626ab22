// SH kernel at a complex wavenumber: unit source at the receiver, field at the source point.
#include <array>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "medium/kernels_c.hpp"
#include "medium/sh_coefficients.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

// Decaying vertical wavenumber nu and shear modulus times nu of layer l at (om, wn).
void shlayer(const Model& m, cplx om, cplx wn, int l, cplx& nu, cplx& mnu) {
  const cplx vsc = funcvsc(m, om, l);
  const cplx vs2 = vsc * vsc;
  nu = vertwn(wn * wn, cdiv(om * om, vs2));
  mnu = m.strc.ro(l) * vs2 * nu;
}

}  // namespace

void rtshc(const Model& m, Workspace& ws, Log& log, cplx om, cplx wn, std::array<cplx, 2>& vlx) {
  // Source solution at the receiver, propagation through the stack, evaluation at the point.
  const Strc& s = m.strc;
  const int nl = s.NL;
  if (nl > kMaxLayers) {
    log.chk((io::Free(" FROM RTSHc: NL.GT.NC ") << nl << kMaxLayers).str());
    log.flush();
    throw RunStop{};
  }
  const Soly& so = ws.soly;
  const int lr = so.lrc, ls = so.lsc;
  const double zr = so.zrl, zs = so.zsl;
  gnrtshc(m, ws, om, wn);
  const Grtsh& g = ws.grtsh;
  Ampsh& a = ws.ampsh;

  cplx nu, mnu;
  shlayer(m, om, wn, lr, nu, mnu);
  // Layer matrix rows: displacement (1, 1), traction (-mu nu, mu nu).
  const cplx e21 = -mnu, e22 = mnu;
  const cplx dq = -wn / 6.2831853072;  // traction jump across the receiver depth

  cplx cusu = 0.0, cdsu = 0.0, cdsd = 0.0, cusd = 0.0;
  if (lr == 1 && zr == 0.0) {
    if (nl == 1) {
      cdsd = cdiv(dq, e21);
    } else {
      const cplx d = std::exp(-nu * s.thk(1));
      cdsd = cdiv(dq, e22 * d * g.grdu(1) + e21);
      cusd = g.grdu(1) * cdsd;
    }
  } else {
    const cplx d = std::exp(-nu * zr);
    const cplx au = d * g.grud(lr - 1) + 1.0;
    const cplx bu = e21 * d * g.grud(lr - 1) + e22;
    cplx ad = 1.0, bd = e21;
    if (lr != nl) {
      const cplx u = std::exp(-nu * (s.thk(lr) - zr));
      ad = u * g.grdu(lr) + 1.0;
      bd = e22 * u * g.grdu(lr) + e21;
    }
    const cplx cs = cdiv(au, ad);
    cusu = cdiv(dq, bd * cs - bu);
    cdsu = g.grud(lr - 1) * cusu;
    cdsd = cs * cusu;
    if (lr != nl) cusd = g.grdu(lr) * cdsd;
  }

  if (lr > 1) {
    a.cu(lr - 1) = g.gtu(lr - 1) * cusu;
    for (int j = lr - 2; j >= 1; --j) {
      a.cu(j) = g.gtu(j) * a.cu(j + 1);
      a.cd(j + 1) = g.grud(j) * a.cu(j + 1);
    }
    a.cd(1) = g.grud(0) * a.cu(1);
  }
  if (lr < nl) {
    a.cd(lr + 1) = g.gtd(lr) * cdsd;
    for (int j = lr + 1; j <= nl - 1; ++j) {
      a.cd(j + 1) = g.gtd(j) * a.cd(j);
      a.cu(j) = g.grdu(j) * a.cd(j);
    }
  }

  // Downgoing amplitude dn with its decay ed, upgoing up with eu, read through the layer
  // matrix of the source point's layer.
  shlayer(m, om, wn, ls, nu, mnu);
  cplx dn, ed, up = 0.0, eu = 0.0;
  if (ls != lr) {
    dn = a.cd(ls);
    ed = std::exp(-nu * zs);
    if (ls != nl) {
      up = a.cu(ls);
      eu = std::exp(-nu * (s.thk(ls) - zs));
    }
  } else if (zs >= zr) {
    dn = cdsd;
    ed = std::exp(-nu * (zs - zr));
    if (ls != nl) {
      up = cusd;
      eu = std::exp(-nu * (s.thk(ls) - zs));
    }
  } else {
    dn = cdsu;
    ed = std::exp(-nu * zs);
    up = cusu;
    eu = std::exp(-nu * (zr - zs));
  }
  const cplx dw = dn * ed, uw = up * eu;
  vlx[0] = dw + uw;
  vlx[1] = mnu * (uw - dw);
}

}  // namespace rudav
