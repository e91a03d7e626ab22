// Static-term driver: loops over observation points, dip rows, strike columns, elements and
// Gauss points; the medium response of a Gauss point is computed once and reused for every
// frequency and time window.
#include "statics/hkqvws.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "core/ordered_pool.hpp"
#include "core/progress.hpp"
#include "io/capacity_stop.hpp"
#include "io/checked_file.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "medium/layer_lookup.hpp"
#include "medium/velocities.hpp"
#include "parallel/pack.hpp"
#include "parallel/ranks.hpp"
#include "source/spectra.hpp"
#include "source/unit_slip.hpp"
#include "statics/assembly.hpp"
#include "statics/gauss.hpp"
#include "statics/static_integration.hpp"

namespace rudav {
namespace {

// The settings of the static terms, as answered.
using Keys = StaticChoices;

// Everything one element needs from its sub-fault and its place in it.
struct Elem {
  int iob, idip, istr, kflt, nws, nls, ngausw, ngausl;
  double za, zb, da, db, sa, sb;
};

// What the spreading of the fields takes besides the result tables: the moment tensors of the
// current sub-fault, the static displacement of the current point, the integrand dumps of
// integrand-output mode, and the fields per unit slip a response store keeps.
struct Work {
  Ens ens;
  UnitTensors unit;                         // the tensors of unit slip, when a store wants them
  std::vector<UnitStatic>* keep = nullptr;  // the Gauss points' fields per unit slip, or null
  std::array<cplx, 3> ust{};  // static displacement of the current point: no delays, no spectrum
  std::unique_ptr<std::ofstream> d1, d2;
};

// The field of one Gauss point (static and, for the first sample of the totals, dynamic forms)
// and the factors of its spread: rupture delay, rigidity share and Gauss weight.
struct GaussTerm {
  Uxyz u;
  Uxyz u0;  // the field at (0, omi) with the dynamic layer matrices (see kZeroDynamic)
  bool with_u0 = false;
  double td = 0;
  cplx share;
  double wt = 0;
  double xf = 0, yf = 0, zd = 0;  // the point's position, m
};

// What the Gauss points of one sub-fault and observation point leave for their spread, in
// the serial order: their text, their fields, the Gauss-point counts and evaluation counts.
struct SubFault {
  LogBuffer text;
  LogBuffer quiet;          // the text of the integrations with the dynamic forms: not written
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
  throw RunStop{"FROM HKQVWs: The observation point coincides with a Gauss point !!! IOB=" +
                std::to_string(e.iob)};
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
  io::close_checked(*w.d1, "sint1_d", "integrand dump", log.out("sint1_d"));
  io::close_checked(*w.d2, "sint2_d", "integrand dump", log.out("sint2_d"));
  log.flush();
  throw RunStop{"", true};
}

// The term of the field u of one Gauss point in window itw at the frequency om1 (edt its
// rupture delay factor, smo the window's moment spectrum there): moment tensor times kernels,
// times the moment spectrum, the rigidity share, the rupture and window delays and the Gauss
// weight wt.
std::array<cplx, 3> window_term(const Model& m, const Work& w, const Uxyz& u, cplx om1, cplx edt,
                                int itw, cplx smo, cplx share, double wt) {
  const cplx iu(0, 1);
  const cplx edt0 = std::exp(iu * om1 * (m.flt.dtw * (itw - 1)));
  cplx g[3];
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      const double en = w.ens(a, b, itw);
      g[0] += en * u.ux(b, a);
      g[1] += en * u.uy(b, a);
      g[2] += en * u.uz(b, a);
    }
  const cplx fac = smo * share * edt * edt0 * wt;
  return {g[0] * fac, g[1] * fac, g[2] * fac};
}

// Adds the field u0 of one Gauss point, formed with the dynamic layer matrices at (0, omi), to
// the first sample of the totals of the element's observation point, with the factors of the
// static spectra's first sample (spread).
void spread0(const Model& m, const Work& w, const Elem& e, const Uxyz& u0, double td, cplx share,
             double wt, ResultTables& res) {
  const cplx iu(0, 1), om1(0.0, m.freqf.omi);
  const cplx edt = std::exp(iu * om1 * td);
  for (int itw = 1; itw <= m.iflt.ntw; ++itw) {
    const std::array<cplx, 3> g = window_term(m, w, u0, om1, edt, itw, res.smos(1, itw), share, wt);
    for (int c = 0; c < 3; ++c) res.gt0(c + 1, e.iob) += g[static_cast<std::size_t>(c)];
  }
}

// Appends the fields per unit slip of Gauss term g of sub-fault kflt, seen from point iob, to
// w.keep.
void keep_term(Work& w, int iob, int kflt, const GaussTerm& g) {
  UnitStatic& s = w.keep->emplace_back();
  s.iob = iob;
  s.kflt = kflt;
  s.xf = g.xf;
  s.yf = g.yf;
  s.zd = g.zd;
  unit_fields(w.unit, g.u, g.share * g.wt, s.g.data());
  if (g.with_u0) unit_fields(w.unit, g.u0, g.share * g.wt, s.g0.data());
}

// Adds the field u of one Gauss point to the static spectra of the element's observation point
// at every frequency and time window (window_term), and the moment tensor times kernels,
// moment, share and wt alone to the static displacement w.ust.
void spread(const Model& m, Log& log, const Keys& k, Work& w, const Elem& e, const Uxyz& u,
            double td, cplx share, double wt, ResultTables& res) {
  const cplx iu(0, 1);
  for (int itw = 1; itw <= m.iflt.ntw; ++itw) {
    const double mom = m.flt.FD(e.kflt, itw) * m.flt.slen * m.flt.dwid;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        const cplx f = w.ens(a, b, itw) * mom * share * wt;
        w.ust[0] += u.ux(b, a) * f;
        w.ust[1] += u.uy(b, a) * f;
        w.ust[2] += u.uz(b, a) * f;
      }
  }
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) {
    const cplx om1((io - 1) * m.freqf.dOM, m.freqf.omi);
    const cplx edt = std::exp(iu * om1 * td);
    for (int itw = 1; itw <= m.iflt.ntw; ++itw) {
      const std::array<cplx, 3> g =
          window_term(m, w, u, om1, edt, itw, res.smos(io, itw), share, wt);
      res.gxs(io, e.iob) += g[0];
      res.gys(io, e.iob) += g[1];
      res.gzs(io, e.iob) += g[2];
      if (k.iout == 1) outstop(log, w, res, io, e.iob);
    }
  }
}

// The field u of the current Gauss point at the frequency om and the offset (rx, ry) of the
// receiver: the integrals of both ranges (each from its starting panel counts; samples to the
// integrand dumps when given) and the kernels assembled from them.
void point_field(const Model& m, Workspace& ws, Log& log, cplx om, double rx, double ry,
                 std::ostream* dump1, std::ostream* dump2, Uxyz& u) {
  Qvw qg, qs;
  ws.counters.nsp1 = m.wvnums.nint1;
  ws.counters.nsp2 = m.wvnums.nint2;
  qvwrzs1(m, ws, log, om, qg, dump1);
  qvwrzs2(m, ws, log, om, qs, dump2);
  qg.addmul(qs, 1.0);
  asmuxyz(qg, rx, ry, u);
}

// The field of the current Gauss point at (0, omi) with the dynamic layer matrices, into t.u0:
// the same integrations at the frequency (kZeroDynamic, omi), their counts left out and their
// text into quiet (the console reports those of the static forms).
void dynamic_zero(const Model& m, Workspace& ws, Log& quiet, double rx, double ry, GaussTerm& t) {
  const auto counted = ws.counters;
  point_field(m, ws, quiet, cplx(kZeroDynamic, m.freqf.omi), rx, ry, nullptr, nullptr, t.u0);
  t.with_u0 = true;
  ws.counters = counted;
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
      t.xf = xf;
      t.yf = yf;
      t.zd = zd;
      t.td = std::sqrt((xf - m.hypo.xhyp) * (xf - m.hypo.xhyp) +
                       (yf - m.hypo.yhyp) * (yf - m.hypo.yhyp) + zz * zz) /
                 f.Vr +
             m.rantime.trand(e.kflt);
      const double rx = xf - m.obs.xob(e.iob), ry = yf - m.obs.yob(e.iob);
      const double r = std::sqrt(rx * rx + ry * ry);
      // However close the receiver comes to the vertical through the point, the integrals and
      // the kernels are formed at its true distance (they reach their limits continuously);
      // only a receiver at the point itself has no finite field.
      if (r == 0 && dz == 0) samestop(log, e);
      ws.fcqvw.rhz = r;
      point_field(m, ws, log, om, rx, ry, dumps[0], dumps[1], t.u);
      if (k.iout != 1 && !m.legacy_spectra) dynamic_zero(m, ws, out.quiet.log(), rx, ry, t);
      // The moment's rigidity: the real one of the source layer, as in the dynamic terms (the
      // replaced program took the complex one of the frequency (0, omi)).
      const cplx rig = m.legacy_spectra ? ws.fcqvw.cmu : cplx(rigidity(m, lsc), 0.0);
      t.share = rig / static_cast<double>(e.nws * e.nls);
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

// The observation points `points` in their order, their sub-faults on `threads` threads: each
// sub-fault's Gauss points are computed into their own record, then their text is written and
// their fields are spread over the spectra in the serial order, so the sums and the text are
// the same on any number of threads. Each finished point pushes its text out and counts one
// step of progress (when given).
void obspnts(const Model& m, Workspace& ws, Log& log, const Keys& k, Work& w, ResultTables& res,
             int threads, const std::vector<int>& points, Progress* progress) {
  const int nf = m.iflt.NF;
  const std::size_t np = points.size();
  // The closest distances of every point and their text, first.
  // A point whose search stops the run keeps the stop until its text is written in its turn.
  std::vector<std::vector<double>> rrm(np);
  std::vector<LogBuffer> head(np);
  std::vector<std::exception_ptr> head_fail(np);
  auto closest = [&](std::size_t i, int) {
    std::vector<double>& r = rrm[i];
    r.assign(static_cast<std::size_t>(nf), 0.0);
    try {
      if (k.iout == 1)
        r[0] = 9999999.0;
      else
        rrmsrch(m, head[i].log(), points[i], k.nsgauss, k.nsgauss == 1, r.data());
    } catch (...) {
      head_fail[i] = std::current_exception();
    }
  };
  const std::size_t nsub = np * static_cast<std::size_t>(nf);
  const int nth = static_cast<int>(
      std::clamp<std::size_t>(nsub, 1, static_cast<std::size_t>(std::max(threads, 1))));
  ordered_pool(
      np, nth, np, [](int) {}, closest, [np](std::size_t) { return np; });

  std::ofstream* const dumps[2] = {w.d1.get(), w.d2.get()};
  std::vector<std::unique_ptr<Workspace>> own(static_cast<std::size_t>(nth));
  // In integrand-output mode the first contribution ends the run: nothing is computed ahead.
  const std::size_t ahead = k.iout == 1 ? 1 : 4 * static_cast<std::size_t>(nth);
  std::vector<std::unique_ptr<SubFault>> slot(ahead);
  auto begin = [&](int t) {
    auto& ws1 = own[static_cast<std::size_t>(t)];
    ws1 = std::make_unique<Workspace>();
    // The layer constants of the two frequencies the integrations evaluate, formed once.
    setcvel(m, cplx(0.0, m.freqf.omi), ws1->cvel0);
    setcvel(m, cplx(kZeroDynamic, m.freqf.omi), ws1->cvel);
  };
  auto work = [&](std::size_t i, int t) {
    const std::size_t ip = i / static_cast<std::size_t>(nf);
    const int kflt = static_cast<int>(i % static_cast<std::size_t>(nf)) + 1;
    auto out = std::make_unique<SubFault>();
    if (head_fail[ip]) {
      out->fail = head_fail[ip];
      slot[i % ahead] = std::move(out);
      return;
    }
    try {
      subfault(m, *own[static_cast<std::size_t>(t)], k, rrm[ip], points[ip],
               (kflt - 1) / m.iflt.NSTR + 1, (kflt - 1) % m.iflt.NSTR + 1, dumps, *out);
    } catch (...) {
      out->fail = std::current_exception();
    }
    slot[i % ahead] = std::move(out);
  };
  int ntw = 0, ntl = 0, ntp = 0;
  auto take = [&](std::size_t i) {
    const std::size_t ip = i / static_cast<std::size_t>(nf);
    const int iob = points[ip];
    const int kflt = static_cast<int>(i % static_cast<std::size_t>(nf)) + 1;
    const int idip = (kflt - 1) / m.iflt.NSTR + 1, istr = (kflt - 1) % m.iflt.NSTR + 1;
    if (kflt == 1) {
      head[ip].replay(log);
      ntw = ntl = ntp = 0;
      ws.counters.nev1 = ws.counters.nev2 = 0;
      w.ust = {};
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
    e.kflt = kflt;
    for (const GaussTerm& g : out->terms) {
      spread(m, log, k, w, e, g.u, g.td, g.share, g.wt, res);
      if (g.with_u0) spread0(m, w, e, g.u0, g.td, g.share, g.wt, res);
      if (w.keep != nullptr) keep_term(w, iob, kflt, g);
    }
    if (kflt < nf) return nsub;
    gsttls(log, ntw, ntl, ntp);
    log.con(io::Free("Numbers of Wavenumber Integration Points for Range 1 & 2 =")
            << ws.counters.nev1 << ws.counters.nev2);
    // The static displacement of the point; the replaced program showed the zero-frequency
    // sample.
    const std::array<cplx, 3> us =
        m.legacy_spectra ? std::array<cplx, 3>{res.gxs(1, iob), res.gys(1, iob), res.gzs(1, iob)}
                         : w.ust;
    for (int c = 0; c < 3; ++c) res.ust(c + 1, iob) = us[static_cast<std::size_t>(c)].real();
    log.con(io::fmt("(' Static Displacements for X, Y & Z (m) =',3E12.4)",
                    {us[0].real(), us[1].real(), us[2].real()}));
    log.flush();
    if (progress != nullptr) progress->step();
    return nsub;
  };
  ordered_pool(nsub, nth, ahead, begin, work, take);
}

// ---- The observation points over the ranks of an MPI run (parallel/ranks.hpp) ----

// Point iob's text and outcome as an item for rank 0; a rank other than 0 adds its static
// spectra at every frequency, its first sample of the totals and its static displacement.
ranks::Item point_item(const Model& m, const ResultTables& res, int iob, LogBuffer& text,
                       std::exception_ptr fail) {
  ranks::Item it = ranks::item_of(text, fail);
  if (ranks::rank() == 0 || it.failed()) return it;
  ranks::Pack p;
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) {
    p.put(res.gxs(io, iob));
    p.put(res.gys(io, iob));
    p.put(res.gzs(io, iob));
  }
  for (int c = 1; c <= 3; ++c) p.put(res.gt0(c, iob));
  for (int c = 1; c <= 3; ++c) p.put(res.ust(c, iob));
  it.data = std::move(p.bytes());
  return it;
}

// Writes point iob's text (and pushes the console out), counts its step of progress (when
// given) and stores the static spectra, first sample and static displacement another rank
// computed for it.
void take_point(const Model& m, Log& log, ResultTables& res, int iob, const ranks::Item& it,
                Progress* progress) {
  ranks::write_text(log, it);
  if (progress != nullptr) progress->step();
  if (it.data.empty()) return;
  ranks::Unpack u(it.data);
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) {
    u.get(res.gxs(io, iob));
    u.get(res.gys(io, iob));
    u.get(res.gzs(io, iob));
  }
  for (int c = 1; c <= 3; ++c) u.get(res.gt0(c, iob));
  for (int c = 1; c <= 3; ++c) u.get(res.ust(c, iob));
}

// The observation points dealt over the ranks, round robin, each point's sub-faults on the
// rank's `threads` threads. Rank 0 writes the text of every point in order and holds every
// static spectrum; the first point that fails, in that order, ends the loop after its text
// with its exception, and no later text is written.
void ranked_points(const Model& m, Workspace& ws, Log& log, const Keys& k, Work& w,
                   ResultTables& res, int threads, Progress* progress) {
  ranks::Dealer dealer(static_cast<std::size_t>(m.obs.NOB),
                       [&](std::size_t g, const ranks::Item& it) {
                         take_point(m, log, res, static_cast<int>(g) + 1, it, progress);
                       });
  const std::vector<std::size_t> mine = dealer.mine();
  for (std::size_t j = 0; j < mine.size(); ++j) {
    const int iob = static_cast<int>(mine[j]) + 1;
    LogBuffer text;
    std::exception_ptr fail;
    try {
      obspnts(m, ws, text.log(), k, w, res, threads, {iob}, nullptr);
    } catch (...) {
      fail = std::current_exception();
    }
    if (dealer.hand_in(j, point_item(m, res, iob, text, fail)) <= j + 1) break;
  }
  ranks::Tally no_tally{};
  const std::optional<ranks::Item> failed = dealer.close(no_tally);
  if (failed) {
    log.flush();
    ranks::rethrow(*failed);
  }
}

// On rank 0: hands the other ranks the model, the answers of the dialogue and the threads.
void share_points(const Model& m, const Keys& k, int threads) {
  ranks::Pack p;
  ranks::pack_model(m, p);
  p.put(k);
  p.put(threads);
  // Everything is packed before the job is announced: the other ranks then receive it whole.
  ranks::announce(ranks::Job::static_terms);
  ranks::broadcast(p.bytes());
}

}  // namespace

void hkqvws_share(Workspace& ws) {
  // The model, the answers and the threads from rank 0, then this rank's points.
  auto m = std::make_unique<Model>();
  std::vector<std::byte> bytes;
  ranks::broadcast(bytes);
  ranks::Unpack u(bytes);
  ranks::unpack_model(u, *m);
  Keys k;
  int threads = 1;
  u.get(k);
  u.get(threads);
  auto w = std::make_unique<Work>();
  ResultTables res(m->freqf.NOM + 1, m->obs.NOB, m->iflt.ntw);
  std::ostringstream none;  // this rank writes no text: rank 0 writes that of every point
  Log log(none, none);
  ranked_points(*m, ws, log, k, *w, res, threads, nullptr);
}

void hkqvws(const Model& m, Workspace& ws, Log& log, const StaticChoices& k, ResultTables& res,
            int threads, Progress* progress, std::vector<UnitStatic>* keep) {
  // Capacity checks, then the observation points in order, their sub-faults on the threads
  // (and the points over the ranks of an MPI run).
  if (m.strc.NL > kMaxLayers)
    io::capstop(log, " FROM HKQVWs:NL>NC !!!!!!!!!!", " NL,NC=", m.strc.NL, kMaxLayers);
  if (m.obs.NOB > kMaxPoints)
    io::capstop(log, " FROM HKQVWs:NOB>NC !!!!!!!!!!", " NOB,NC=", m.obs.NOB, kMaxPoints);
  if (m.iflt.NF > kMaxSubFaults)
    io::capstop(log, " FROM HKQVWs:NF>NC !!!!!!!!!!", " NF,NC=", m.iflt.NF, kMaxSubFaults);
  auto w = std::make_unique<Work>();
  w->keep = keep;
  if (keep != nullptr) unit_tensors(m.flt, w->unit);
  if (k.iout == 1) {
    w->d1 = std::make_unique<std::ofstream>(
        io::open_checked("sint1_d", "integrand dump", log.out("sint1_d")));
    w->d2 = std::make_unique<std::ofstream>(
        io::open_checked("sint2_d", "integrand dump", log.out("sint2_d")));
  }
  if (ranks::count() > 1 && k.iout != 1) {
    share_points(m, k, threads);
    ranked_points(m, ws, log, k, *w, res, threads, progress);
    return;
  }
  std::vector<int> points(static_cast<std::size_t>(m.obs.NOB));
  for (int iob = 1; iob <= m.obs.NOB; ++iob) points[static_cast<std::size_t>(iob - 1)] = iob;
  // The integrand dumps are written in the serial order: one thread.
  obspnts(m, ws, log, k, *w, res, k.iout == 1 ? 1 : threads, points, progress);
}

}  // namespace rudav
