// The accuracy report: the frequencies it recomputes, the refined settings, the comparison of
// the traces and the report itself.
#include "driver/accuracy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors.hpp"
#include "core/log.hpp"
#include "dynamics/dynamic_terms.hpp"
#include "io/whole_file.hpp"
#include "statics/hkqvws.hpp"

namespace rudav {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kWarnAbove = 0.01;  // a worst change above 1 % of the peak warns
constexpr double kTighter = 10;      // the refined run's tolerance is the run's divided by this
constexpr double kNodal = 1e-3;      // traces below this share of the point's largest are nodal
constexpr const char* kComponents[3] = {"x", "y", "z"};

// A number printed with `digits` significant digits, as a user reads it in a report.
std::string num(double v, int digits = 4) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*g", digits, v);
  return b;
}

// The frequency in Hz of frequency number io.
double hertz(const Model& m, int io) {
  return (io - 1) * m.freqf.dOM / kTwoPi;
}

// The point and component of the largest change of a stage.
struct Worst {
  int point = 0, comp = 0;
  TraceChange at;
};

// The largest change of stage s over every point and component.
Worst worst_of(const StageChange& s) {
  Worst w;
  for (std::size_t p = 0; p < s.points.size(); ++p)
    for (int c = 0; c < 3; ++c)
      if (w.point == 0 || s.points[p][c].rel > w.at.rel) {
        w.point = static_cast<int>(p) + 1;
        w.comp = c;
        w.at = s.points[p][c];
      }
  return w;
}

// The settings a user raises when the stage's worst change is too large.
const char* advice(const std::string& stage) {
  return stage == "static" ? "raise wkr1, wki1, nint1 and nint2 of the static integration"
                           : "lower --tolerance (on a fixed grid, raise N1, N2 and cfac)";
}

// The dynamic settings in words: N1, N2, cfac = crmin/cfin and the tolerance.
std::string dynamic_settings(const Model& m) {
  return "N1 " + std::to_string(m.intg.N1) + ", N2 " + std::to_string(m.intg.N2) + ", cfac " +
         num(m.intg.crmin / m.intg.cfin) + ", " +
         (m.intg.tol > 0 ? "tolerance " + num(m.intg.tol) : std::string("fixed grid"));
}

// The static settings in words.
std::string static_settings(const Model& m) {
  const Wvnums& w = m.wvnums;
  return "wkr1 " + num(w.wkr1) + ", wki1 " + num(w.wki1) + ", nint1 " + std::to_string(w.nint1) +
         ", nint2 " + std::to_string(w.nint2);
}

// The dynamic terms at the frequencies ios with the tolerance divided by kTighter and the
// finest grid that fits its capacity (N1 and N2 times 2, else 1.5, else 1.25, else as they are
// under error control), compared with the run's totals.
std::optional<StageChange> dynamic_change(const Model& m, Workspace& ws, const ResultTables& r,
                                          const DynamicChoices& d, const std::vector<int>& ios,
                                          int threads) {
  auto fine = std::make_unique<ResultTables>(r);
  for (const double factor : {2.0, 1.5, 1.25, 1.0}) {
    if (factor == 1.0 && !(m.intg.tol > 0)) break;  // a fixed grid refined by nothing
    const auto fm = refined_dynamic(m, factor);
    LogBuffer quiet;  // the refined run's text is not the run's: it is dropped
    try {
      hkqvwd_at(*fm, ws, quiet.log(), d, *fine, ios, threads);
    } catch (const RunStop&) {
      continue;  // the refined grid outgrew its capacity: refine less
    }
    if (m.sign.isgn == 1)  // the run's totals were conjugated for the result file
      for (const int io : ios)
        for (int p = 1; p <= m.obs.NOB; ++p) {
          fine->gx(io, p) = std::conj(fine->gx(io, p));
          fine->gy(io, p) = std::conj(fine->gy(io, p));
          fine->gz(io, p) = std::conj(fine->gz(io, p));
        }
    StageChange s =
        compare_traces(m, {&r.gx, &r.gy, &r.gz}, {&fine->gx, &fine->gy, &fine->gz}, ios);
    s.stage = "dynamic";
    s.refined = dynamic_settings(*fm);
    s.run = dynamic_settings(m);
    return s;
  }
  return std::nullopt;
}

// The static terms of every point with the refined static settings, compared with the run's:
// relative to the peaks of the total traces when the dynamic terms were computed (the static
// terms are a part of them, judged like the dynamic ones), else of the static traces.
StageChange static_change(const Model& m, Workspace& ws, const ResultTables& r,
                          const StaticChoices& k, int threads, bool totals) {
  const auto fm = refined_static(m);
  auto fine = std::make_unique<ResultTables>(m.freqf.NOM + 1, m.obs.NOB, m.iflt.ntw);
  LogBuffer quiet;
  hkqvws(*fm, ws, quiet.log(), k, *fine, threads);
  std::vector<int> ios;
  for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) ios.push_back(io);
  const std::array<const Mat1<cplx>*, 3> whole = {&r.gx, &r.gy, &r.gz};
  StageChange s = compare_traces(m, {&r.gxs, &r.gys, &r.gzs}, {&fine->gxs, &fine->gys, &fine->gzs},
                                 ios, totals ? &whole : nullptr);
  s.stage = "static";
  s.refined = static_settings(*fm);
  s.run = static_settings(m);
  return s;
}

}  // namespace

std::vector<int> accuracy_frequencies(int nom, int every) {
  std::vector<int> ios;
  if (nom < 1) return ios;
  // By default every frequency: the error of a grid changes fast with the frequency (a pole
  // that a panel does not resolve at one frequency is resolved at the next), so a sample of
  // the band misses the worst of it (every 4th frequency read 1.7 times too low in a test).
  if (every <= 0) every = 1;
  // The lowest frequency always: its grid ends at the smallest wavenumber omega/cfin, so it is
  // the one most sensitive to cfac.
  ios.push_back(2);
  for (int io = every + 1; io <= nom + 1; io += every)
    if (io > 2) ios.push_back(io);
  if (ios.empty() || ios.back() != nom + 1) ios.push_back(nom + 1);
  return ios;
}

std::unique_ptr<Model> refined_dynamic(const Model& m, double factor) {
  auto f = std::make_unique<Model>(m);
  f->intg.tol = m.intg.tol / kTighter;
  f->intg.N1 = static_cast<int>(std::lround(m.intg.N1 * factor));
  f->intg.N2 = static_cast<int>(std::lround(m.intg.N2 * factor));
  f->intg.cfin = m.intg.cfin / 1.5;
  return f;
}

std::unique_ptr<Model> refined_static(const Model& m) {
  auto f = std::make_unique<Model>(m);
  f->wvnums.wkr1 = 2.0 * m.wvnums.wkr1;
  f->wvnums.wkr0 = f->wvnums.wkr1 / 100000.0;
  f->wvnums.wki1 = 2.0 * m.wvnums.wki1;
  f->wvnums.nint1 = 2 * m.wvnums.nint1;
  f->wvnums.nint2 = 2 * m.wvnums.nint2;
  return f;
}

StageChange compare_traces(const Model& m, const std::array<const Mat1<cplx>*, 3>& run,
                           const std::array<const Mat1<cplx>*, 3>& fine,
                           const std::vector<int>& ios,
                           const std::array<const Mat1<cplx>*, 3>* peaks) {
  const std::array<const Mat1<cplx>*, 3>& of = peaks != nullptr ? *peaks : run;
  StageChange s;
  s.compared = static_cast<int>(ios.size());
  s.points.resize(static_cast<std::size_t>(m.obs.NOB));
  for (int p = 1; p <= m.obs.NOB; ++p) {
    std::array<double, 3> peak{};
    for (int c = 0; c < 3; ++c)
      for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io)
        peak[c] = std::max(peak[c], std::abs((*of[c])(io, p)));
    // A trace that vanishes by symmetry holds only rounding: it is measured against a
    // thousandth of the point's largest trace instead of its own peak.
    const double floor = kNodal * *std::max_element(peak.begin(), peak.end());
    for (int c = 0; c < 3; ++c) {
      const double scale = std::max(peak[c], floor);
      TraceChange& t = s.points[static_cast<std::size_t>(p - 1)][c];
      for (const int io : ios) {
        const double d = std::abs((*fine[c])(io, p) - (*run[c])(io, p));
        const double rel = scale > 0 ? d / scale : (d > 0 ? 1.0 : 0.0);
        if (t.io == 0 || rel > t.rel) t = {rel, io};
      }
    }
  }
  return s;
}

double write_accuracy_report(const Model& m, const std::vector<StageChange>& stages,
                             std::ostream& err, const std::filesystem::path& csv) {
  double worst_all = 0;
  for (const StageChange& s : stages) {
    err << "rudav: accuracy of the " << s.stage << " terms: " << s.compared
        << " frequencies recomputed with " << s.refined << " (the run: " << s.run << ")\n";
    err << "rudav:   point   x (% of peak, Hz)     y (% of peak, Hz)     z (% of peak, Hz)\n";
    for (std::size_t p = 0; p < s.points.size(); ++p) {
      char line[160];
      const auto& t = s.points[p];
      std::snprintf(line, sizeof line, "rudav: %7zu  %9.3g %9.4g   %9.3g %9.4g   %9.3g %9.4g\n",
                    p + 1, 100 * t[0].rel, hertz(m, t[0].io), 100 * t[1].rel, hertz(m, t[1].io),
                    100 * t[2].rel, hertz(m, t[2].io));
      err << line;
    }
    const Worst w = worst_of(s);
    err << "rudav: worst " << s.stage << " change: point " << w.point << ", component "
        << kComponents[w.comp] << ", " << num(100 * w.at.rel) << " % of its peak at "
        << num(hertz(m, w.at.io)) << " Hz\n";
    if (w.at.rel > kWarnAbove)
      err << "rudav: warning: the " << s.stage << " terms change by more than 1 % when the "
          << "integration is refined; " << advice(s.stage) << " and run again\n";
    worst_all = std::max(worst_all, w.at.rel);
  }
  io::write_whole_file(csv, "accuracy report", [&](std::ostream& o) {
    o << "stage,point,component,largest_change_percent_of_peak,at_frequency_hz\n";
    for (const StageChange& s : stages)
      for (std::size_t p = 0; p < s.points.size(); ++p)
        for (int c = 0; c < 3; ++c)
          o << s.stage << ',' << p + 1 << ',' << kComponents[c] << ','
            << num(100 * s.points[p][c].rel, 6) << ',' << num(hertz(m, s.points[p][c].io), 6)
            << '\n';
  });
  return worst_all;
}

void check_accuracy(const Model& m, Workspace& ws, const ResultTables& r,
                    const std::optional<StaticChoices>& k, const std::optional<DynamicChoices>& d,
                    int every, int threads, std::ostream& err, const std::filesystem::path& csv) {
  const long long evaluations = ws.nevd;
  std::vector<StageChange> stages;
  if (d && d->iout != 1) {
    const std::vector<int> ios = accuracy_frequencies(m.freqf.NOM, every);
    if (auto s = dynamic_change(m, ws, r, *d, ios, threads))
      stages.push_back(std::move(*s));
    else
      err << "rudav: accuracy: the wavenumber grid cannot be refined within its capacity of "
             "9913 points; the dynamic terms are not checked\n";
  }
  if (k && k->iout != 1) stages.push_back(static_change(m, ws, r, *k, threads, d && d->iout != 1));
  ws.nevd = evaluations;  // the run's own count
  if (stages.empty()) {
    err << "rudav: accuracy: no stage was computed, nothing to check\n";
    return;
  }
  write_accuracy_report(m, stages, err, csv);
}

}  // namespace rudav
