// The dynamic-term driver hkqvwd.
#include "dynamics/dynamic_terms.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "dynamics/integration.hpp"
#include "dynamics/wavenumbers.hpp"
#include "io/capacity_stop.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "medium/amplitude_tables.hpp"
#include "medium/layer_lookup.hpp"
#include "medium/velocities.hpp"
#include "source/spectra.hpp"
#include "statics/assembly.hpp"
#include "statics/gauss.hpp"

namespace rudav {

namespace {

constexpr double kTwoPi = 6.283185307;

// Answers of the dialogue, local to one call.
struct Answers {
  int icomb = 0, iout = 0, igs = 0, ioutom = 0;
  double xot = 0, yot = 0, zot = 0;
};

// The layer, observation-point and sub-fault capacities.
void capacity_checks(const Model& m, Log& log) {
  if (m.strc.NL > kMaxLayers)
    io::capstop(log, " FROM HKQVW:NL>NC !!!!!!!!!!", " NL,NC=", m.strc.NL, kMaxLayers);
  if (m.obs.NOB > kMaxPoints)
    io::capstop(log, " FROM HKQVW:NOB>NC !!!!!!!!!!", " NOB,NC=", m.obs.NOB, kMaxPoints);
  if (m.iflt.NF > kMaxSubFaults)
    io::capstop(log, " FROM HKQVW:NF>NC !!!!!!!!!!", " NF,NC=", m.iflt.NF, kMaxSubFaults);
}

// Reads one integer answer from the keyboard after pushing the prompt out.
int ask_int(Log& log, io::RecordReader& keys, const char* what) {
  log.flush();
  int v = 0;
  keys.read({v}, what);
  return v;
}

// Writes one free-form text line to the console.
void con(Log& log, const char* text) {
  log.con(io::Free(text).str());
}

// The sample nearest to the output frequency among 1..NOM+1 (first on ties), or 0 when the
// nearest sample of the whole frequency axis is not computed or is 9999 Hz away or more.
int output_sample(const Model& m, double ofreq, double df0) {
  int best = 0;
  double dmin = 9999.0;
  for (int i = 1; i <= m.freqf.NOM + 1; ++i) {
    const double d = std::fabs((i - 1) * df0 - ofreq);
    if (d < dmin) {
      dmin = d;
      best = i;
    }
  }
  // A frequency closer to the sample after the last one lies beyond the computed range.
  if (best == m.freqf.NOM + 1 && std::fabs(m.freqf.NOM * df0 + df0 - ofreq) < dmin) return 0;
  return best;
}

// The integrand-output questions: the point (xot, yot, zot) and the output sample ioutom of a;
// opens the integrand dump dint in dir.
void output_dialogue(const Model& m, Log& log, io::RecordReader& keys,
                     std::optional<std::ofstream>& dint, const std::filesystem::path& dir,
                     Answers& a) {
  con(log, "  The first observation point is used as the source location.");
  log.con(io::fmt("('   Source Location (x,y,z: m)=',3F12.4)",
                  {m.obs.xob(1), m.obs.yob(1), m.obs.zob(1)}));
  con(log, "  Enter the location of Observation Point (x,y,z: m)");
  log.flush();
  keys.read({a.xot, a.yot, a.zot}, "the x, y, z of the integrand point");
  // The point stands for a source point of the fault, so it must lie in the medium.
  if (!(a.zot >= 0.0))
    throw InputError(keys.name(), keys.line_number(),
                     "a depth z of the integrand point at or below the free surface (z >= 0)");
  const std::filesystem::path path = dir.empty() ? std::filesystem::path("dint_d") : dir / "dint_d";
  dint.emplace(path);
  if (!*dint) throw InputError(path.string(), 0, "a writable integrand dump file");
  const double df0 = m.freqf.dOM / kTwoPi;
  log.con("");
  log.both((io::Free("Available Frequency Range (Hz) =") << 0.0 << m.freqf.NOM * df0).str());
  con(log, "Enter Output Frequency (Hz)");
  log.flush();
  double ofreq = 0;
  keys.read({ofreq}, "the output frequency in Hz");
  a.ioutom = output_sample(m, ofreq, df0);
  if (a.ioutom == 0) {
    log.both(io::Free(" The output frequency lies outside the computed frequencies:").str());
    log.both(
        io::Free(" no integrand can be dumped. Enter a frequency within the range above.").str());
    log.flush();
    throw RunStop{};
  }
  log.both((io::Free("Actual Output Frequency (Hz) =") << (a.ioutom - 1) * df0).str());
  if (a.ioutom == 1)
    log.both(io::Free(" The output frequency selects the zero-frequency sample, a copy of the "
                      "static terms: no integrand is dumped.")
                 .str());
}

// The dialogue; opens the integrand dump in integrand-output mode.
Answers dialogue(const Model& m, Log& log, io::RecordReader& keys,
                 std::optional<std::ofstream>& dint, const std::filesystem::path& dir) {
  Answers a;
  con(log, "From HKQVWd:");
  con(log, "Please choose the following combinations of integrands");
  con(log, " 0: Regular (= Dynamic Integrand - Static Integrand)");
  con(log, " 1: Dynamic (= Dynamic Integrand)");
  con(log, " 2: Static (= Static Integrand, checking purpose only)");
  con(log, "(Enter 1, if the fault is deep. It is faster.)");
  a.icomb = ask_int(log, keys, "the integrand combination (0, 1 or 2)");
  if (a.icomb < 0 || a.icomb > 2)
    throw InputError(keys.name(), keys.line_number(), "the integrand combination 0, 1 or 2");
  log.con("");
  con(log, "Output Dynamic Integrands?");
  con(log, "  Enter 0 for No  (Regular)");
  con(log, "  Enter 1 for YES (Checking Purpose Only)");
  a.iout = ask_int(log, keys, "0 or 1 for the integrand output");
  if (a.iout == 1) output_dialogue(m, log, keys, dint, dir, a);
  log.con("");
  con(log, "Use Dynamic Distribution of Gaussian Points on Fault?");
  con(log, "  Enter 0 for No  (Regular. Num. of Points are fixed)");
  con(log, "  Enter 1 for YES (Faster, but may lose accuracy)");
  a.igs = ask_int(log, keys, "0 or 1 for the Gauss-point distribution");
  return a;
}

// The zero-frequency sample is the static spectra.
void zero_frequency(const Model& m, Log& log, ResultTables& rt) {
  log.con("");
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    rt.gx(1, iob) = rt.gxs(1, iob);
    rt.gy(1, iob) = rt.gys(1, iob);
    rt.gz(1, iob) = rt.gzs(1, iob);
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
  cplx gx, gy, gz;  // the dynamic sums of the point
};

// Signals the end of an integrand-output run after the first contribution.
struct DumpDone {
  cplx gx0, gy0, gz0;
};

// The integrals of one Gauss point, assembled and summed over the time windows into p.
void gauss_point(const Model& m, Workspace& ws, Log& log, const Answers& a, std::ostream* dint,
                 Point& p, double xf, double yf, double td, double sms, double wgt) {
  const cplx iu(0.0, 1.0);
  const double rx = xf - m.obs.xob(p.iob), ry = yf - m.obs.yob(p.iob);
  ws.fcqvw.rhz = std::sqrt(rx * rx + ry * ry);
  const cplx edt = std::exp(iu * p.om * td);
  Qvw gs, gf;  // the Simpson part and the oscillatory-tail part of the fifteen integrals
  qvwrzs0(m, ws, log, p.om, gs, dint);
  qvwrzf0(m, ws, log, p.om, gf, dint);
  gs.addmul(gf, 1.0);
  Uxyz u;
  asmuxyz(gs, rx, ry, u);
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

// Places the source point at depth zd: its layer in ws.soly and the complex moduli of that
// layer at om in ws.fcqvw; returns the layer's real shear modulus, which scales the moment.
double place_source(const Model& m, Workspace& ws, cplx om, double zd) {
  layer_of(m.strc, zd, ws.soly.lsc, ws.soly.zsl);
  const int lsc = ws.soly.lsc;
  const cplx vpc = cvp(m, ws.cvel, om, lsc), vsc = cvs(m, ws.cvel, om, lsc);
  ws.fcqvw.cmu = m.strc.ro(lsc) * vsc * vsc;
  ws.fcqvw.clam = m.strc.ro(lsc) * vpc * vpc - 2.0 * ws.fcqvw.cmu;
  return m.strc.ro(lsc) * m.strc.vs(lsc) * m.strc.vs(lsc);
}

// All sub-faults of dip row idip for one frequency and observation point.
void dip_row(const Model& m, Workspace& ws, Log& log, const Answers& a, std::ostream* dint,
             Point& p, int idip) {
  const Flt& flt = m.flt;
  const double dcs = std::cos(flt.dip) * flt.dwid;
  const double cst = std::cos(flt.strike), sst = std::sin(flt.strike);
  const RowEdges e = rowedgd(m, log, idip);
  int ngausw = m.iflt.ngauss, ngausl = m.iflt.ngauss;
  if (a.igs != 0) ngsrow(m, log, p.iob, idip, e, p.om.real(), ngausw, ngausl);
  const double dah = (idip - 1) * dcs, dbh = idip * dcs;
  for (int istr = 1; istr <= m.iflt.NSTR; ++istr) {
    const int kflt = (idip - 1) * m.iflt.NSTR + istr;
    ws.kflt = kflt;
    if (!slips(m, kflt)) continue;
    const double sa = (istr - 1) * flt.slen, sb = istr * flt.slen;
    for (int id = 1; id <= ngausw; ++id) {
      const double xi = gaux(id, ngausw);
      const double zd = a.iout == 1 ? a.zot : gmap(xi, e.za, e.zb);
      const double sms = place_source(m, ws, p.om, zd);
      const double zz = zd - m.hypo.zhyp;
      const double dd = gmap(xi, dah, dbh);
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
        gauss_point(m, ws, log, a, dint, p, xf, yf, td, sms, gwt(id, ngausw, ig, ngausl));
      }
    }
  }
}

// Places the receiver of observation point iob, renews the amplitude tables of the run
// frequency and of the static limit that the integrand combination reads (the dynamic
// integrand alone reads no static-limit table, the static one no run-frequency table), each
// grid index filled when the integration first asks for it, and empties the kernel store made
// from them.
void place_receiver(const Model& m, Workspace& ws, Log& log, cplx om, int iob) {
  layer_of(m.strc, m.obs.zob(iob), ws.soly.lrc, ws.soly.zrl);
  cudlazy(m, ws, log, om, cplx(0.0, m.freqf.omi), ws.otst.icomb != 2, ws.otst.icomb != 1);
  kcreset(ws);
}

// Ends an integrand-output run: closes the dump and shows the first contribution.
[[noreturn]] void finish_dump(Log& log, std::optional<std::ofstream>& dint, const DumpDone& d) {
  dint->close();
  log.con("");
  con(log, "Dynamic Green function:");
  log.con((io::Free("GX0") << d.gx0).str());
  log.con((io::Free("GY0") << d.gy0).str());
  log.con((io::Free("GZ0") << d.gz0).str());
  log.con("");
  con(log, "Integrand data are stored in dint_d.");
  con(log, "Plot them e.g. with gnuplot: plot 'dint_d' using 1:2 with lines (k*r, Re qx0)");
  log.flush();
  throw RunStop{};
}

// The frequency numbers the loop computes, ascending: nom1..NOM+1, in integrand-output mode
// only the output sample.
std::vector<int> frequencies(const Model& m, const Answers& a) {
  std::vector<int> ios;
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io)
    if (a.iout != 1 || io == a.ioutom) ios.push_back(io);
  return ios;
}

// All observation points of frequency number io: the totals rt.gx, rt.gy, rt.gz of io.
void one_frequency(const Model& m, Workspace& ws, Log& log, const Answers& a, std::ostream* dint,
                   ResultTables& rt, int io) {
  if (io == 1) {
    zero_frequency(m, log, rt);
    return;
  }
  Point p;
  p.io = io;
  p.om = cplx((io - 1) * m.freqf.dOM, m.freqf.omi);
  wvgrid(m, ws, log, io, p.om);
  setcvel(m, p.om, ws.cvel);
  setcvel(m, cplx(0.0, m.freqf.omi), ws.cvel0);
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
  bool done = false;        // guarded by the loop's mutex
};

// Lowers a to v unless it is already lower.
void lower_to(std::atomic<std::size_t>& a, std::size_t v) {
  std::size_t cur = a;
  while (v < cur && !a.compare_exchange_weak(cur, v)) {
  }
}

// Sizes the grid tables of ws for the run's grids and the source depths one frequency meets
// (one in integrand-output mode, else every Gauss depth of every dip row).
void size_for_run(const Model& m, const Answers& a, Workspace& ws) {
  const int per_row = a.igs != 0 ? kMaxGauss : m.iflt.ngauss;
  ws.size_grid(grid_points(m), m.strc.NL, a.iout == 1 ? 1 : m.iflt.NDIP * per_row);
}

// The frequencies ios on nth threads, each with its own Workspace (ws and nth - 1 new ones,
// each made and sized inside its thread), the highest frequencies first. Each frequency's text is
// buffered and written in frequency order; the first frequency that fails (in that order) ends the
// loop after its text, with its exception, and no later text is written. The evaluation counts of
// all threads are added into ws.
void parallel_frequencies(const Model& m, Workspace& ws, Log& log, const Answers& a,
                          ResultTables& rt, const std::vector<int>& ios, int nth) {
  const std::size_t n = ios.size();
  const auto slots = std::make_unique<FreqSlot[]>(n);
  std::mutex mx;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0}, limit{n};  // no frequency at or after limit is started
  auto work = [&](Workspace& w) {
    size_for_run(m, a, w);
    // From the last frequency (the largest grid) down, so that the threads finish together.
    for (std::size_t j = next++; j < n; j = next++) {
      const std::size_t i = n - 1 - j;
      if (i >= limit) continue;
      FreqSlot& s = slots[i];
      try {
        one_frequency(m, w, s.text.log(), a, nullptr, rt, ios[i]);
      } catch (...) {
        s.fail = std::current_exception();
        lower_to(limit, i + 1);
      }
      {
        const std::lock_guard<std::mutex> lk(mx);
        s.done = true;
      }
      ready.notify_all();
    }
  };
  std::vector<long long> nevd(static_cast<std::size_t>(nth), 0);
  auto extra = [&](std::size_t t) {
    auto w = std::make_unique<Workspace>();
    w->otst = ws.otst;
    w->kcache.most = ws.kcache.most;
    work(*w);
    nevd[t] = w->nevd;
  };
  std::exception_ptr fail;
  {
    std::vector<std::jthread> pool;
    pool.emplace_back(work, std::ref(ws));
    for (int t = 1; t < nth; ++t) pool.emplace_back(extra, static_cast<std::size_t>(t));
    for (std::size_t i = 0; i < n && !fail; ++i) {
      std::unique_lock<std::mutex> lk(mx);
      ready.wait(lk, [&] { return slots[i].done; });
      lk.unlock();
      slots[i].text.replay(log);
      fail = slots[i].fail;
    }
  }  // the threads end here: after a failure, those busy with later frequencies finish them
  for (const long long e : nevd) ws.nevd += e;
  if (fail) {
    log.flush();
    std::rethrow_exception(fail);
  }
}

}  // namespace

void hkqvwd(const Model& model, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt) {
  hkqvwd(model, ws, log, keys, rt, {});
}

// Total spectra: the dynamic terms per frequency on the refined grid plus the static spectra.
void hkqvwd(const Model& m, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt,
            const std::filesystem::path& dir, int threads) {
  capacity_checks(m, log);
  std::optional<std::ofstream> dint;
  const Answers a = dialogue(m, log, keys, dint, dir);
  ws.otst.icomb = a.icomb;
  ws.otst.iout = a.iout;
  log.chk("");
  log.chk(io::Free("from HKQVW:").str());

  const std::vector<int> ios = frequencies(m, a);
  const int nth = std::min(threads, static_cast<int>(ios.size()));
  if (nth > 1 && a.iout != 1) {
    parallel_frequencies(m, ws, log, a, rt, ios, nth);
    return;
  }
  size_for_run(m, a, ws);
  std::ostream* dump = dint ? &*dint : nullptr;
  try {
    for (const int io : ios) one_frequency(m, ws, log, a, dump, rt, io);
  } catch (const DumpDone& d) {
    finish_dump(log, dint, d);
  }
  if (dint) dint->close();
}

}  // namespace rudav
