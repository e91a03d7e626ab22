// Scenarios on a response store: the slip model's weights, rakes, delays and source spectra
// applied to the stored responses to unit slip.
#include "store/scenario.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "core/errors.hpp"
#include "core/log.hpp"
#include "driver/description.hpp"
#include "dynamics/dynamic_terms.hpp"
#include "input/indat.hpp"
#include "input/otdat.hpp"
#include "input/stations.hpp"
#include "io/record_reader.hpp"
#include "io/whole_file.hpp"
#include "source/spectra.hpp"
#include "source/tabulate.hpp"

namespace rudav::store {

namespace {

namespace fs = std::filesystem;

// A number as a message shows it: all the digits that tell it apart.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Value i of a field as a message shows it, or "absent" past its end.
std::string shown(const std::vector<double>& v, std::size_t i) {
  return i < v.size() ? num(v[i]) : "absent";
}

// Runs fn(i, t) for i = 0..n-1 on up to `threads` threads (t = 0.. the thread); the first
// exception is rethrown after all threads have ended.
template <class Fn>
void parallel_for(int n, int threads, const Fn& fn) {
  std::atomic<int> next{0};
  std::exception_ptr fail;
  std::atomic<bool> failed{false};
  auto worker = [&](int t) {
    for (int i = next++; i < n && !failed; i = next++) {
      try {
        fn(i, t);
      } catch (...) {
        if (!failed.exchange(true)) fail = std::current_exception();
      }
    }
  };
  const int nth = std::clamp(threads, 1, std::max(n, 1));
  std::vector<std::thread> pool;
  for (int t = 1; t < nth; ++t) pool.emplace_back(worker, t);
  worker(0);
  for (std::thread& t : pool) t.join();
  if (fail) std::rethrow_exception(fail);
}

// Whether sub-fault kflt slips in some time window.
bool slips(const Model& m, int kflt) {
  for (int itw = 1; itw <= m.iflt.ntw; ++itw)
    if (m.flt.FD(kflt, itw) != 0.0) return true;
  return false;
}

// The rupture delay of a point at (x, y, depth) of sub-fault kflt: its distance from the
// hypocentre over the rupture velocity, plus the sub-fault's extra delay.
double delay(const Model& m, int kflt, double x, double y, double z) {
  const double hx = x - m.hypo.xhyp, hy = y - m.hypo.yhyp, zz = z - m.hypo.zhyp;
  return std::sqrt(hx * hx + hy * hy + zz * zz) / m.flt.Vr + m.rantime.trand(kflt);
}

// The slip of sub-fault kflt in window itw along the two unit directions (times the area when
// asked): FD cos(rake), FD sin(rake).
struct Slips {
  int ntw = 0;
  std::vector<std::array<double, kRakes>> d;  // (kflt-1)*ntw + itw-1
  Slips(const Model& m, double area) : ntw(m.iflt.ntw) {
    for (int k = 1; k <= m.iflt.NF; ++k)
      for (int itw = 1; itw <= ntw; ++itw) {
        const double fd = m.flt.FD(k, itw) * area, lam = m.flt.rak(k, itw);
        d.push_back({fd * std::cos(lam), fd * std::sin(lam)});
      }
  }
  const std::array<double, kRakes>& operator()(int kflt, int itw) const {
    return d[static_cast<std::size_t>((kflt - 1) * ntw + itw - 1)];
  }
};

// Source spectrum times window delay of every window at frequency numbers 1..NOM+1, as the
// static terms take them: S at ((io-1)*dOM, wi) and the delay at ((io-1)*dOM, omi).
std::vector<cplx> static_windows(const Model& m) {
  const cplx iu(0, 1);
  const double wi = m.legacy_spectra ? 0.0 : m.freqf.omi;
  const int ntw = m.iflt.ntw;
  std::vector<cplx> se(static_cast<std::size_t>((m.freqf.NOM + 1) * ntw));
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) {
    const cplx om1((io - 1) * m.freqf.dOM, m.freqf.omi);
    for (int itw = 1; itw <= ntw; ++itw)
      se[static_cast<std::size_t>((io - 1) * ntw + itw - 1)] =
          svfs(m, itw, io, cplx((io - 1) * m.freqf.dOM, wi)) *
          std::exp(iu * om1 * (m.flt.dtw * (itw - 1)));
  }
  return se;
}

// Adds the static spectra, the first sample of the totals and the static displacement (no
// delays, no source spectrum) of one station, whose terms are ts[b..e), into rt.
void station_statics(const Model& m, const StoreRun& run, const Slips& sl,
                     const std::vector<cplx>& se, const std::vector<UnitStatic>& ts, std::size_t b,
                     std::size_t e, ResultTables& rt) {
  const cplx iu(0, 1);
  const int ntw = m.iflt.ntw, last = m.freqf.NOM + 1;
  std::vector<std::array<cplx, 3>> a(static_cast<std::size_t>(ntw)), a0(a.size());
  std::array<cplx, 3> ust{};
  for (std::size_t j = b; j < e; ++j) {
    const UnitStatic& t = ts[j];
    const int iob = t.iob;
    for (int itw = 1; itw <= ntw; ++itw) {
      const auto& d = sl(t.kflt, itw);
      for (int c = 0; c < 3; ++c) {
        a[itw - 1][c] = d[0] * t.g[c] + d[1] * t.g[3 + c];
        a0[itw - 1][c] = d[0] * t.g0[c] + d[1] * t.g0[3 + c];
        ust[c] += a[itw - 1][c];
      }
    }
    const double td = delay(m, t.kflt, t.xf, t.yf, t.zd);
    const cplx step = std::exp(iu * m.freqf.dOM * td);
    cplx edt;
    for (int io = m.freqf.nom1; io <= last; ++io) {
      // The rupture delay's factor, recomputed every 32 frequencies to hold its rounding.
      if ((io - m.freqf.nom1) % 32 == 0)
        edt = std::exp(iu * cplx((io - 1) * m.freqf.dOM, m.freqf.omi) * td);
      else
        edt *= step;
      std::array<cplx, 3> g{};
      for (int itw = 1; itw <= ntw; ++itw) {
        const cplx w = se[static_cast<std::size_t>((io - 1) * ntw + itw - 1)];
        for (int c = 0; c < 3; ++c) g[c] += a[itw - 1][c] * w;
      }
      rt.gxs(io, iob) += g[0] * edt;
      rt.gys(io, iob) += g[1] * edt;
      rt.gzs(io, iob) += g[2] * edt;
    }
    if (!run.with_u0() || m.freqf.nom1 != 1) continue;
    const cplx edt0 = std::exp(iu * cplx(0.0, m.freqf.omi) * td);
    for (int itw = 1; itw <= ntw; ++itw)
      for (int c = 0; c < 3; ++c)
        rt.gt0(c + 1, iob) += a0[itw - 1][c] * se[static_cast<std::size_t>(itw - 1)] * edt0;
  }
  if (b == e) return;
  // The replaced program's definition shows the zero-frequency sample instead.
  const int iob = ts[b].iob;
  const std::array<cplx, 3> us =
      m.legacy_spectra ? std::array<cplx, 3>{rt.gxs(1, iob), rt.gys(1, iob), rt.gzs(1, iob)} : ust;
  for (int c = 0; c < 3; ++c) rt.ust(c + 1, iob) = us[static_cast<std::size_t>(c)].real();
}

// The static spectra of every station, threaded over the stations.
void statics(const Reader& store, const Model& m, ResultTables& rt, int threads) {
  const std::vector<UnitStatic> ts = store.statics();
  const Slips sl(m, m.flt.slen * m.flt.dwid);
  const std::vector<cplx> se = static_windows(m);
  std::vector<std::size_t> from(static_cast<std::size_t>(m.obs.NOB) + 1, ts.size());
  for (std::size_t j = ts.size(); j-- > 0;) from[static_cast<std::size_t>(ts[j].iob - 1)] = j;
  for (int i = m.obs.NOB - 1; i >= 0; --i)
    from[static_cast<std::size_t>(i)] =
        std::min(from[static_cast<std::size_t>(i)], from[static_cast<std::size_t>(i) + 1]);
  parallel_for(m.obs.NOB, threads, [&](int i, int) {
    station_statics(m, store.run(), sl, se, ts, from[static_cast<std::size_t>(i)],
                    from[static_cast<std::size_t>(i) + 1], rt);
  });
}

// The dynamic terms of frequency number io at every station plus the static spectra: rt.gx,
// rt.gy, rt.gz of io; g is the frequency's responses (read here).
void dynamic_frequency(const Reader& store, const Model& m, const Slips& sl, int io,
                       std::vector<cplx>& g, ResultTables& rt) {
  const cplx iu(0, 1), om((io - 1) * m.freqf.dOM, m.freqf.omi);
  const int ntw = m.iflt.ntw, n2 = m.iflt.ngauss * m.iflt.ngauss, nob = m.obs.NOB;
  store.frequency(io, g);
  std::vector<cplx> w(static_cast<std::size_t>(ntw));
  for (int itw = 1; itw <= ntw; ++itw)
    w[itw - 1] =
        svfs(m, itw, io, om) * std::exp(iu * om * m.flt.dtw * static_cast<double>(itw - 1));
  const std::vector<std::array<double, 3>>& at = store.dynamic_points();
  const int ngp = static_cast<int>(at.size());
  std::vector<std::array<cplx, 3>> sum(static_cast<std::size_t>(nob));
  for (int kflt = 1; kflt <= m.iflt.NF; ++kflt) {
    if (!slips(m, kflt)) continue;
    cplx c[kRakes];
    for (int itw = 1; itw <= ntw; ++itw)
      for (int r = 0; r < kRakes; ++r) c[r] += sl(kflt, itw)[r] * w[itw - 1];
    for (int gp = (kflt - 1) * n2; gp < kflt * n2; ++gp) {
      const auto& p = at[static_cast<std::size_t>(gp)];
      const cplx edt = std::exp(iu * om * delay(m, kflt, p[0], p[1], p[2]));
      const cplx c0 = c[0] * edt, c1 = c[1] * edt;
      for (int iob = 0; iob < nob; ++iob) {
        const cplx* u = &g[(static_cast<std::size_t>(iob) * ngp + gp) * 6];
        auto& s = sum[static_cast<std::size_t>(iob)];
        for (int k = 0; k < 3; ++k) s[k] += c0 * u[k] + c1 * u[3 + k];
      }
    }
  }
  for (int iob = 1; iob <= nob; ++iob) {
    const auto& s = sum[static_cast<std::size_t>(iob - 1)];
    rt.gx(io, iob) = s[0] + rt.gxs(io, iob);
    rt.gy(io, iob) = s[1] + rt.gys(io, iob);
    rt.gz(io, iob) = s[2] + rt.gzs(io, iob);
  }
}

// Tabulates a slip velocity function of the types 4 to 6 and writes its tables into out.
void tabulate(Model& m, Log& log, const fs::path& out) {
  const TabOut to{out.string()};
  std::istringstream none;
  io::RecordReader keys(none, "standard input");
  if (m.iflt.ISVFunc == 4) ramp(m, log, to);
  if (m.iflt.ISVFunc == 5) miyatake(m, log, keys, to);
  if (m.iflt.ISVFunc == 6) yoffe(m, log, to);
}

}  // namespace

void apply_slip_table(Model& m, const fs::path& table) {
  // One title line, then per sub-fault: its number, the slips, the rakes, the extra delay.
  io::refuse_folder(table, table.string(), "a slip table");
  std::ifstream in(table);
  if (!in) throw InputError(table.string(), 0, "the slip table cannot be opened");
  io::RecordReader rd(in, table.string());
  rd.header("the title line of the slip table");
  const int ntw = m.iflt.ntw;
  const double pi2 = 8.0 * std::atan(1.0);
  std::vector<double> v(static_cast<std::size_t>(2 * ntw + 1));
  for (int j = 1; j <= m.iflt.NF; ++j) {
    int label = 0;
    std::vector<io::Field> fields{label};
    for (double& x : v) fields.emplace_back(x);
    rd.read(fields, "sub-fault number, " + std::to_string(ntw) + " slips (m), " +
                        std::to_string(ntw) + " rakes (deg) and the extra rupture delay (s)");
    if (label != j)
      throw InputError(table.string(), rd.line_number(),
                       "expected sub-fault number " + std::to_string(j) + ", found " +
                           std::to_string(label) + " (one line per sub-fault, in order)");
    for (int itw = 1; itw <= ntw; ++itw) {
      m.flt.FD(j, itw) = v[static_cast<std::size_t>(itw - 1)];
      m.flt.rak(j, itw) = v[static_cast<std::size_t>(ntw + itw - 1)] * pi2 / 360.0;
    }
    m.rantime.trand(j) = v.back();
  }
}

void check_match(const Reader& store, const Model& m, const std::string& slip_name) {
  const std::vector<Field> mine = fields_of(m);
  const std::vector<Field>& kept = store.fields();
  for (std::size_t f = 0; f < mine.size() && f < kept.size(); ++f) {
    const std::vector<double>&a = kept[f].v, &b = mine[f].v;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
      const std::string name =
          kept[f].name +
          (std::max(a.size(), b.size()) > 1 ? "(" + std::to_string(i + 1) + ")" : "");
      throw InputError(slip_name, 0,
                       "does not match the response store \"" + store.path().string() +
                           "\": " + name + " is " + shown(a, i) + " in the store, " + shown(b, i) +
                           " here (a store serves slip models of its own medium, fault "
                           "geometry, Gauss points, frequency grid and stations only)");
    }
  }
}

void scenario_tables(const Reader& store, const Model& m, ResultTables& rt, int threads) {
  const StoreRun& run = store.run();
  if (run.statics) statics(store, m, rt, threads);
  if (!run.dynamics) {
    rt.gx = rt.gxs;
    rt.gy = rt.gys;
    rt.gz = rt.gzs;
    return;
  }
  const std::vector<int> ios = frequencies(m, run.d);
  std::vector<int> dyn;
  std::copy_if(ios.begin(), ios.end(), std::back_inserter(dyn), [](int io) { return io != 1; });
  const Slips sl(m, 1.0);
  // One frequency's responses in memory per thread.
  std::vector<std::vector<cplx>> g(static_cast<std::size_t>(std::max(threads, 1)));
  parallel_for(static_cast<int>(dyn.size()), threads, [&](int i, int t) {
    dynamic_frequency(store, m, sl, dyn[static_cast<std::size_t>(i)],
                      g[static_cast<std::size_t>(t)], rt);
  });
  if (ios.empty() || ios.front() != 1) return;
  for (int iob = 1; iob <= m.obs.NOB; ++iob) {
    rt.gx(1, iob) = m.legacy_spectra ? rt.gxs(1, iob) : rt.gt0(1, iob);
    rt.gy(1, iob) = m.legacy_spectra ? rt.gys(1, iob) : rt.gt0(2, iob);
    rt.gz(1, iob) = m.legacy_spectra ? rt.gzs(1, iob) : rt.gt0(3, iob);
  }
}

int scenario_run(const ScenarioOptions& o, std::ostream& err) {
  std::ostringstream con;
  const fs::path& out = o.out;
  try {
    const Reader store(o.store);
    std::optional<Stations> stations;
    if (!o.stations.empty()) {
      stations = read_stations(o.stations, o.origin_lat, o.origin_lon);
      stations->file = o.stations;
    }
    fs::create_directories(out);
    std::ofstream check(out / "check-Mirox.csv", std::ios::trunc);
    if (!check) throw InputError((out / "check-Mirox.csv").string(), 0, "cannot be created");
    Log log(con, check);
    auto m = std::make_unique<Model>();
    m->legacy_spectra = store.run().legacy_spectra;
    m->causal_q = store.run().causal_q;
    m->intg.uniform = store.run().uniform;
    m->intg.tol = store.run().tolerance;
    indat(*m, o.slip.string(), log);
    if (stations) place_stations(*m, log, *stations);
    check_match(store, *m, o.slip.string());
    if (!o.table.empty()) apply_slip_table(*m, o.table);
    tabulate(*m, log, out);
    log.flush();
    auto rt = std::make_unique<ResultTables>(m->freqf.NOM + 1, m->obs.NOB, m->iflt.ntw);
    scenario_tables(store, *m, *rt, o.threads);
    const fs::path result = out / "quendal.dxyz";
    const std::string bytes = otdat(*m, *rt, result);
    io::write_whole_file(result, "result file", [&](std::ostream& out) { out << bytes; });
    write_description(*m, answers_of(store.run()), o.slip.string(), result, bytes,
                      stations ? &*stations : nullptr, store.run().statics ? &rt->ust : nullptr);
    return 0;
  } catch (const RunStop&) {
    err << "rudav-scenario: the slip model exceeds a limit of the program (see "
        << (out / "check-Mirox.csv").string() << ")\n";
    return 1;
  } catch (const InputError& e) {
    err << "rudav-scenario: " << e.what() << '\n';
    return 1;
  } catch (const fs::filesystem_error& e) {
    err << "rudav-scenario: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace rudav::store
