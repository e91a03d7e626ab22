// Gauss-Legendre points on the fault: row edges and depth check, closest-distance search,
// element subdivision, Gauss-point counts and the diagnostic lines.
#include "statics/gauss.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "medium/layer_lookup.hpp"

namespace rudav {
namespace {

// Distance between two points.
double dist3(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Element count along one direction from the ratio of the sub-fault size to the distance.
int ncount(double ratio) {
  int n = static_cast<int>(ratio);
  if (ratio <= 0.8) n = 2;
  if (ratio <= 0.6) n = 1;
  if (n <= 0) n = 1;
  return n;
}

// Whether the four quadrant distances of a refinement step agree to drr: the first one below
// and the first one above the distance of quadrant 1 (or that distance itself) lie within drr.
bool settled(const std::array<double, 4>& r, double drr) {
  double rmin0 = r[0], rmax0 = r[0];
  for (std::size_t c = 1; c < 4; ++c) {
    if (r[c] < r[0]) {
      rmin0 = r[c];
      break;
    }
  }
  for (std::size_t c = 1; c < 4; ++c) {
    if (r[c] > r[0]) {
      rmax0 = r[c];
      break;
    }
  }
  return rmax0 - rmin0 <= drr;
}

}  // namespace

void edgzs(const Flt& flt, double da, double db, double& za, double& zb) {
  // Static form of the edge depths, both edges pulled into the interval by 1e-7.
  const double sd = std::sin(flt.dip);
  za = flt.zorg - 1.0000001 * da * sd;
  zb = flt.zorg - 0.9999999 * db * sd;
}

void edgzd(const Flt& flt, double dah, double dbh, double& za, double& zb) {
  // Dynamic form: the dip term written as tan(dip) times the horizontal projection.
  const double td = std::tan(flt.dip);
  za = flt.zorg - 1.0000001 * td * dah;
  zb = flt.zorg - 0.9999999 * td * dbh;
}

RowEdges rowchk(const Model& m, Log& log, int idip, double za, double zb) {
  // Stops on a row above the surface, warns when the row crosses a layer interface.
  RowEdges e;
  e.za = za;
  e.zb = zb;
  if (zb < 0) {
    log.con(io::Free("Fault Depth is less than 0!: Dip Number=") << idip);
    log.flush();
    throw RunStop{"Fault Depth is less than 0!: Dip Number=" + std::to_string(idip)};
  }
  double zl = 0;
  layer_of(m.strc, za, e.l1, zl);
  layer_of(m.strc, zb, e.l2, zl);
  if (e.l1 != e.l2) {
    log.con(io::Free(" The L1 Layer is different from the L2 Layer!"));
    log.con(io::Free(" Layers 1 and 2 =") << e.l1 << e.l2);
  }
  return e;
}

RowEdges rowedgs(const Model& m, Log& log, int idip) {
  // Static driver: announces the row, then its edges and checks.
  log.con(io::Free(" idip =") << idip);
  double za = 0, zb = 0;
  edgzs(m.flt, (idip - 1) * m.flt.dwid, idip * m.flt.dwid, za, zb);
  return rowchk(m, log, idip, za, zb);
}

RowEdges rowedgd(const Model& m, Log& log, int idip) {
  // Dynamic driver: edges from the horizontal projections of the dip coordinates.
  const double dcs = std::cos(m.flt.dip) * m.flt.dwid;
  double za = 0, zb = 0;
  edgzd(m.flt, (idip - 1) * dcs, idip * dcs, za, zb);
  return rowchk(m, log, idip, za, zb);
}

double srchrm(const Model& m, Log& log, int iob, int idip, int istr, double& xc, double& yc,
              double& zc) {
  // Quadrant refinement: keep the quadrant whose centre is closest until the distances settle.
  const Flt& f = m.flt;
  const double xo = m.obs.xob(iob), yo = m.obs.yob(iob), zo = m.obs.zob(iob);
  const double drr = 1e-7;
  double s0 = (istr - 1) * f.slen, d0 = (idip - 1) * f.dwid;
  double slen = f.slen, dwid = f.dwid;
  double rmin = 99999999999.0, rold = rmin;
  int iloop = 1;
  for (;;) {
    const double d1 = d0 + dwid / 4, d2 = d0 + 3 * dwid / 4;
    const double s1 = s0 + slen / 4, s2 = s0 + 3 * slen / 4;
    double x11, y11, z11, x12, y12, z12, x21, y21, z21, x22, y22, z22;
    fltpos(f, s1, d1, x11, y11, z11);
    fltpos(f, s2, d1, x12, y12, z12);
    fltpos(f, s1, d2, x21, y21, z21);
    fltpos(f, s2, d2, x22, y22, z22);
    const std::array<double, 4> r = {
        dist3(x11, y11, z11, xo, yo, zo), dist3(x12, y12, z12, xo, yo, zo),
        dist3(x21, y21, z21, xo, yo, zo), dist3(x22, y22, z22, xo, yo, zo)};
    int imin = 0;
    for (int pass = 0; pass < 2 && imin == 0; ++pass) {
      if (pass == 1) rmin = 999999999999.0;
      for (int c = 0; c < 4; ++c) {
        if (r[static_cast<std::size_t>(c)] < rmin) {
          imin = c + 1;
          rmin = (1 - drr / 10000) * r[static_cast<std::size_t>(c)];
        }
      }
    }
    if (imin == 2 || imin == 4) s0 += slen / 2;
    if (imin == 3 || imin == 4) d0 += dwid / 2;
    if (std::fabs(rmin - rold) <= drr && settled(r, drr)) {
      xc = (x11 + x22) / 2;
      yc = (y11 + y22) / 2;
      zc = (z11 + z22) / 2;
      return rmin;
    }
    ++iloop;
    dwid /= 2;
    slen /= 2;
    if (iloop > 100) {
      log.con(io::Free("iloop > 100 !!!"));
      log.con(io::Free("The observation point might be too "));
      log.con(io::Free("close to the fault plane!: IOB=") << iob);
      log.flush();
      throw RunStop{
          "iloop > 100 !!! The observation point might be too close to the fault "
          "plane!: IOB=" +
          std::to_string(iob)};
    }
    rold = rmin;
  }
}

void rrmsrch(const Model& m, Log& log, int iob, int nsgauss, bool skip, double* rrm) {
  // Closest distance to every sub-fault, and the overall closest point for the console.
  log.chk("");
  log.chk(io::Free("from HKQVWs: iob=") << iob);
  double best = 9999999999.0, xb = 0, yb = 0, zb = 0;
  if (!skip) {
    for (int idip = 1; idip <= m.iflt.NDIP; ++idip) {
      for (int istr = 1; istr <= m.iflt.NSTR; ++istr) {
        double xc = 0, yc = 0, zc = 0;
        const double r = srchrm(m, log, iob, idip, istr, xc, yc, zc);
        rrm[(idip - 1) * m.iflt.NSTR + istr - 1] = r;
        if (r < best) {
          best = r;
          xb = xc;
          yb = yc;
          zb = zc;
        }
      }
    }
  }
  log.con("");
  log.con(io::Free("NsGauss=") << nsgauss);
  log.con(io::Free("Observation Point Number = ") << iob);
  log.con(io::Free("  Closest Distance from OB to Fault Plane & Location"));
  log.con(io::Free("  Rmin (m) = ") << best);
  log.con(io::Free("  xc,yc,zc = ") << xb << yb << zb);
  log.con("");
}

void nelems(const Model& m, Log& log, double rrm, int iob, int idip, int istr, int& nws, int& nls) {
  // Elements per sub-fault from the sizes relative to the closest distance.
  const double rws = m.flt.dwid / rrm, rls = m.flt.slen / rrm;
  if (!(rrm > kOnPlane) || !(std::max(rws, 2.0) * std::max(rls, 2.0) < INT_MAX / 36)) {
    log.con(io::Free("Closest Distance from OB to Fault Plane =") << rrm);
    log.con(io::Free("The observation point lies on the fault plane!: IOB=") << iob);
    log.con(io::Free("iob,idip,istr") << iob << idip << istr);
    log.flush();
    throw RunStop{"The observation point lies on the fault plane!: IOB=" + std::to_string(iob)};
  }
  nws = ncount(rws);
  nls = ncount(rls);
  // Warns of more than 500 elements along one direction.
  auto many = [&](const char* what, int n) {
    if (n <= 500) return;
    log.con(io::Free(what) << n);
    log.con(io::Free("The OB might be too close to the fault !"));
    log.con(io::Free("iob,idip,istr") << iob << idip << istr);
  };
  many("Warning! NWS > 500", nws);
  many("Warning! NLS > 500", nls);
}

int ngsvar(Log& log, double ratio, std::string_view dir) {
  // More points the closer the element is relative to its size.
  if (ratio >= 100) return 1;
  if (ratio >= 10) return 2;
  if (ratio >= 4) return 3;
  if (ratio >= 2) return 4;
  if (ratio >= 1) return 5;
  if (ratio >= 0.5) return 6;
  const std::string n = "ngaus" + std::string(dir);
  log.con(io::Free(n + " > 6 !!!!"));
  log.con(io::Free(n + " > 6 -> " + n + " = 6"));
  return 6;
}

int ngsdyn(Log& log, double gaus, std::string_view dir) {
  // More points the more wavelengths the sub-fault spans.
  if (gaus <= 0.7) return 1;
  if (gaus <= 2) return 2;
  if (gaus <= 3) return 3;
  if (gaus <= 5) return 4;
  if (gaus <= 6.4) return 5;
  const std::string n = "ngaus" + std::string(dir);
  log.con(io::Free(n + " > 6 !!!!; Use smaller sub-faults!"));
  log.con(io::Free(n + " > 6 -> " + n + " = 6"));
  return 6;
}

void ngsrow(const Model& m, Log& log, int iob, int idip, const RowEdges& e, double omega,
            int& ngausw, int& ngausl) {
  // Gauss counts of a row from the shortest wavelength of the row's layers and the rupture.
  double vmin = m.strc.vs(e.l1);
  if (m.strc.vs(e.l2) < vmin) vmin = m.strc.vs(e.l2);
  if (m.flt.Vr < vmin) vmin = m.flt.Vr;
  const double wl = omega < 1e-5 ? 6.283185307 * vmin / 1e-6 : 6.283185307 * vmin / omega;
  const double gausw = m.iflt.ngauss * m.flt.dwid / wl;
  const double gausl = m.iflt.ngauss * m.flt.slen / wl;
  ngausw = ngsdyn(log, gausw, "W");
  ngausl = ngsdyn(log, gausl, "L");
  if (iob == 1) {
    log.both(io::fmt("('  Elem Num.for W, and the edge depths =',I3,2F10.2)", {idip, e.za, e.zb}));
    log.both(io::fmt("('  Gauss Points per Sub-Fault along W =',F9.2,' ->',I3)", {gausw, ngausw}));
    log.both(io::fmt("('  Gauss Points per Sub-Fault along L =',F9.2,' ->',I3)", {gausl, ngausl}));
  }
}

void elmlns(Log& log, int idip, int istr, int iws, int ils, double za, double zb, double ratiow,
            int ngausw, double ratiol, int ngausl) {
  // The element's edges, indices, distance ratios and Gauss counts for the check file.
  log.chk(io::fmt("(' Elem Num.for W, and the edge depths =',I3,2F11.2)", {idip, za, zb}));
  log.chk(io::Free("idip,istr,iWS,iLS=") << idip << istr << iws << ils);
  log.chk(io::fmt("(' Dist. Ratio & Gauss Pts per Sub-W =',E12.4,' ->',I3)", {ratiow, ngausw}));
  log.chk(io::fmt("(' Dist. Ratio & Gauss Pts per Sub-L =',E12.4,' ->',I3)", {ratiol, ngausl}));
}

void gsttls(Log& log, int ntw, int ntl, int ntp) {
  // Totals of the Gauss points of one observation point.
  log.con(io::fmt("(' Total Number of Gauss Points on Fault  =',I7)", {ntp}));
  log.chk(io::fmt("(' Gauss Points along Fault W & L =',2I7)", {ntw, ntl}));
  log.chk(io::fmt("(' Total Number of Gauss Points on Fault  =',I7)", {ntp}));
}

}  // namespace rudav
