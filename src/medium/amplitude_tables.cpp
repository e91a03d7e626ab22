// Amplitude tables of the SH and P-SV unit sources at the receiver, per grid wavenumber.
#include "medium/amplitude_tables.hpp"

#include "core/errors.hpp"
#include "medium/psv_coefficients.hpp"
#include "medium/receiver_source.hpp"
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
  throw RunStop{msg};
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

// SH amplitudes of the unit source at the receiver for the grid indices k0..k1, into t.
void fill_sh(const Model& m, Workspace& ws, cplx om, Dush& t, int k0, int k1) {
  const Strc& s = m.strc;
  const int nl = s.NL, l = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  const bool surface = l == 1 && zr == 0.0;
  const LayerOm c = clo(m, ws.cvel_at(om), om, l);
  const cplx ws2 = c.ks2;
  const cplx mu = c.mu;
  const Grtsh& g = ws.grtsh;
  for (int k = k0; k <= k1; ++k) {
    const double w = ws.wvnum.wn(k);
    gnrtshc(m, ws, om, cplx(w, 0.0));
    const cplx nu = vertwn(cplx(w * w, 0.0), ws2);
    const cplx e21 = -mu * nu, e22 = mu * nu;  // row 1 of the layer matrix is (1, 1)
    const cplx dq = -w / kTwoPi;
    // The entries that exist: no pairs above a source on the free surface, no upgoing one
    // below a source in the half-space.
    const ShSource p = shsource(s, g, ws.mrtsh, l, zr, e21, e22, dq);
    if (!surface) {
      t.cusu(k) = p.cusu;
      t.cdsu(k) = p.cdsu;
    }
    t.cdsd(k) = p.cdsd;
    if (surface || l < nl) t.cusd(k) = p.cusd;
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

// P-SV amplitudes of the horizontal (tx) and vertical (tz) unit sources for the grid indices
// k0..k1.
void fill_psv(const Model& m, Workspace& ws, cplx om, Dupsv& tx, Dupsv& tz, int k0, int k1) {
  const Strc& s = m.strc;
  const int nl = s.NL, l = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  const bool surface = l == 1 && zr == 0.0;
  const Grtpsv& g = ws.grtpsv;
  const Mrtpsv& r = ws.mrtpsv;  // the receiver layer's matrices, formed by gnrtpsvc
  for (int k = k0; k <= k1; ++k) {
    const cplx c(ws.wvnum.wn(k), 0.0);
    gnrtpsvc(m, ws, om, c);
    PsvSource px, pz;
    psvsource(s, g, r, c, l, zr, px, pz);
    // The entries that exist, as for the SH table.
    for (auto [t, p] : {std::pair{&tx, &px}, std::pair{&tz, &pz}}) {
      if (!surface) {
        put(t->cusu, k, p->cusu);
        put(t->cdsu, k, p->cdsu);
      }
      put(t->cdsd, k, p->cdsd);
      if (surface || l < nl) put(t->cusd, k, p->cusd);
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
  fill_sh(model, ws, om, ws.dush, 1, ws.wvnum.NWN);
}

void cudsh0(const Model& model, Workspace& ws, Log& log, cplx om) {
  // SH table of the static limit.
  guard(model, ws, log, " FROM CUDSH: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDSH: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_sh(model, ws, om, ws.dush0, 1, ws.wvnum.NWN);
}

void cudpsv(const Model& model, Workspace& ws, Log& log, cplx om) {
  // P-SV tables of the run frequency.
  guard(model, ws, log, " FROM CUDPSV: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDPSV: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_psv(model, ws, om, ws.dupsvx, ws.dupsvz, 1, ws.wvnum.NWN);
}

void cudpsv0(const Model& model, Workspace& ws, Log& log, cplx om) {
  // P-SV tables of the static limit.
  guard(model, ws, log, " FROM CUDPSV: NL.GT.NC !!!!!!!!!!!!!!!",
        " FROM CUDPSV: NWN.GT.NC !!!!!!!!!!!!!!!");
  fill_psv(model, ws, om, ws.dupsvx0, ws.dupsvz0, 1, ws.wvnum.NWN);
}

void cudlazy(const Model& model, Workspace& ws, Log& log, cplx om, cplx om0, bool run, bool limit) {
  // The guard of the first builder that would run (every builder checks the same limits, so
  // the SH table's message is the one a whole build would give); then a new fill number, so
  // that every grid index is filled again on its first use.
  if (run || limit)
    guard(model, ws, log, " FROM CUDSH: NL.GT.NC !!!!!!!!!!!!!!!",
          " FROM CUDSH: NWN.GT.NC !!!!!!!!!!!!!!!");
  TableFill& f = ws.tfill;
  f.om = om;
  f.om0 = om0;
  f.run = run;
  f.limit = limit;
  f.fill = ++f.tick;
}

void cudentry(const Model& model, Workspace& ws, int k) {
  // Nothing when the tables are filled whole or this index is filled already.
  TableFill& f = ws.tfill;
  if (f.fill == 0) return;
  std::uint64_t& st = f.stamp[static_cast<std::size_t>(k - 1)];
  if (st == f.fill) return;
  if (f.run) {
    fill_sh(model, ws, f.om, ws.dush, k, k);
    fill_psv(model, ws, f.om, ws.dupsvx, ws.dupsvz, k, k);
  }
  if (f.limit) {
    fill_sh(model, ws, f.om0, ws.dush0, k, k);
    fill_psv(model, ws, f.om0, ws.dupsvx0, ws.dupsvz0, k, k);
  }
  st = f.fill;
}

}  // namespace rudav
