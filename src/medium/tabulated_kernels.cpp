// SH and P-SV kernels at the source point from the amplitude tables of one grid index.
#include "medium/tabulated_kernels.hpp"

#include <complex>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "medium/psv_matrices.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

// SH displacement and traction at the source point from the table t, built at om, whose
// complex velocities cv may hold.
void sh_at_source(const Model& m, const Workspace& ws, Log& log, cplx om, int k, double wn,
                  const Dush& t, const Cvel& cv, Vec2& vlx) {
  const Strc& s = m.strc;
  if (s.NL > kMaxLayers) {
    log.chk((io::Free{" FROM RTSH: NL.GT.NC "} << s.NL << kMaxLayers).str());
    log.flush();
    throw RunStop{(io::Free{" FROM RTSH: NL.GT.NC "} << s.NL << kMaxLayers).str()};
  }
  const int l = ws.soly.lsc, nl = s.NL;
  const double zs = ws.soly.zsl, zr = ws.soly.zrl;
  const LayerOm c = clo(m, cv, om, l);
  const cplx nu = vertwn(cplx(wn * wn, 0.0), c.ks2);
  const cplx mu = c.mu;
  auto e = [&](double x) { return decay(nu, x); };
  // Downgoing (column 1 of the layer matrix) and upgoing (column 2) waves at the point.
  cplx d, u = 0.0;
  if (l != ws.soly.lrc) {
    d = e(zs) * t.cd(k, l);
    if (l < nl) u = e(s.thk(l) - zs) * t.cu(k, l);
  } else if (zs >= zr) {
    d = e(zs - zr) * t.cdsd(k);
    if (l < nl) u = e(s.thk(l) - zs) * t.cusd(k);
  } else {
    d = e(zs) * t.cdsu(k);
    u = e(zr - zs) * t.cusu(k);
  }
  vlx[0] = d + u;
  vlx[1] = -mu * nu * d + mu * nu * u;
}

// P-SV displacements and tractions at the source point from the tables tx and tz, built at om,
// whose complex velocities cv may hold.
void psv_at_source(const Model& m, const Workspace& ws, Log& log, cplx om, int k, double wnr,
                   const Dupsv& tx, const Dupsv& tz, const Cvel& cv, Mat2& urx, Mat2& urz) {
  const Strc& s = m.strc;
  if (s.NL > kMaxLayers) {
    log.chk(" FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!");
    log.flush();
    throw RunStop{" FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!"};
  }
  const int l = ws.soly.lsc, nl = s.NL;
  const double zs = ws.soly.zsl, zr = ws.soly.zrl;
  const cplx wn(wnr, 0.0);
  cplx cms = 0.0, cmp = 0.0;
  Mat4 e;
  mtxpsvc(om, wn, clo(m, cv, om, l), cms, cmp, e);
  // Which amplitudes meet the point, and over which distances their phases run.
  enum Rec { kCd, kCdsd, kCdsu };
  Rec ra;
  double da, db = 0.0;
  bool up = true;
  if (l != ws.soly.lrc) {
    ra = kCd;
    da = zs;
    up = l < nl;
    db = s.thk(l) - zs;
  } else if (zs >= zr) {
    ra = kCdsd;
    da = zs - zr;
    up = l < nl;
    db = s.thk(l) - zs;
  } else {
    ra = kCdsu;
    da = zs;
    db = zr - zs;
  }
  const PsvPoint p = psvpoint(om, wn, e, cms, cmp, da, db, up);
  auto one = [&](const Dupsv& t, Mat2& ur) {
    Vec2 d, u{};
    switch (ra) {
      case kCd:
        d = {t.cd(k, 1, l), t.cd(k, 2, l)};
        if (up) u = {t.cu(k, 1, l), t.cu(k, 2, l)};
        break;
      case kCdsd:
        d = {t.cdsd(k, 1), t.cdsd(k, 2)};
        if (up) u = {t.cusd(k, 1), t.cusd(k, 2)};
        break;
      case kCdsu:
        d = {t.cdsu(k, 1), t.cdsu(k, 2)};
        u = {t.cusu(k, 1), t.cusu(k, 2)};
        break;
    }
    psvfield(p, d, u, ur);
  };
  one(tx, urx);
  one(tz, urz);
}

}  // namespace

void rtsh(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
          std::array<cplx, 2>& vlx) {
  // SH kernel of the run frequency.
  sh_at_source(model, ws, log, om, k, wn, ws.dush, ws.cvel, vlx);
}

void rtsh0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
           std::array<cplx, 2>& vlx) {
  // SH kernel of the static limit.
  sh_at_source(model, ws, log, om, k, wn, ws.dush0, ws.cvel0, vlx);
}

void rtpsv(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wnr, Mat2& urx,
           Mat2& urz) {
  // P-SV kernels of the run frequency.
  psv_at_source(model, ws, log, om, k, wnr, ws.dupsvx, ws.dupsvz, ws.cvel, urx, urz);
}

void rtpsv0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wnr,
            Mat2& urx, Mat2& urz) {
  // P-SV kernels of the static limit.
  psv_at_source(model, ws, log, om, k, wnr, ws.dupsvx0, ws.dupsvz0, ws.cvel0, urx, urz);
}

}  // namespace rudav
