// Static-term driver: loops over observation points, dip rows, strike columns, elements and
// Gauss points; the medium response of a Gauss point is computed once and reused for every
// frequency and time window.
#include "statics/hkqvws.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <vector>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "core/ordered_pool.hpp"
#include "io/capacity_stop.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "medium/layer_lookup.hpp"
#include "medium/velocities.hpp"
#include "source/spectra.hpp"
#include "statics/assembly.hpp"
#include "statics/gauss.hpp"
#include "statics/static_integration.hpp"

namespace rudav {
namespace {

// Keyboard settings of one call.
struct Keys {
  int iout = 0;                      // 1 = integrand-output mode
  int nsgauss = 0;                   // 0 = extended source with elements, 1 = point sources
  int ivgauss = 0;                   // 0 = variable number of Gauss points, 1 = fixed ngauss
  double xot = 0, yot = 0, zot = 0;  // the source point of integrand-output mode
};

// Reads one integer answer after flushing the prompt.
int askint(Log& log, io::RecordReader& keys, const char* what) {
  log.flush();
  int v = 0;
  keys.read({v}, what);
  return v;
}

// The dialogue of the driver.
Keys dialog(const Model& m, Log& log, io::RecordReader& keys) {
  Keys k;
  log.con(io::Free("From HKQVWs:"));
  log.con(io::Free("Output Static Integrands?"));
  log.con(io::Free("  Enter 0 for No  (Regular)"));
  log.con(io::Free("  Enter 1 for YES (Checking Purpse Only"));
  k.iout = askint(log, keys, "integrand output switch (0 or 1)");
  log.con("");
  log.con(io::Free("Select Extended Source or Point Sources?"));
  log.con(io::Free("  Enter 0 for Extended Source (Subdividing Sub-Fault)"));
  log.con(
      io::Free("  Enter 1 for Point Sources (Not Subdividing Sub-Fault,and to use the Fixed "
               "Num. of Gauss Points (ngauss))"));
  k.nsgauss = askint(log, keys, "source option (0 or 1)");
  if (k.nsgauss == 0) {
    log.con("");
    log.con(io::Free("Select Type of Gauss Integration Points for the extended Source"));
    log.con(io::Free("  Enter 0 for Variable Number of Points"));
    log.con(io::Free("  Enter 1 for Fixed Number of Points (ngauss)"));
    k.ivgauss = askint(log, keys, "Gauss-point option (0 or 1)");
  }
  if (k.iout == 1) {
    log.con(io::Free("  The first Observation Point is used as the Source location."));
    log.con(io::fmt("('   Source Location (x,y,z: m)=',3F12.4)",
                    {m.obs.xob(1), m.obs.yob(1), m.obs.zob(1)}));
    log.con(io::Free("  Enter the location of Observation Point (x,y,z: m)"));
    log.flush();
    keys.read({k.xot, k.yot, k.zot}, "integrand point x, y, z");
    // The point stands for a source point of the fault, so it must lie in the medium.
    if (!(k.zot >= 0.0))
      throw InputError(keys.name(), keys.line_number(),
                       "a depth z of the integrand point at or below the free surface (z >= 0)");
  }
  return k;
}

// Everything one element needs from its sub-fault and its place in it.
struct Elem {
  int iob, idip, istr, kflt, nws, nls, ngausw, ngausl;
  double za, zb, da, db, sa, sb;
};

// What the spreading of the fields takes besides the result tables: the moment tensors of the
// current sub-fault, and the integrand dumps of integrand-output mode.
struct Work {
  Ens ens;
  std::unique_ptr<std::ofstream> d1, d2;
};

// The field of one Gauss point and the factors of its spread: rupture delay, rigidity share
// and Gauss weight.
struct GaussTerm {
  Uxyz u;
  double td = 0;
  cplx share;
  double wt = 0;
};

// What the Gauss points of one sub-fault and observation point leave for their spread, in
// the serial order: their text, their fields, the Gauss-point counts and evaluation counts.
struct SubFault {
  LogBuffer text;
  std::exception_ptr fail;  // what ended the sub-fault early (after its text), if anything
  std::vector<GaussTerm> terms;
  int ntw = 0, ntl = 0, ntp = 0;
  int nev1 = 0, nev2 = 0;
};

// Receiver and Gauss point coincide: the static field has no value there.
[[noreturn]] void samestop(Log& log, const Elem& e) {
  log.con(io::Free("FROM HKQVWs: The observation point coincides with a Gauss point !!!"));
  log.con(io::Free("iob,idip,istr") << e.iob << e.idip << e.istr);
  log.flush();
  throw RunStop{};
}

// The integrand-output stop after the first contribution.
[[noreturn]] void outstop(Log& log, Work& w, const ResultTables& res, int io, int iob) {
  log.con("");
  log.con(io::Free("Static Green Function:"));
  log.con(io::Free("GXS = ") << res.gxs(io, iob));
  log.con(io::Free("GYS = ") << res.gys(io, iob));
  log.con(io::Free("GZS = ") << res.gzs(io, iob));
  log.con("");
  log.con(io::Free("Integrand data are stored in sint1_d & sint2_d, which"));
  log.con(io::Free("correspond to integration range 1 (0 - ka on the real"));
  log.con(io::Free("k-axis) and range 2 (ka - kb & kc on the complex k-"));
  log.con(io::Free("axis), respectively."));
  log.con(
      io::Free("Plot them with any plotting tool: column 1 is the integration variable, "
               "then Re and Im of qx, vx, wx, qz, wz for orders 0, 1, 2."));
  w.d1->close();
  w.d2->close();
  log.flush();
  throw RunStop{};
}

// Adds the field u of one Gauss point to the static spectra of the element's observation point
// at every frequency and time window: moment tensor times kernels, the window's moment spectrum
// times the rigidity share, the rupture delay td and the window delay, the Gauss weight wt.
void spread(const Model& m, Log& log, const Keys& k, Work& w, const Elem& e, const Uxyz& u,
            double td, cplx share, double wt, ResultTables& res) {
  const cplx iu(0, 1);
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) {
    const cplx om1((io - 1) * m.freqf.dOM, m.freqf.omi);
    const cplx edt = std::exp(iu * om1 * td);
    for (int itw = 1; itw <= m.iflt.ntw; ++itw) {
      const cplx smo = res.smos(io, itw) * share;
      const cplx edt0 = std::exp(iu * om1 * (m.flt.dtw * (itw - 1)));
      cplx gx = 0, gy = 0, gz = 0;
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) {
          const double en = w.ens(a, b, itw);
          gx += en * u.ux(b, a);
          gy += en * u.uy(b, a);
          gz += en * u.uz(b, a);
        }
      const cplx fac = smo * edt * edt0 * wt;
      res.gxs(io, e.iob) += gx * fac;
      res.gys(io, e.iob) += gy * fac;
      res.gzs(io, e.iob) += gz * fac;
      if (k.iout == 1) outstop(log, w, res, io, e.iob);
    }
  }
}

// The Gauss points of one element: integrals and kernels, kept in out.terms for their spread
// (in integrand-output mode only the first). dumps are the integrand dumps, or null.
void elemgs(const Model& m, Workspace& ws, Log& log, const Keys& k, const Elem& e,
            std::ofstream* const dumps[2], SubFault& out) {
  const Flt& f = m.flt;
  const cplx om(0, m.freqf.omi);
  const double cs = std::cos(f.strike), ss = std::sin(f.strike), cd = std::cos(f.dip);
  for (int id = 1; id <= e.ngausw; ++id) {
    const double xi = gaux(id, e.ngausw);
    const double zd = k.iout == 1 ? k.zot : gmap(xi, e.za, e.zb);
    layer_of(m.strc, zd, ws.soly.lsc, ws.soly.zsl);
    const double zz = zd - m.hypo.zhyp;
    const int lsc = ws.soly.lsc;
    const cplx vpc = funcvpc(m, om, lsc), vsc = funcvsc(m, om, lsc);
    ws.fcqvw.cmu = m.strc.ro(lsc) * vsc * vsc;
    ws.fcqvw.clam = m.strc.ro(lsc) * vpc * vpc - 2.0 * ws.fcqvw.cmu;
    const double dd = gmap(xi, e.da, e.db);
    const double dz = vsep(m, ws);
    for (int ig = 1; ig <= e.ngausl; ++ig) {
      const double sg = gmap(gaux(ig, e.ngausl), e.sa, e.sb);
      double xf = 0, yf = 0;
      gposs(f, cs, ss, cd, sg, dd, xf, yf);
      if (k.iout == 1) {
        xf = k.xot;
        yf = k.yot;
      }
      GaussTerm& t = out.terms.emplace_back();
      t.td = std::sqrt((xf - m.hypo.xhyp) * (xf - m.hypo.xhyp) +
                       (yf - m.hypo.yhyp) * (yf - m.hypo.yhyp) + zz * zz) /
                 f.Vr +
             m.rantime.trand(e.kflt);
      double rx = xf - m.obs.xob(e.iob), ry = yf - m.obs.yob(e.iob);
      double r = std::sqrt(rx * rx + ry * ry);
      // On the vertical through the point (to within wkr0 times the vertical distance, below
      // which the real-axis range would start beyond the whole integrand) the kernels take
      // their limit at r = 0.
      if (r <= m.wvnums.wkr0 * dz) {
        if (dz == 0) samestop(log, e);
        rx = ry = r = 0;
      }
      ws.fcqvw.rhz = r;
      Qvw qg, qs;
      ws.counters.nsp1 = m.wvnums.nint1;
      ws.counters.nsp2 = m.wvnums.nint2;
      qvwrzs1(m, ws, log, om, qg, dumps[0]);
      qvwrzs2(m, ws, log, om, qs, dumps[1]);
      qg.addmul(qs, 1.0);
      asmuxyz(qg, rx, ry, t.u);
      t.share = ws.fcqvw.cmu / static_cast<double>(e.nws * e.nls);
      t.wt = gwt(id, e.ngausw, ig, e.ngausl);
      if (k.iout == 1) return;  // the first contribution ends the run
    }
  }
}

// The elements of sub-fault e.kflt (e.nws along dip, e.nls along strike): their edges, Gauss
// counts and check-file lines, then their Gauss points; adds the counts to out.
void elements(const Model& m, Workspace& ws, Log& log, const Keys& k, Elem& e,
              std::ofstream* const dumps[2], SubFault& out) {
  const Flt& f = m.flt;
  const int iob = e.iob, idip = e.idip, istr = e.istr;
  const double dws = f.dwid / e.nws, dls = f.slen / e.nls;
  for (int iws = 1; iws <= e.nws; ++iws) {
    e.da = (idip - 1) * f.dwid + (iws - 1) * dws;
    e.db = e.da + dws;
    edgzs(f, e.da, e.db, e.za, e.zb);
    const double zcn = (e.za + e.zb) / 2, dcn = (e.da + e.db) / 2;
    for (int ils = 1; ils <= e.nls; ++ils) {
      e.sa = (istr - 1) * f.slen + (ils - 1) * dls;
      e.sb = e.sa + dls;
      const double scn = (e.sa + e.sb) / 2;
      double xcn = 0, ycn = 0, zdum = 0;
      fltpos(f, scn, dcn, xcn, ycn, zdum);
      const double ddx = xcn - m.obs.xob(iob), ddy = ycn - m.obs.yob(iob),
                   ddz = zcn - m.obs.zob(iob);
      const double rcn = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
      const double ratiow = rcn / dws, ratiol = rcn / dls;
      if (k.nsgauss == 0 && k.ivgauss == 0) {
        e.ngausw = ngsvar(log, ratiow, "W");
        e.ngausl = ngsvar(log, ratiol, "L");
      } else {
        e.ngausw = e.ngausl = m.iflt.ngauss;
      }
      elmlns(log, idip, istr, iws, ils, e.za, e.zb, ratiow, e.ngausw, ratiol, e.ngausl);
      out.ntw += e.ngausw;
      out.ntl += e.ngausl;
      out.ntp += e.ngausw * e.ngausl;
      elemgs(m, ws, log, k, e, dumps, out);
      if (k.iout == 1) return;
    }
  }
}

// The sub-fault kflt = (idip-1)*NSTR + istr seen from observation point iob, with rrm the
// closest distances of that point: its element counts and lines, its Gauss points into out.
void subfault(const Model& m, Workspace& ws, const Keys& k, const std::vector<double>& rrm, int iob,
              int idip, int istr, std::ofstream* const dumps[2], SubFault& out) {
  Log& log = out.text.log();
  layer_of(m.strc, m.obs.zob(iob), ws.soly.lrc, ws.soly.zrl);
  ws.counters.nev1 = ws.counters.nev2 = 0;
  Elem e{};
  e.iob = iob;
  e.idip = idip;
  e.istr = istr;
  e.kflt = (idip - 1) * m.iflt.NSTR + istr;
  ws.kflt = e.kflt;
  if (k.nsgauss == 0) {
    nelems(m, log, rrm[static_cast<std::size_t>(e.kflt - 1)], iob, idip, istr, e.nws, e.nls);
  } else {
    e.nws = e.nls = 1;
  }
  log.con(io::Free("iOB,idip,istr") << iob << idip << istr);
  elements(m, ws, log, k, e, dumps, out);
  out.nev1 = ws.counters.nev1;
  out.nev2 = ws.counters.nev2;
}

// The observation points in order, their sub-faults on `threads` threads: each sub-fault's
// Gauss points are computed into their own record, then their text is written and their
// fields are spread over the spectra in the serial order, so the sums and the text are the
// same on any number of threads.
void obspnts(const Model& m, Workspace& ws, Log& log, const Keys& k, Work& w, ResultTables& res,
             int threads) {
  const int nob = m.obs.NOB, nf = m.iflt.NF;
  // The closest distances of every point and their text, first.
  std::vector<std::vector<double>> rrm(static_cast<std::size_t>(nob));
  std::vector<LogBuffer> head(static_cast<std::size_t>(nob));
  auto closest = [&](std::size_t i, int) {
    const int iob = static_cast<int>(i) + 1;
    std::vector<double>& r = rrm[i];
    r.assign(static_cast<std::size_t>(nf), 0.0);
    if (k.iout == 1)
      r[0] = 9999999.0;
    else
      rrmsrch(m, head[i].log(), iob, k.nsgauss, k.nsgauss == 1, r.data());
  };
  const std::size_t nsub = static_cast<std::size_t>(nob) * static_cast<std::size_t>(nf);
  const int nth = static_cast<int>(
      std::clamp<std::size_t>(nsub, 1, static_cast<std::size_t>(std::max(threads, 1))));
  ordered_pool(
      static_cast<std::size_t>(nob), nth, static_cast<std::size_t>(nob), [](int) {}, closest,
      [](std::size_t) {});

  std::ofstream* const dumps[2] = {w.d1.get(), w.d2.get()};
  std::vector<std::unique_ptr<Workspace>> own(static_cast<std::size_t>(nth));
  // In integrand-output mode the first contribution ends the run: nothing is computed ahead.
  const std::size_t ahead = k.iout == 1 ? 1 : 4 * static_cast<std::size_t>(nth);
  std::vector<std::unique_ptr<SubFault>> slot(ahead);
  auto begin = [&](int t) { own[static_cast<std::size_t>(t)] = std::make_unique<Workspace>(); };
  auto work = [&](std::size_t i, int t) {
    const int iob = static_cast<int>(i / static_cast<std::size_t>(nf)) + 1;
    const int kflt = static_cast<int>(i % static_cast<std::size_t>(nf)) + 1;
    auto out = std::make_unique<SubFault>();
    try {
      subfault(m, *own[static_cast<std::size_t>(t)], k, rrm[static_cast<std::size_t>(iob - 1)], iob,
               (kflt - 1) / m.iflt.NSTR + 1, (kflt - 1) % m.iflt.NSTR + 1, dumps, *out);
    } catch (...) {
      out->fail = std::current_exception();
    }
    slot[i % ahead] = std::move(out);
  };
  int ntw = 0, ntl = 0, ntp = 0;
  auto take = [&](std::size_t i) {
    const int iob = static_cast<int>(i / static_cast<std::size_t>(nf)) + 1;
    const int kflt = static_cast<int>(i % static_cast<std::size_t>(nf)) + 1;
    const int idip = (kflt - 1) / m.iflt.NSTR + 1, istr = (kflt - 1) % m.iflt.NSTR + 1;
    if (kflt == 1) {
      head[static_cast<std::size_t>(iob - 1)].replay(log);
      ntw = ntl = ntp = 0;
      ws.counters.nev1 = ws.counters.nev2 = 0;
    }
    if (istr == 1) rowedgs(m, log, idip);
    const std::unique_ptr<SubFault> out = std::move(slot[i % ahead]);
    out->text.replay(log);
    if (out->fail) std::rethrow_exception(out->fail);
    ntw += out->ntw;
    ntl += out->ntl;
    ntp += out->ntp;
    ws.counters.nev1 += out->nev1;
    ws.counters.nev2 += out->nev2;
    mos(m, kflt, w.ens, res.smos);
    Elem e{};
    e.iob = iob;
    for (const GaussTerm& g : out->terms) spread(m, log, k, w, e, g.u, g.td, g.share, g.wt, res);
    if (kflt < nf) return;
    gsttls(log, ntw, ntl, ntp);
    log.con(io::Free("Numbers of Wavenumber Integration Points for Range 1 & 2 =")
            << ws.counters.nev1 << ws.counters.nev2);
    log.con(io::fmt("(' Static Displacements for X, Y & Z (m) =',3E12.4)",
                    {res.gxs(1, iob).real(), res.gys(1, iob).real(), res.gzs(1, iob).real()}));
  };
  ordered_pool(nsub, nth, ahead, begin, work, take);
}

}  // namespace

void hkqvws(const Model& m, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& res,
            int threads) {
  // Capacity checks, dialogue, then the observation points in order, their sub-faults on the
  // threads.
  log.con("");
  if (m.strc.NL > kMaxLayers)
    io::capstop(log, " FROM HKQVWs:NL>NC !!!!!!!!!!", " NL,NC=", m.strc.NL, kMaxLayers);
  if (m.obs.NOB > kMaxPoints)
    io::capstop(log, " FROM HKQVWs:NOB>NC !!!!!!!!!!", " NOB,NC=", m.obs.NOB, kMaxPoints);
  if (m.iflt.NF > kMaxSubFaults)
    io::capstop(log, " FROM HKQVWs:NF>NC !!!!!!!!!!", " NF,NC=", m.iflt.NF, kMaxSubFaults);
  const Keys k = dialog(m, log, keys);
  ws.otst.iout = k.iout;
  auto w = std::make_unique<Work>();
  if (k.iout == 1) {
    w->d1 = std::make_unique<std::ofstream>("sint1_d");
    w->d2 = std::make_unique<std::ofstream>("sint2_d");
  }
  // The integrand dumps are written in the serial order: one thread.
  obspnts(m, ws, log, k, *w, res, k.iout == 1 ? 1 : threads);
}

}  // namespace rudav
