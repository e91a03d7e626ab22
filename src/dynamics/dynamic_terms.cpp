// The dynamic-term driver hkqvwd.
#include "dynamics/dynamic_terms.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "core/ordered_pool.hpp"
#include "dynamics/integration.hpp"
#include "dynamics/wavenumbers.hpp"
#include "io/capacity_stop.hpp"
#include "io/checked_file.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "medium/amplitude_tables.hpp"
#include "medium/layer_lookup.hpp"
#include "medium/static_limit.hpp"
#include "medium/velocities.hpp"
#include "parallel/pack.hpp"
#include "parallel/ranks.hpp"
#include "source/spectra.hpp"
#include "source/unit_slip.hpp"
#include "statics/assembly.hpp"
#include "statics/gauss.hpp"

namespace rudav {

namespace {

// The integrand dump "dint_d" in the output folder dir ("" the working folder).
std::filesystem::path dump_path(const std::filesystem::path& dir) {
  return dir.empty() ? std::filesystem::path("dint_d") : dir / "dint_d";
}

// The layer, observation-point and sub-fault capacities.
void capacity_checks(const Model& m, Log& log) {
  if (m.strc.NL > kMaxLayers)
    io::capstop(log, " FROM HKQVW:NL>NC !!!!!!!!!!", " NL,NC=", m.strc.NL, kMaxLayers);
  if (m.obs.NOB > kMaxPoints)
    io::capstop(log, " FROM HKQVW:NOB>NC !!!!!!!!!!", " NOB,NC=", m.obs.NOB, kMaxPoints);
  if (m.iflt.NF > kMaxSubFaults)
    io::capstop(log, " FROM HKQVW:NF>NC !!!!!!!!!!", " NF,NC=", m.iflt.NF, kMaxSubFaults);
}

// Writes one free-form text line to the console.
void con(Log& log, const char* text) {
  log.con(io::Free(text).str());
}

// The zero-frequency sample of the totals.
void zero_frequency(const Model& m, Log& log, ResultTables& rt) {
  log.con("");
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    // The damped transform at (0, omi) the static-term driver formed with the dynamic layer
    // matrices (the replaced program copied the static sample).
    rt.gx(1, iob) = m.legacy_spectra ? rt.gxs(1, iob) : rt.gt0(1, iob);
    rt.gy(1, iob) = m.legacy_spectra ? rt.gys(1, iob) : rt.gt0(2, iob);
    rt.gz(1, iob) = m.legacy_spectra ? rt.gzs(1, iob) : rt.gt0(3, iob);
    log.con((io::Free("static, dynamic & total (io,iob)") << 1 << iob).str());
    log.con((io::Free("GGX") << rt.gx(1, iob)).str());
  }
}

// Whether sub-fault kflt slips in some time window.
bool slips(const Model& m, int kflt) {
  for (int itw = 1; itw <= m.iflt.ntw; ++itw)
    if (m.flt.FD(kflt, itw) != 0.0) return true;
  return false;
}

// The state of one frequency and observation point shared by the loops below.
struct Point {
  int io = 0, iob = 0;
  cplx om;
  cplx gx, gy, gz;              // the dynamic sums of the point
  bool slip = true;             // whether the current sub-fault slips in some window
  UnitDynamic* keep = nullptr;  // the responses to unit slip, when a store wants them
  int gp = 0;                   // the current Gauss point's index in keep
};

// Signals the end of an integrand-output run after the first contribution.
struct DumpDone {
  cplx gx0, gy0, gz0;
};

// The integrals of one Gauss point, assembled and summed over the time windows into p.
void gauss_point(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a,
                 std::ostream* dint, Point& p, double xf, double yf, double td, double sms,
                 double wgt) {
  const cplx iu(0.0, 1.0);
  const double rx = xf - m.obs.xob(p.iob), ry = yf - m.obs.yob(p.iob);
  ws.fcqvw.rhz = std::sqrt(rx * rx + ry * ry);
  const cplx edt = std::exp(iu * p.om * td);
  // The fifteen integrals: the Simpson part plus the oscillatory-tail part, or those of an
  // earlier point at the same distance with the same kernels (not when the integrands are
  // dumped, which wants every evaluation).
  Qvw gs;
  if (dint != nullptr || !kcrecall(ws, ws.fcqvw.rhz, gs)) {
    qvwrz(m, ws, log, p.om, gs, dint);
    if (dint == nullptr) kckeep(ws, ws.fcqvw.rhz, gs);
  }
  Uxyz u;
  asmuxyz(gs, rx, ry, u);
  if (p.keep != nullptr) {
    const std::size_t at = (static_cast<std::size_t>(p.iob - 1) * p.keep->ngp + p.gp) * 6;
    unit_fields(p.keep->t, u, sms * m.flt.slen * m.flt.dwid * wgt, &p.keep->g[at]);
  }
  if (!p.slip) return;
  for (int itw = 1; itw <= m.iflt.ntw; ++itw) {
    Ten3 en;
    cplx smo;
    mo(m, ws.kflt, itw, p.io, p.om, sms, en, smo);
    const cplx edt0 = std::exp(iu * p.om * m.flt.dtw * static_cast<double>(itw - 1));
    cplx gx, gy, gz;
    for (int ia = 1; ia <= 3; ++ia)
      for (int ib = 1; ib <= 3; ++ib) {
        gx += en(ia, ib) * u.ux(ib, ia);
        gy += en(ia, ib) * u.uy(ib, ia);
        gz += en(ia, ib) * u.uz(ib, ia);
      }
    const cplx f = smo * edt * edt0 * wgt;
    p.gx += gx * f;
    p.gy += gy * f;
    p.gz += gz * f;
    if (a.iout == 1) throw DumpDone{gx * f, gy * f, gz * f};
  }
}

// Makes Gauss point (id, ig) of sub-fault kflt the current one of p.keep, noting its position.
void keep_point(const Model& m, Point& p, int kflt, int id, int ig,
                const std::array<double, 3>& at) {
  const int n = m.iflt.ngauss;
  p.gp = ((kflt - 1) * n + id - 1) * n + ig - 1;
  if (p.iob == 1) p.keep->at[static_cast<std::size_t>(p.gp)] = at;
}

// Readies keep for the unit-slip responses of one frequency at every Gauss point and point.
void ready_keep(const Model& m, UnitDynamic& keep) {
  unit_tensors(m.flt, keep.t);
  keep.ngp = m.iflt.NF * m.iflt.ngauss * m.iflt.ngauss;
  keep.at.assign(static_cast<std::size_t>(keep.ngp), {});
  keep.g.assign(static_cast<std::size_t>(m.obs.NOB) * keep.ngp * 6, cplx());
}

// Places the source point at depth zd: its layer in ws.soly and the complex moduli of that
// layer at om in ws.fcqvw; returns the layer's real shear modulus, which scales the moment.
double place_source(const Model& m, Workspace& ws, cplx om, double zd) {
  layer_of(m.strc, zd, ws.soly.lsc, ws.soly.zsl);
  const int lsc = ws.soly.lsc;
  const cplx vpc = cvp(m, ws.cvel, om, lsc), vsc = cvs(m, ws.cvel, om, lsc);
  ws.fcqvw.cmu = m.strc.ro(lsc) * vsc * vsc;
  ws.fcqvw.clam = m.strc.ro(lsc) * vpc * vpc - 2.0 * ws.fcqvw.cmu;
  return rigidity(m, lsc);
}

// The depth of Gauss point id of ngausw along dip in a row with edges e (the output depth in
// integrand-output mode).
double gauss_depth(const DynamicChoices& a, const RowEdges& e, int id, int ngausw) {
  return a.iout == 1 ? a.zot : gmap(gaux(id, ngausw), e.za, e.zb);
}

// The Gauss counts along dip and strike of row idip (edges e) at the real angular frequency
// omega, for observation point iob (whose first one reports them).
std::pair<int, int> row_counts(const Model& m, Log& log, const DynamicChoices& a, int iob, int idip,
                               const RowEdges& e, double omega) {
  int ngausw = m.iflt.ngauss, ngausl = m.iflt.ngauss;
  if (a.igs != 0) ngsrow(m, log, iob, idip, e, omega, ngausw, ngausl);
  return {ngausw, ngausl};
}

// Chooses the static-limit table of the source point at depth zd and observation point iob,
// when the run has its tables.
void choose_limit(const Model& m, Workspace& ws, int iob, double zd) {
  if (ws.limits == nullptr) return;
  ws.limit = ws.limits->find(m.obs.zob(iob), zd);
  if (ws.limit == nullptr) throw std::logic_error("no static-limit table for a source depth");
}

// All sub-faults of dip row idip for one frequency and observation point.
void dip_row(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a, std::ostream* dint,
             Point& p, int idip) {
  const Flt& flt = m.flt;
  const double dcs = std::cos(flt.dip) * flt.dwid;
  const double cst = std::cos(flt.strike), sst = std::sin(flt.strike);
  const RowEdges e = rowedgd(m, log, idip);
  const auto [ngausw, ngausl] = row_counts(m, log, a, p.iob, idip, e, p.om.real());
  const double dah = (idip - 1) * dcs, dbh = idip * dcs;
  for (int istr = 1; istr <= m.iflt.NSTR; ++istr) {
    const int kflt = (idip - 1) * m.iflt.NSTR + istr;
    ws.kflt = kflt;
    p.slip = slips(m, kflt);
    if (!p.slip && p.keep == nullptr) continue;
    const double sa = (istr - 1) * flt.slen, sb = istr * flt.slen;
    for (int id = 1; id <= ngausw; ++id) {
      const double zd = gauss_depth(a, e, id, ngausw);
      const double sms = place_source(m, ws, p.om, zd);
      choose_limit(m, ws, p.iob, zd);
      const double zz = zd - m.hypo.zhyp;
      const double dd = gmap(gaux(id, ngausw), dah, dbh);
      const KernelDepth kept(ws, zd);  // the kernels of this depth serve every point at it
      for (int ig = 1; ig <= ngausl; ++ig) {
        const double sg = gmap(gaux(ig, ngausl), sa, sb);
        double xf = 0, yf = 0;
        gposd(flt, cst, sst, sg, dd, xf, yf);
        const double hx = xf - m.hypo.xhyp, hy = yf - m.hypo.yhyp;
        double td = std::sqrt(hx * hx + hy * hy + zz * zz) / flt.Vr + m.rantime.trand(kflt);
        if (a.iout == 1) {
          xf = a.xot;
          yf = a.yot;
          td = 0.0;
        }
        if (p.keep != nullptr) keep_point(m, p, kflt, id, ig, {xf, yf, zd});
        gauss_point(m, ws, log, a, dint, p, xf, yf, td, sms, gwt(id, ngausw, ig, ngausl));
      }
    }
  }
}

// Places the receiver of observation point iob, renews the amplitude tables of the run
// frequency and of the static limit that the integrand combination reads (the dynamic
// integrand alone reads no static-limit table, the static one no run-frequency table, and the
// regular one takes its static limit from the run's tables of ws.limits when it has them), each
// grid index filled when the integration first asks for it, and empties the kernel store made
// from them.
void place_receiver(const Model& m, Workspace& ws, Log& log, cplx om, int iob) {
  layer_of(m.strc, m.obs.zob(iob), ws.soly.lrc, ws.soly.zrl);
  wvrange2(m, ws, om.real(), m.obs.zob(iob));
  const bool limit = ws.otst.icomb == 2 || (ws.otst.icomb == 0 && ws.limits == nullptr);
  cudlazy(m, ws, log, om, cplx(0.0, m.freqf.omi), ws.otst.icomb != 2, limit);
  kcreset(ws);
}

// Ends an integrand-output run: closes the dump and shows the first contribution.
[[noreturn]] void finish_dump(Log& log, std::optional<std::ofstream>& dint,
                              const std::filesystem::path& dir, const DumpDone& d) {
  io::close_checked(*dint, dump_path(dir), "integrand dump", log.out(dump_path(dir)));
  log.con("");
  con(log, "Dynamic Green function:");
  log.con((io::Free("GX0") << d.gx0).str());
  log.con((io::Free("GY0") << d.gy0).str());
  log.con((io::Free("GZ0") << d.gz0).str());
  log.con("");
  con(log, "Integrand data are stored in dint_d.");
  con(log, "Plot them e.g. with gnuplot: plot 'dint_d' using 1:2 with lines (k*r, Re qx0)");
  log.flush();
  throw RunStop{"", true};
}

// All observation points of frequency number io: the totals rt.gx, rt.gy, rt.gz of io, and
// their responses to unit slip into keep (when given; none at io 1, the static limit).
void one_frequency(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a,
                   std::ostream* dint, ResultTables& rt, int io, UnitDynamic* keep) {
  if (io == 1) {
    zero_frequency(m, log, rt);
    return;
  }
  Point p;
  if (keep != nullptr) ready_keep(m, *keep);
  p.keep = keep;
  p.io = io;
  p.om = cplx((io - 1) * m.freqf.dOM, m.freqf.omi);
  wvgrid(m, ws, log, io, p.om);
  setcvel(m, p.om, ws.cvel);
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    p.iob = iob;
    p.gx = p.gy = p.gz = 0.0;
    if (iob == 1 || m.obs.zob(iob) != m.obs.zob(iob - 1)) place_receiver(m, ws, log, p.om, iob);
    for (int idip = 1; idip <= m.iflt.NDIP; ++idip) dip_row(m, ws, log, a, dint, p, idip);
    rt.gx(io, iob) = p.gx + rt.gxs(io, iob);
    rt.gy(io, iob) = p.gy + rt.gys(io, iob);
    rt.gz(io, iob) = p.gz + rt.gzs(io, iob);
  }
}

// One frequency's text and outcome in the parallel loop.
struct FreqSlot {
  LogBuffer text;
  std::exception_ptr fail;  // what ended the frequency early, if anything
  UnitDynamic keep;         // its responses to unit slip, when a store wants them
};

// Readies ws for the run: sizes its grid tables for the run's grids and the source depths one
// frequency meets (one in integrand-output mode, else every Gauss depth of every dip row), and
// forms the layer constants of the static limit (0, omi), which no frequency changes.
void ready_for_run(const Model& m, const DynamicChoices& a, Workspace& ws) {
  const int per_row = a.igs != 0 ? kMaxGauss : m.iflt.ngauss;
  ws.size_grid(grid_points(m), m.strc.NL, a.iout == 1 ? 1 : m.iflt.NDIP * per_row);
  ws.refine.eps = m.intg.tol;
  setcvel(m, cplx(0.0, m.freqf.omi), ws.cvel0);
}

// The static-limit tables of the regular integrand combination for the frequencies ios, into
// limits: one for each receiver depth and each source depth the frequencies meet there, over the
// wavenumbers up to the end of the model's largest grid for that receiver depth. ws is scratch.
void make_limits(const Model& m, const DynamicChoices& a, Workspace& ws, Log& log,
                 const std::vector<int>& ios, StaticLimits& limits) {
  if (ws.otst.icomb != 0) return;
  setcvel(m, cplx(0.0, m.freqf.omi), ws.cvel0);
  LogBuffer quiet;  // the rows' reports belong to the frequencies' own text
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    const double zr = m.obs.zob(iob);
    // Over every frequency of the model, not only those of ios: a table must not depend on
    // which frequencies a rank or a check computes.
    double kmax = 0;
    for (int io = 2; io <= m.freqf.NOM + 1; ++io)
      kmax = std::max(kmax, grid_end(m, (io - 1) * m.freqf.dOM, zr));
    for (const int io : ios) {
      if (io == 1) continue;
      for (int idip = 1; idip <= m.iflt.NDIP; ++idip) {
        RowEdges e;
        try {
          e = rowedgd(m, quiet.log(), idip);
        } catch (const RunStop&) {
          break;  // the frequency loop meets the same stop at this row, and reports it there
        }
        const int ngausw =
            row_counts(m, quiet.log(), a, iob, idip, e, (io - 1) * m.freqf.dOM).first;
        for (int id = 1; id <= ngausw; ++id)
          limits.add(m, ws, log, zr, gauss_depth(a, e, id, ngausw), kmax);
      }
      if (a.igs == 0) break;  // the same Gauss points at every frequency
    }
  }
}

// Lends the run's static-limit tables to a Workspace for the lifetime of the object, when its
// integrand combination subtracts the static limit.
class UseLimits {
 public:
  UseLimits(Workspace& ws, const StaticLimits& limits) : ws_(ws) {
    ws_.limits = ws.otst.icomb == 0 ? &limits : nullptr;
  }
  ~UseLimits() {
    ws_.limits = nullptr;
    ws_.limit = nullptr;
  }
  UseLimits(const UseLimits&) = delete;
  UseLimits& operator=(const UseLimits&) = delete;

 private:
  Workspace& ws_;
};

// Hands on finished entry i of a frequency list, in list order, and returns how many leading
// entries of the list are wanted at all: all of them, or fewer after a failure.
using Deliver = std::function<std::size_t(std::size_t i, FreqSlot& s)>;

// The frequencies ios on nth threads, each with its own Workspace (ws and nth - 1 new ones,
// each made and readied inside its thread, all reading the static-limit tables ws holds),
// taken in list order so that each frequency's text can
// be written as soon as those before it are done.
// Each frequency's text is buffered and delivered in the order of ios; no frequency beyond the
// wanted ones is started or delivered (a failed frequency is the last one wanted). Each
// finished frequency counts one step of progress (when given). The evaluation counts of all
// threads are added into ws.
void thread_frequencies(const Model& m, Workspace& ws, const DynamicChoices& a, ResultTables& rt,
                        const std::vector<int>& ios, int nth, Progress* progress,
                        const Deliver& deliver, bool keep) {
  const std::size_t n = ios.size();
  const auto slots = std::make_unique<FreqSlot[]>(n);
  // The settings the extra workspaces copy, taken before the first thread resizes ws.
  const Otst otst = ws.otst;
  const int most = ws.kcache.most;
  std::vector<std::unique_ptr<Workspace>> own(static_cast<std::size_t>(nth));
  auto workspace = [&](int t) -> Workspace& {
    return t == 0 ? ws : *own[static_cast<std::size_t>(t)];
  };
  auto begin = [&](int t) {
    if (t > 0) {
      auto w = std::make_unique<Workspace>();
      w->otst = otst;
      w->kcache.most = most;
      w->limits = ws.limits;
      own[static_cast<std::size_t>(t)] = std::move(w);
    }
    ready_for_run(m, a, workspace(t));
  };
  auto work = [&](std::size_t i, int t) {
    FreqSlot& s = slots[i];
    try {
      one_frequency(m, workspace(t), s.text.log(), a, nullptr, rt, ios[i],
                    keep ? &s.keep : nullptr);
    } catch (...) {
      s.fail = std::current_exception();
    }
    if (progress != nullptr) progress->step();
  };
  // After a failure, the threads busy with later frequencies finish them. The responses to unit
  // slip are large: then only a few frequencies run ahead of the one delivered.
  const std::size_t ahead = keep ? 4 * static_cast<std::size_t>(nth) : n;
  ordered_pool(n, nth, ahead, begin, work, [&](std::size_t i) { return deliver(i, slots[i]); });
  for (std::size_t t = 1; t < own.size(); ++t) {
    ws.nevd += own[t]->nevd;
    ws.refine.unmet += own[t]->refine.unmet;
  }
}

// ---- The frequencies over the ranks of an MPI run (parallel/ranks.hpp) ----

// Frequency io's text and outcome as an item for rank 0; a rank other than 0 adds its totals.
ranks::Item frequency_item(const Model& m, const ResultTables& rt, int io, FreqSlot& s) {
  ranks::Item it = ranks::item_of(s.text, s.fail);
  if (ranks::rank() == 0 || it.failed()) return it;
  ranks::Pack p;
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    p.put(rt.gx(io, iob));
    p.put(rt.gy(io, iob));
    p.put(rt.gz(io, iob));
  }
  it.data = std::move(p.bytes());
  return it;
}

// Writes frequency io's text (and pushes the console out) and stores the totals another rank
// computed for it, counting its step of progress (when given; rank 0 counts its own frequencies
// as they finish).
void take_frequency(const Model& m, Log& log, ResultTables& rt, int io, const ranks::Item& it,
                    Progress* progress) {
  ranks::write_text(log, it);
  if (it.data.empty()) return;
  if (progress != nullptr) progress->step();
  ranks::Unpack u(it.data);
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    u.get(rt.gx(io, iob));
    u.get(rt.gy(io, iob));
    u.get(rt.gz(io, iob));
  }
}

// On rank 0: hands the other ranks the model and what the frequency loop needs besides it
// (the answers, the integrand settings, the kernel store's size, the frequencies, their static
// spectra, the first sample of the totals and the thread count).
void share_frequencies(const Model& m, const Workspace& ws, const DynamicChoices& a,
                       const ResultTables& rt, const std::vector<int>& ios, int threads) {
  ranks::Pack p;
  ranks::pack_model(m, p);
  p.put(a);
  p.put(ws.otst);
  p.put(ws.kcache.most);
  p.put(ios);
  p.put(threads);
  for (const int io : ios)
    for (int iob = 1; iob <= m.obs.NOB; ++iob) {
      p.put(rt.gxs(io, iob));
      p.put(rt.gys(io, iob));
      p.put(rt.gzs(io, iob));
    }
  for (int iob = 1; iob <= m.obs.NOB; ++iob)
    for (int c = 1; c <= 3; ++c) p.put(rt.gt0(c, iob));
  // Everything is packed before the job is announced: the other ranks then receive it whole.
  ranks::announce(ranks::Job::dynamic_terms);
  ranks::broadcast(p.bytes());
}

// The frequencies ios dealt over the ranks, round robin (the cost of a frequency grows with
// it), and on each rank over nth threads. Rank 0 writes the text of every frequency in order
// and holds every total; the first frequency that fails, in that order, ends the loop after
// its text with its exception, and no later text is written. The evaluation counts of all
// threads and ranks are added into ws on rank 0. Each frequency written counts one step of
// progress (when given).
void parallel_frequencies(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a,
                          ResultTables& rt, const std::vector<int>& ios, int nth,
                          Progress* progress, const UnitSink* sink) {
  ranks::Dealer dealer(ios.size(), [&](std::size_t g, const ranks::Item& it) {
    take_frequency(m, log, rt, ios[g], it, progress);
  });
  std::vector<int> mine;
  for (const std::size_t g : dealer.mine()) mine.push_back(ios[g]);
  StaticLimits limits;
  make_limits(m, a, ws, log, mine, limits);
  const UseLimits lent(ws, limits);
  if (!mine.empty())
    thread_frequencies(
        m, ws, a, rt, mine, std::min(nth, static_cast<int>(mine.size())), progress,
        [&](std::size_t k, FreqSlot& s) {
          if (sink != nullptr && !s.fail && mine[k] != 1) (*sink)(mine[k], s.keep);
          s.keep = UnitDynamic{};
          return dealer.hand_in(k, frequency_item(m, rt, mine[k], s));
        },
        sink != nullptr);
  ranks::Tally tally{ws.nevd, ws.refine.unmet};
  const std::optional<ranks::Item> fail = dealer.close(tally);
  ws.nevd = tally[0];
  ws.refine.unmet = tally[1];
  if (fail) {
    log.flush();
    ranks::rethrow(*fail);
  }
}

// The frequencies ios on `threads` threads (and over the ranks of an MPI run), or, with the
// integrand dump `dump` (integrand-output mode), in order on this thread alone; each
// frequency's text is written as soon as those before it are, and counts one step of progress
// (when given).
void frequency_loop(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a,
                    ResultTables& rt, const std::vector<int>& ios, int threads, Progress* progress,
                    std::ostream* dump, const UnitSink* sink) {
  const int nth = std::min(threads, static_cast<int>(ios.size()));
  if ((nth > 1 || ranks::count() > 1) && dump == nullptr) {
    if (ranks::count() > 1) share_frequencies(m, ws, a, rt, ios, threads);
    parallel_frequencies(m, ws, log, a, rt, ios, nth, progress, sink);
    return;
  }
  ready_for_run(m, a, ws);
  StaticLimits limits;
  make_limits(m, a, ws, log, ios, limits);
  const UseLimits lent(ws, limits);
  UnitDynamic keep;
  for (const int io : ios) {
    one_frequency(m, ws, log, a, dump, rt, io, sink != nullptr ? &keep : nullptr);
    if (sink != nullptr && io != 1) (*sink)(io, keep);
    log.flush();
    if (progress != nullptr) progress->step();
  }
}

// Lays the grid of every frequency of ios before any is integrated, so that a grid beyond its
// capacity stops the run before the dynamic terms start, with the stop the frequency itself
// would have met.
void check_grids(const Model& m, Workspace& ws, Log& log, const std::vector<int>& ios) {
  for (const int io : ios) {
    if (io == 1) continue;
    LogBuffer quiet;  // the grid lines belong to the frequency's own text, later
    try {
      wvgrid(m, ws, quiet.log(), io, cplx((io - 1) * m.freqf.dOM, m.freqf.omi));
    } catch (const RunStop& s) {
      quiet.replay(log);  // the stop's own lines
      log.flush();
      char hz[32];
      std::snprintf(hz, sizeof hz, "%.6g", (io - 1) * m.freqf.dOM / (2 * std::numbers::pi));
      if (uniform_grid(m))
        throw RunStop{"the uniform wavenumber grid of " + std::string(hz) + " Hz (frequency " +
                      std::to_string(io) + ") outgrows its capacity of " +
                      std::to_string(kMaxWavenumbers) + " points (" + s.why +
                      "): its spacing follows from the farthest receiver and the tolerance, and "
                      "its end from the depth between the receivers and the fault; raise "
                      "--tolerance or leave out --uniform-wavenumbers"};
      const int n1 = first_range_intervals(m, first_range_end(m, (io - 1) * m.freqf.dOM));
      const std::string laid =
          n1 > m.intg.N1 ? "; the first range takes " + std::to_string(n1) +
                               " intervals here, one per 8 radians of k*r at the farthest "
                               "receiver: put the farthest receivers in a run of their own"
                         : "";
      throw RunStop{"the wavenumber grid of " + std::string(hz) + " Hz (frequency " +
                    std::to_string(io) + ") outgrows its capacity of " +
                    std::to_string(kMaxWavenumbers) + " points (" + s.why +
                    "); lower N1 or N2 (every pole adds up to 9 points to N1's)" + laid};
    }
  }
}

}  // namespace

std::vector<int> frequencies(const Model& m, const DynamicChoices& a) {
  // nom1..NOM+1, or the output sample alone.
  std::vector<int> ios;
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io)
    if (a.iout != 1 || io == a.ioutom) ios.push_back(io);
  return ios;
}

// Total spectra: the dynamic terms per frequency on the refined grid plus the static spectra.//
// Total spectra: the dynamic terms per frequency on the refined grid plus the static spectra.
void hkqvwd(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a, ResultTables& rt,
            const std::filesystem::path& dir, int threads, Progress* progress,
            const UnitSink* sink) {
  capacity_checks(m, log);
  std::optional<std::ofstream> dint;
  if (a.iout == 1)
    dint.emplace(io::open_checked(dump_path(dir), "integrand dump", log.out(dump_path(dir))));
  ws.otst.icomb = a.icomb;
  log.chk("");
  log.chk(io::Free("from HKQVW:").str());
  check_grids(m, ws, log, frequencies(m, a));
  try {
    frequency_loop(m, ws, log, a, rt, frequencies(m, a), threads, progress, dint ? &*dint : nullptr,
                   sink);
  } catch (const DumpDone& d) {
    finish_dump(log, dint, dir, d);
  }
  if (dint) io::close_checked(*dint, dump_path(dir), "integrand dump", log.out(dump_path(dir)));
}

// Recomputes the totals of the frequency numbers ios only, as hkqvwd does for all of them.
void hkqvwd_at(const Model& m, Workspace& ws, Log& log, const DynamicChoices& a, ResultTables& rt,
               const std::vector<int>& ios, int threads) {
  capacity_checks(m, log);
  ws.otst.icomb = a.icomb;
  frequency_loop(m, ws, log, a, rt, ios, threads, nullptr, nullptr, nullptr);
}

// The frequencies rank 0 deals this rank: the model and the loop's settings from rank 0, the
// totals and texts back to it.
void hkqvwd_share(Workspace& ws) {
  auto m = std::make_unique<Model>();
  std::vector<std::byte> bytes;
  ranks::broadcast(bytes);
  ranks::Unpack u(bytes);
  ranks::unpack_model(u, *m);
  DynamicChoices a;
  std::vector<int> ios;
  int threads = 1;
  u.get(a);
  u.get(ws.otst);
  u.get(ws.kcache.most);
  u.get(ios);
  u.get(threads);
  auto rt = std::make_unique<ResultTables>(m->freqf.NOM + 1, m->obs.NOB, m->iflt.ntw);
  for (const int io : ios)
    for (int iob = 1; iob <= m->obs.NOB; ++iob) {
      u.get(rt->gxs(io, iob));
      u.get(rt->gys(io, iob));
      u.get(rt->gzs(io, iob));
    }
  for (int iob = 1; iob <= m->obs.NOB; ++iob)
    for (int c = 1; c <= 3; ++c) u.get(rt->gt0(c, iob));
  std::ostringstream none;  // this rank writes no text: rank 0 writes that of every frequency
  Log log(none, none);
  parallel_frequencies(*m, ws, log, a, *rt, ios, threads, nullptr, nullptr);
}

}  // namespace rudav
