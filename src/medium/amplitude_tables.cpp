// Amplitude tables of the SH and P-SV unit sources at the receiver, per grid wavenumber.
#include "medium/amplitude_tables.hpp"

#include <complex>

#include "core/errors.hpp"
#include "medium/psv_coefficients.hpp"
#include "medium/psv_matrices.hpp"
#include "medium/sh_coefficients.hpp"
#include "medium/small_matrices.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

// 2*pi to ten decimals: the unit sources jump their traction by -k/twopi or +k/twopi.
constexpr double kTwoPi = 6.2831853072;

// Stops the run with msg in the check file.
[[noreturn]] void stop(Log& log, const char* msg) {
  log.chk(msg);
  log.flush();
  throw RunStop{};
}

// Layer and grid-size guards shared by the builders; who names the routine in its messages.
void guard(const Model& m, const Workspace& ws, Log& log, const char* nl_msg, const char* nwn_msg) {
  if (m.strc.NL > kMaxLayers) stop(log, nl_msg);
  if (ws.wvnum.NWN > kMaxWavenumbers) stop(log, nwn_msg);
}

// Stores the pair x as entry (k, 1..2) of a two-index table.
inline void put(Mat1<cplx>& t, int k, const Vec2& x) {
  t(k, 1) = x[0];
  t(k, 2) = x[1];
}
inline void put(Tab3<cplx>& t, int k, int j, const Vec2& x) {
  t(k, 1, j) = x[0];
  t(k, 2, j) = x[1];
}
inline Vec2 get(const Tab3<cplx>& t, int k, int j) {
  return {t(k, 1, j), t(k, 2, j)};
}

// SH amplitudes of the unit source at the receiver for every grid wavenumber, into t.
void fill_sh(const Model& m, Workspace& ws, cplx om, Dush& t) {
  const Strc& s = m.strc;
  const int nl = s.NL, l = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  const bool surface = l == 1 && zr == 0.0;
  const cplx vsc = funcvsc(m, om, l);
  const cplx vs2 = vsc * vsc;
  const cplx ws2 = cdiv(om * om, vs2);
  const cplx mu = s.ro(l) * vs2;
  const Grtsh& g = ws.grtsh;
  for (int k = 1; k <= ws.wvnum.NWN; ++k) {
    const double w = ws.wvnum.wn(k);
    gnrtshc(m, ws, om, cplx(w, 0.0));
    const cplx nu = vertwn(cplx(w * w, 0.0), ws2);
    const cplx e21 = -mu * nu, e22 = mu * nu;  // row 1 of the layer matrix is (1, 1)
    const cplx dq = -w / kTwoPi;
    if (surface) {
      if (nl == 1) {
        t.cdsd(k) = cdiv(dq, e21);
        t.cusd(k) = 0.0;
      } else {
        const cplx dd = std::exp(-nu * s.thk(1));
        t.cdsd(k) = cdiv(dq, e22 * dd * g.grdu(1) + e21);
        t.cusd(k) = g.grdu(1) * t.cdsd(k);
      }
    } else {
      const cplx ru = g.grud(l - 1);
      const cplx dd = std::exp(-nu * zr);
      const cplx au = dd * ru + 1.0, bu = e21 * dd * ru + e22;
      cplx ad = 1.0, bd = e21;
      cplx rd = 0.0;
      if (l < nl) {
        rd = g.grdu(l);
        const cplx du = std::exp(-nu * (s.thk(l) - zr));
        ad = du * rd + 1.0;
        bd = e22 * du * rd + e21;
      }
      const cplx cs = cdiv(au, ad);
      t.cusu(k) = cdiv(dq, bd * cs - bu);
      t.cdsu(k) = t.cusu(k) * ru;
      t.cdsd(k) = cs * t.cusu(k);
      if (l < nl) t.cusd(k) = t.cdsd(k) * rd;
    }
    // Layers above the receiver, up to the free surface.
    if (l > 1) {
      t.cu(k, l - 1) = g.gtu(l - 1) * t.cusu(k);
      for (int j = l - 2; j >= 1; --j) {
        t.cu(k, j) = g.gtu(j) * t.cu(k, j + 1);
        t.cd(k, j + 1) = g.grud(j) * t.cu(k, j + 1);
      }
      t.cd(k, 1) = g.grud(0) * t.cu(k, 1);
    }
    // Layers below the receiver, down to the half-space.
    if (l < nl) {
      t.cd(k, l + 1) = g.gtd(l) * t.cdsd(k);
      for (int j = l + 1; j <= nl - 1; ++j) {
        t.cd(k, j + 1) = g.gtd(j) * t.cd(k, j);
        t.cu(k, j) = g.grdu(j) * t.cd(k, j);
      }
    }
  }
}

// P-SV amplitudes of the horizontal (tx) and vertical (tz) unit sources for every grid
// wavenumber.
void fill_psv(const Model& m, Workspace& ws, cplx om, Dupsv& tx, Dupsv& tz) {
  const Strc& s = m.strc;
  const int nl = s.NL, l = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  const bool surface = l == 1 && zr == 0.0;
  const Grtpsv& g = ws.grtpsv;
  for (int k = 1; k <= ws.wvnum.NWN; ++k) {
    const cplx c(ws.wvnum.wn(k), 0.0);
    gnrtpsvc(m, ws, om, c);
    cplx cms = 0.0, cmp = 0.0;
    Mat4 e;
    mtxpsvc(m, om, c, l, cms, cmp, e);
    const Mat2 e11 = block(e, 1, 1), e12 = block(e, 1, 3), e21 = block(e, 3, 1),
               e22 = block(e, 3, 3);
    const cplx dqx = -c / kTwoPi, dqz = c / kTwoPi;
    if (surface) {
      Mat2 gg;
      if (nl == 1) {
        gg = inv2(e21);
      } else {
        Mat2 du;
        ddupsvc(om, c, s.thk(1), cms, cmp, du);
        gg = inv2(add(mul(mul(e22, du), g.grdup(1)), e21));
      }
      const Vec2 dx = scale(col(gg, 1), dqx), dz = scale(col(gg, 2), dqz);
      put(tx.cdsd, k, dx);
      put(tz.cdsd, k, dz);
      const Vec2 zero{};
      put(tx.cusd, k, nl == 1 ? zero : mul(g.grdup(1), dx));
      put(tz.cusd, k, nl == 1 ? zero : mul(g.grdup(1), dz));
    } else {
      const Mat2& ru = g.grudp(l - 1);
      Mat2 dd;
      ddupsvc(om, c, zr, cms, cmp, dd);
      const Mat2 dr = mul(dd, ru);
      const Mat2 au = add(mul(e11, dr), e12), bu = add(mul(e21, dr), e22);
      Mat2 ad = e11, bd = e21;
      if (l < nl) {
        Mat2 du;
        ddupsvc(om, c, s.thk(l) - zr, cms, cmp, du);
        const Mat2 urd = mul(du, g.grdup(l));
        ad = add(mul(e12, urd), e11);
        bd = add(mul(e22, urd), e21);
      }
      const Mat2 cs = mul(inv2(ad), au);
      const Mat2 gg = inv2(sub(mul(bd, cs), bu));
      const Vec2 ux = scale(col(gg, 1), dqx), uz = scale(col(gg, 2), dqz);
      put(tx.cusu, k, ux);
      put(tz.cusu, k, uz);
      put(tx.cdsu, k, mul(ru, ux));
      put(tz.cdsu, k, mul(ru, uz));
      const Vec2 dx = mul(cs, ux), dz = mul(cs, uz);
      put(tx.cdsd, k, dx);
      put(tz.cdsd, k, dz);
      if (l < nl) {
        put(tx.cusd, k, mul(g.grdup(l), dx));
        put(tz.cusd, k, mul(g.grdup(l), dz));
      }
    }
    // Layers above the receiver, then below it; the x record before the z record.
    for (Dupsv* t : {&tx, &tz}) {
      if (l > 1) {
        put(t->cu, k, l - 1, mul(g.gtup(l - 1), Vec2{t->cusu(k, 1), t->cusu(k, 2)}));
        for (int j = l - 2; j >= 1; --j) {
          const Vec2 up = get(t->cu, k, j + 1);
          put(t->cu, k, j, mul(g.gtup(j), up));
          put(t->cd, k, j + 1, mul(g.grudp(j), up));
        }
        put(t->cd, k, 1, mul(g.grudp(0), get(t->cu, k, 1)));
      }
      if (l < nl) {
        put(t->cd, k, l + 1, mul(g.gtdp(l), Vec2{t->cdsd(k, 1), t->cdsd(k, 2)}));
        for (int j = l + 1; j <= nl - 1; ++j) {
          const Vec2 down = get(t->cd, k, j);
          put(t->cd, k, j + 1, mul(g.gtdp(j), down));
          put(t->cu, k, j, mul(g.grdup(j), down));
        }
      }
    }
  }
}

}  // namespace

void cudsh(const Model& model, Workspace& ws, Log& log, cplx om) {
  // SH table of the run frequency.
  guard(model, ws, log, " FROM CUDSH: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDSH: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_sh(model, ws, om, ws.dush);
}

void cudsh0(const Model& model, Workspace& ws, Log& log, cplx om) {
  // SH table of the static limit.
  guard(model, ws, log, " FROM CUDSH: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDSH: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_sh(model, ws, om, ws.dush0);
}

void cudpsv(const Model& model, Workspace& ws, Log& log, cplx om) {
  // P-SV tables of the run frequency.
  guard(model, ws, log, " FROM CUDPSV: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDPSV: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_psv(model, ws, om, ws.dupsvx, ws.dupsvz);
}

void cudpsv0(const Model& model, Workspace& ws, Log& log, cplx om) {
  // P-SV tables of the static limit.
  guard(model, ws, log, " FROM CUDPSV: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDPSV: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_psv(model, ws, om, ws.dupsvx0, ws.dupsvz0);
}

}  // namespace rudav
