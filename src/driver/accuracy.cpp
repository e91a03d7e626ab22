// The accuracy report: the frequencies it recomputes, the refined settings, the comparison of
// the traces and the report itself.
#include "driver/accuracy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "io/whole_file.hpp"

namespace rudav {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kDefaultCount = 16;    // frequencies of the default check
constexpr double kWarnAbove = 0.01;  // a worst change above 1 % of the peak warns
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
                           : "raise N1 and N2 (and cfac for sources close to the receivers)";
}

}  // namespace

std::vector<int> accuracy_frequencies(int nom, int every) {
  std::vector<int> ios;
  if (nom < 1) return ios;
  if (every <= 0) {
    // About NOM/8 frequencies at most 16: each costs about two of the run's own.
    const int count = std::clamp(nom / 8, 1, kDefaultCount);
    every = std::max(1, (nom + count - 1) / count);
  }
  for (int io = every + 1; io <= nom + 1; io += every) ios.push_back(io);
  if (ios.empty() || ios.back() != nom + 1) ios.push_back(nom + 1);
  return ios;
}

std::unique_ptr<Model> refined_dynamic(const Model& m, double factor) {
  auto f = std::make_unique<Model>(m);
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
                           const std::vector<int>& ios) {
  StageChange s;
  s.compared = static_cast<int>(ios.size());
  s.points.resize(static_cast<std::size_t>(m.obs.NOB));
  for (int p = 1; p <= m.obs.NOB; ++p) {
    for (int c = 0; c < 3; ++c) {
      double peak = 0;
      for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io)
        peak = std::max(peak, std::abs((*run[c])(io, p)));
      TraceChange& t = s.points[static_cast<std::size_t>(p - 1)][c];
      for (const int io : ios) {
        const double d = std::abs((*fine[c])(io, p) - (*run[c])(io, p));
        const double rel = peak > 0 ? d / peak : (d > 0 ? 1.0 : 0.0);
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

}  // namespace rudav
