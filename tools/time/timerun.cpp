// The rudav-time program: arguments, output files, warnings and the plot.
#include "timerun.hpp"

#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/errors.hpp"
#include "description.hpp"
#include "geo.hpp"
#include "histories.hpp"
#include "io/file_set.hpp"
#include "sac.hpp"

#ifndef RUDAV_TIME_PLOT_SCRIPT
#define RUDAV_TIME_PLOT_SCRIPT "plot_time.py"
#endif

namespace rudav::timeh {

namespace fs = std::filesystem;

namespace {

// What the command line asks for.
struct Options {
  fs::path file = "quendal.dxyz";
  fs::path description;
  bool no_description = false;
  fs::path input;
  fs::path outdir = ".";
  int isgn = -1;  // -1: not given
  double dt = 0;  // 0: the run's own sampling
  std::string components = "neu";
  std::string origin;
  Settings set;
  std::string plotq = "disp";
  bool plot = true;
  double reduce = 0;
  std::string python;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
};

const char* qname[3] = {"disp", "vel", "acc"};
const char* qlong[3] = {"displacement", "velocity", "acceleration"};
const char* qunit[3] = {"m", "m/s", "m/s**2"};

// How the three components are written: seismological north, east, up, or the model's x, y
// and z down.
struct Frame {
  const char* file[3];   // in the file names
  const char* kcmp[3];   // SAC kcmpnm
  const char* title[3];  // CSV headers and messages
  float cmpinc[3];
  double zsign;  // the model's z times zsign is the third component
};
const Frame kNeu = {{"n", "e", "u"}, {"N", "E", "Z"}, {"north", "east", "up"}, {90, 90, 0}, -1.0};
const Frame kXyz = {{"x", "y", "z"}, {"X", "Y", "Z"}, {"x", "y", "z down"}, {90, 90, 180}, 1.0};

// A check for a number option: `ok` says whether the value is acceptable, `what` what it
// must be.
template <class Ok>
std::function<std::string(const std::string&)> numcheck(Ok ok, const char* what) {
  return [ok, what](const std::string& v) {
    char* end = nullptr;
    const double x = std::strtod(v.c_str(), &end);
    const bool num = !v.empty() && end == v.c_str() + v.size() && std::isfinite(x);
    return num && ok(x) ? std::string() : std::string(what);
  };
}

// Defines the command line of the program on `app`, filling `o`.
void define(CLI::App& app, Options& o) {
  app.description(
      "Turns the spectra of a rudav result file into time histories: SAC files, CSV tables and "
      "plots of displacement, velocity and acceleration at every observation point.");
  app.set_version_flag("--version", std::string("rudav-time ") + RUDAV_VERSION);
  app.add_option("result", o.file, "the result file of the run (default quendal.dxyz)")
      ->type_name("FILE");
  app.add_option("--description", o.description,
                 "the description file of the run (default: the result file's name with .json)")
      ->type_name("FILE");
  app.add_flag("--no-description", o.no_description,
               "use no description file: take the result file's rounded dOM and omi (or those "
               "of --input); needs --isgn or --input");
  app.add_option("--input", o.input,
                 "the run's input data file: exact dOM and omi, isgn, dt, the points and the "
                 "hypocentre for a result file without description (checked against the "
                 "description when there is one)")
      ->type_name("FILE");
  app.add_option("--isgn", o.isgn,
                 "1: the file holds conjugated spectra (the input file asked for the sign "
                 "change), 0: it does not; must agree with the description")
      ->type_name("N")
      ->check(CLI::IsMember({0, 1}));
  app.add_option("--dt", o.dt,
                 "sampling of the traces, s (default the run's dt); the record length nt*dt "
                 "must be a whole number of DT")
      ->type_name("DT")
      ->check(numcheck([](double x) { return x > 0; }, "needs a positive time step"));
  app.add_option("--components", o.components,
                 "neu: north (x), east (y), up (default); xyz: the model's x, y, z down")
      ->type_name("C")
      ->check(CLI::IsMember({"neu", "xyz"}));
  app.add_option("--origin", o.origin,
                 "(degrees): the geographic position of the model's x = y = 0, for "
                 "stla, stlo, evla, evlo of the SAC files")
      ->type_name("LAT,LON");
  app.add_option("--lowpass", o.set.fcut, "zero-phase Butterworth low-pass, corner FC in Hz")
      ->type_name("FC")
      ->check(numcheck([](double x) { return x > 0; }, "needs a positive corner frequency"));
  app.add_option("--order", o.set.order, "order of the low-pass (default 4)")
      ->type_name("N")
      ->check(numcheck([](double x) { return x >= 1 && x <= 20 && x == std::floor(x); },
                       "takes an integer from 1 to 20"));
  app.add_option("--shift", o.set.shift,
                 "delay every trace by S seconds; its time axis starts at -S")
      ->type_name("S")
      ->check(numcheck([](double) { return true; }, "needs a number of seconds"));
  app.add_option("--out", o.outdir, "folder of the output files (default the current one)")
      ->type_name("DIR");
  app.add_option("--plot", o.plotq, "quantity of the plots: disp, vel or acc (default disp)")
      ->type_name("Q")
      ->check(CLI::IsMember({"disp", "vel", "acc"}));
  app.add_option("--reduce", o.reduce,
                 "reduction velocity of the record section, m/s (time axis t - distance/V)")
      ->type_name("V")
      ->check(numcheck([](double x) { return x > 0; }, "needs a positive velocity"));
  app.add_flag(
      "--no-plot", [&o](std::int64_t) { o.plot = false; }, "no PNG pictures");
  app.add_option("--threads", o.threads,
                 "threads that rebuild and write the points (default: all cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  app.add_option("--python", o.python,
                 "the Python interpreter with matplotlib (default /usr/bin/python3)")
      ->type_name("PATH");
}

// The geographic origin of --origin, "LAT,LON".
LatLon rdorigin(const std::string& s) {
  LatLon o;
  char c = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%lf %c %lf %c", &o.lat, &c, &o.lon, &extra) != 3 || c != ',' ||
      !(std::fabs(o.lat) <= 90) || !(std::fabs(o.lon) <= 360))
    throw InputError("--origin", 0,
                     "expected LAT,LON in degrees (latitude -90 to 90, longitude -360 to 360), "
                     "found \"" +
                         s + "\"");
  return o;
}

// The run's values: from the description file unless declined, else from --input, else from
// the header with the stated --isgn.
RunInfo runinfo(const Options& o, std::string_view bytes, const Dxyz& d) {
  fs::path desc = o.description;
  if (desc.empty()) desc = fs::path(o.file).replace_extension(".json");
  std::error_code ec;
  RunInfo r;
  if (!o.no_description && (!o.description.empty() || fs::exists(desc, ec))) {
    r = rddesc(desc, o.file, bytes, d);
    if (!o.input.empty()) chkinput(rdinput(o.input, o.file, d), r, o.input);
  } else if (!o.input.empty()) {
    r = rdinput(o.input, o.file, d);
  } else if (o.no_description && o.isgn >= 0) {
    return fromheader(d, o.isgn);
  } else if (o.no_description) {
    throw InputError(o.file.string(), 0,
                     "--no-description needs --isgn 0 or 1 (1 when the run's input file asked "
                     "for the sign change) or the run's --input file");
  } else {
    throw InputError(desc.string(), 0,
                     "the description file of " + o.file.string() +
                         " is missing (rudav writes it beside the result file); without it the "
                         "exact dOM and omi, isgn, the sampling and the points are unknown: give "
                         "--description FILE, or the run's --input FILE, or --isgn N with "
                         "--no-description to accept the result file's rounded values");
  }
  if (o.isgn >= 0 && o.isgn != r.isgn)
    throw InputError(r.source, 0,
                     "--isgn " + std::to_string(o.isgn) + " contradicts the run's isgn " +
                         std::to_string(r.isgn));
  return r;
}

// File name stem of a point: p003.
std::string pstem(int p) {
  char b[16];
  std::snprintf(b, sizeof b, "p%03d", p);
  return b;
}

// Appends a number in the given form to a text buffer.
void put(std::string& b, double v, std::chars_format f, int prec) {
  char t[40];
  const auto r = std::to_chars(t, t + sizeof t, v, f, prec);
  b.append(t, r.ptr);
}

// Writes the CSV table `name` of the set `files`: time and the three components of one point
// and quantity.
void wrcsv(io::FileSet& files, const std::string& name, const Rebuilder& r, Qty q, const Frame& f,
           const std::vector<double> (&tr)[3]) {
  const char* u = qunit[static_cast<int>(q)];
  std::string b = "time (s)";
  for (const char* t : f.title) b += std::string(",") + t + " (" + u + ")";
  b += '\n';
  b.reserve(static_cast<size_t>(r.npts()) * 60 + 64);
  for (int j = 0; j < r.npts(); ++j) {
    const size_t i = static_cast<size_t>(j);
    put(b, r.b() + j * r.dt(), std::chars_format::fixed, 6);
    for (int c = 0; c < 3; ++c) {
      b += ',';
      put(b, tr[c][i], std::chars_format::scientific, 8);
    }
    b += '\n';
  }
  files.write(name, "CSV table", [&b](std::ostream& out) {
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  });
}

// Peak modulus of each component of one quantity's traces.
std::array<double, 3> peaks(const std::vector<double> (&tr)[3]) {
  std::array<double, 3> peak = {0, 0, 0};
  for (size_t c = 0; c < 3; ++c)
    for (double v : tr[c]) peak[c] = std::max(peak[c], std::fabs(v));
  return peak;
}

// Warns when a velocity trace of point p has not decayed, or a displacement trace has not
// settled, by the end of the record (vpeak: the velocity peaks; wrap: exp(-omi*T)).
void endwarn(std::ostream& err, int p, const Frame& f, const std::vector<double> (&tr)[3][3],
             const std::array<double, 3>& vpeak, double wrap) {
  const double ppeak = std::max({vpeak[0], vpeak[1], vpeak[2]});
  for (int c = 0; c < 3; ++c) {
    const double ratio = endratio(tr[1][c], ppeak);
    if (ratio > 0.01)
      err << "rudav-time: warning: point " << p << " " << f.kcmp[c]
          << ": the velocity has not decayed by the end of the record (" << 100.0 * ratio
          << "% of the point's peak in its last twentieth); motion past the record wraps "
             "onto its start with weight exp(-omi*T) = "
          << wrap
          << ": lengthen the record or raise omi (ringing of spectra cut at the Nyquist "
             "frequency also shows here: then use --lowpass)\n";
  }
  const std::array<double, 3> d = peaks(tr[0]);
  const double dpeak = std::max({d[0], d[1], d[2]});
  for (int c = 0; c < 3; ++c) {
    const double spread = endspread(tr[0][c], dpeak);
    if (spread > 0.01)
      err << "rudav-time: warning: point " << p << " " << f.kcmp[c]
          << ": the displacement has not settled by the end of the record (it varies by "
          << 100.0 * spread
          << "% of the point's peak over its last twentieth): its final offset and the "
             "removal of the wrapped offset are uncertain; spectra that are not small at "
             "the Nyquist frequency ring: use --lowpass (with --shift for its precursor)\n";
  }
}

// The SAC header fields of point p that do not depend on the component or the quantity: the
// station name, its position and depth, the hypocentre's depth, distance and azimuths, and
// the geographic positions when the origin is given.
SacTrace station(const RunInfo& info, const std::optional<LatLon>& origin, int p) {
  SacTrace t;
  t.kstnm = std::to_string(p);
  t.kevnm = "rudav";
  if (!info.located) return t;
  const Station& s = info.stations[static_cast<size_t>(p - 1)];
  t.kstnm = std::to_string(s.label);
  t.user[0] = static_cast<float>(s.x);
  t.user[1] = static_cast<float>(s.y);
  t.user[2] = static_cast<float>(s.z);
  t.stdp = static_cast<float>(s.z);
  t.evdp = static_cast<float>(info.hypo[2] / 1000.0);
  const Bearing b = bearing(info.hypo[0], info.hypo[1], s.x, s.y);
  t.dist = static_cast<float>(b.dist / 1000.0);
  t.az = static_cast<float>(b.az);
  t.baz = static_cast<float>(b.baz);
  t.gcarc = static_cast<float>(b.gcarc);
  if (origin) {
    const LatLon st = geographic(*origin, s.x, s.y),
                 ev = geographic(*origin, info.hypo[0], info.hypo[1]);
    t.stla = static_cast<float>(st.lat);
    t.stlo = static_cast<float>(st.lon);
    t.evla = static_cast<float>(ev.lat);
    t.evlo = static_cast<float>(ev.lon);
  }
  return t;
}

// Writes the SAC files and the CSV tables of point p into the set `files`.
void wrpoint(io::FileSet& files, const Frame& f, const Rebuilder& r, const SacTrace& st, int p,
             const std::vector<double> (&tr)[3][3]) {
  for (int q = 0; q < 3; ++q) {
    for (int c = 0; c < 3; ++c) {
      SacTrace t = st;
      t.delta = static_cast<float>(r.dt());
      t.b = static_cast<float>(r.b());
      t.idep = q == 0 ? kIdisp : q == 1 ? kIvel : kIacc;
      t.kcmpnm = f.kcmp[c];
      t.kuser0 = qunit[q];
      t.cmpaz = c == 1 ? 90.0f : 0.0f;
      t.cmpinc = f.cmpinc[c];
      wrsac(files, pstem(p) + "_" + f.file[c] + "_" + qname[q] + ".sac", t, tr[q][c]);
    }
    wrcsv(files, pstem(p) + "_" + qname[q] + ".csv", r, static_cast<Qty>(q), f, tr[q]);
  }
}

// Quotes a path for the shell.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the plot script on the CSV tables of the plotted quantity: the per-point picture `png`
// and, when `section` is not empty, the record section at the distances `dist` (km); returns
// the script's exit status.
int plot(const Options& o, const std::vector<fs::path>& csvs, const std::vector<std::string>& names,
         const fs::path& png, const fs::path& section, const std::vector<double>& dist) {
  std::string py = o.python;
  if (py.empty()) py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const int qi = static_cast<int>(std::find(qname, qname + 3, o.plotq) - qname);
  std::string cmd = quote(py) + " " + quote(RUDAV_TIME_PLOT_SCRIPT) + " --png " +
                    quote(png.string()) + " --quantity " + qlong[qi] + " --unit " +
                    quote(qunit[qi]);
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ",") + n;
  cmd += " --names " + quote(list);
  if (!section.empty()) {
    std::string d;
    for (double x : dist) {
      char b[32];
      std::snprintf(b, sizeof b, "%s%.17g", d.empty() ? "" : ",", x);
      d += b;
    }
    cmd += " --section " + quote(section.string()) + " --distances " + d;
    if (o.reduce > 0) {
      char b[32];
      std::snprintf(b, sizeof b, "%.17g", o.reduce);
      cmd += std::string(" --reduce ") + b;
    }
  }
  for (const auto& c : csvs) cmd += " " + quote(c.string());
  return std::system(cmd.c_str());
}

// The exit status of the plot script when a picture cannot be written: 64 plus the error number.
constexpr int kPlotWriteFailed = 64;

// Draws the pictures of the plotted quantity from the CSV tables `csvs` into the set `files`;
// returns 0, or 2 when they could not be made (no python3 with matplotlib): the time
// histories are made current all the same. A picture that cannot be written (a full disk) is
// a WriteError.
int pictures(const Options& o, io::FileSet& files, const RunInfo& info,
             const std::vector<fs::path>& csvs, const std::vector<std::string>& names,
             const std::vector<double>& dist, std::ostream& out, std::ostream& err) {
  const std::string png = "time_histories_" + o.plotq + ".png";
  const std::string section = info.located ? "time_section_" + o.plotq + ".png" : "";
  const int rc = plot(o, csvs, names, files.stage(png),
                      section.empty() ? fs::path() : files.stage(section), dist);
  const int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  if (code > kPlotWriteFailed && code < 128)
    throw WriteError(files.shown(png).string(), 0,
                     "the pictures could not be written: " + io::cause(code - kPlotWriteFailed));
  if (code != 0 || !fs::exists(files.stage(png)) ||
      (!section.empty() && !fs::exists(files.stage(section)))) {
    err << "rudav-time: the plot could not be made (python3 with matplotlib is needed; "
           "--no-plot skips it)\n";
    return 2;
  }
  out << "rudav-time: plot " << (o.outdir / png).string() << "\n";
  if (section.empty())
    out << "rudav-time: no record section: the points' positions are unknown without the "
           "description or the input data file\n";
  else
    out << "rudav-time: record section " << (o.outdir / section).string() << "\n";
  return 0;
}

// True when `name` is the name of an output file of the program: pNNN_[c_]<q>.sac or .csv
// (NNN three or more digits, c a component letter, q a quantity) or a picture
// time_<histories|section>_<q>.png.
bool is_output(std::string_view name) {
  const auto quantity_then = [](std::string_view s, std::initializer_list<std::string_view> ends) {
    for (const char* q : qname)
      for (const std::string_view e : ends)
        if (s == std::string(q) + std::string(e)) return true;
    return false;
  };
  for (const std::string_view pic : {"time_histories_", "time_section_"})
    if (name.starts_with(pic) && quantity_then(name.substr(pic.size()), {".png"})) return true;
  if (!name.starts_with("p")) return false;
  std::size_t at = 1;
  while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
  if (at < 4 || at >= name.size() || name[at] != '_') return false;
  std::string_view rest = name.substr(at + 1);
  if (rest.size() > 2 && rest[1] == '_' &&
      std::string_view("nexyzu").find(rest[0]) != std::string_view::npos)
    rest.remove_prefix(2);
  return quantity_then(rest, {".sac", ".csv"});
}

// The output files of an earlier run in folder `dir` (SAC files and CSV tables pNNN_..., the
// pictures): those the new run does not write again are removed when its files are made
// current, so that the folder never mixes two runs.
std::vector<std::string> stale_outputs(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (is_output(name)) names.push_back(name);
  }
  return names;
}

// Reads the command line; returns -1 to go on, else the exit status (help, version or an
// error, whose text went to out or err).
int options(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
  std::vector<std::string> rev(args.rbegin(), args.rend());
  try {
    app.parse(rev);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "rudav-time: " << e.what() << "\nRun with --help for more information.\n";
    return 1;
  }
  return -1;
}

// What one point gives: its summary line, its warnings, its station name and distance (km),
// or the error that stopped it.
struct PointOut {
  std::string line, warn, name;
  double dist = 0;
  std::exception_ptr fault;
};

// Rebuilds, checks and writes the traces of point p with the rebuilder r and the trace
// buffers tr of the calling thread; the texts go to po.
void onepoint(const Options& o, io::FileSet& files, const Frame& f, const RunInfo& info,
              const std::optional<LatLon>& origin, const Dxyz& d, Rebuilder& r, int p,
              std::vector<double> (&tr)[3][3], PointOut& po) {
  r.all(p, tr);
  for (auto& q : tr) {
    for (auto& c : q)
      for (double v : c)
        if (!std::isfinite(v))
          throw InputError(o.file.string(), 0,
                           "the time histories of point " + std::to_string(p) +
                               " are not finite numbers (exp(omi*t) grows to exp(" +
                               std::to_string(d.omi * 2.0 * std::numbers::pi / d.dOM) +
                               ") over the record: omi is too large for its length)");
    for (double& v : q[2]) v *= f.zsign;
  }
  const std::array<double, 3> peak = peaks(tr[1]);
  std::ostringstream warn;
  endwarn(warn, p, f, tr, peak, r.wrap());
  po.warn = warn.str();
  char line[200];
  std::snprintf(line, sizeof line, "%d, %.5e, %.5e, %.5e, %.5e, %.5e, %.5e\n", p, tr[0][0].back(),
                tr[0][1].back(), tr[0][2].back(), peak[0], peak[1], peak[2]);
  po.line = line;
  const SacTrace st = station(info, origin, p);
  wrpoint(files, f, r, st, p, tr);
  po.name = st.kstnm;
  po.dist = st.dist;
}

// The time histories of every point, dealt over --threads threads (each with its own
// rebuilder), with the summary lines and warnings printed in the order of the points; the
// CSV tables of the plotted quantity, the station names and distances (km) go to csvs, names
// and dist for the plots (the tables at their temporary names in the set `files`). The files do
// not depend on the number of threads.
void histories(const Options& o, io::FileSet& files, const Frame& f, const RunInfo& info,
               const Dxyz& d, std::ostream& out, std::ostream& err, std::vector<fs::path>& csvs,
               std::vector<std::string>& names, std::vector<double>& dist) {
  const std::optional<LatLon> origin =
      o.origin.empty() ? std::nullopt : std::optional<LatLon>(rdorigin(o.origin));
  Settings set = o.set;
  set.isgn = info.isgn;
  set.dt = o.dt > 0 ? o.dt : info.dt;
  const long long n = samples(d, set);
  const double T = 2.0 * std::numbers::pi / d.dOM;
  if (n < 2 || n > (1 << 24)) {
    char b[200];
    std::snprintf(b, sizeof b,
                  "the record length T = %.8g s must be a whole number (2 to 16777216) of "
                  "steps of %.8g s%s",
                  T, set.dt, o.dt > 0 ? "" : " (the run's dt)");
    throw InputError(o.dt > 0 ? "--dt" : info.source, 0, b);
  }
  for (const auto& w : chkset(d, set)) err << "rudav-time: warning: " << w << "\n";
  Rebuilder first(d, set);
  out << "rudav-time: " << d.NOB << " points, " << first.npts() << " samples of " << first.dt()
      << " s (record " << T << " s), omi " << d.omi << " rad/s, isgn " << set.isgn << " (from "
      << info.source << ")\n";
  out << "point, final displacement " << f.title[0] << ", " << f.title[1] << ", " << f.title[2]
      << " (m), peak velocity " << f.title[0] << ", " << f.title[1] << ", " << f.title[2]
      << " (m/s)\n";
  std::vector<PointOut> res(static_cast<size_t>(d.NOB));
  std::atomic<int> next{1};
  // Each thread takes the next point until none is left or one has failed.
  auto work = [&](Rebuilder& r) {
    std::vector<double> tr[3][3];
    for (int p; (p = next++) <= d.NOB;) {
      PointOut& po = res[static_cast<size_t>(p - 1)];
      try {
        onepoint(o, files, f, info, origin, d, r, p, tr, po);
      } catch (...) {
        po.fault = std::current_exception();
        next = d.NOB + 1;
      }
    }
  };
  std::vector<std::exception_ptr> faults(static_cast<size_t>(std::max(o.threads - 1, 0)));
  std::vector<std::thread> pool;
  for (size_t t = 0; t < faults.size() && static_cast<int>(t) + 1 < d.NOB; ++t) {
    try {
      pool.emplace_back([&, t] {
        try {
          Rebuilder r(d, set);
          work(r);
        } catch (...) {
          faults[t] = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      break;  // fewer threads: the points left go to those running
    }
  }
  work(first);
  for (auto& t : pool) t.join();
  for (const auto& e : faults)
    if (e) std::rethrow_exception(e);
  for (int p = 1; p <= d.NOB; ++p) {
    const PointOut& po = res[static_cast<size_t>(p - 1)];
    if (po.fault) std::rethrow_exception(po.fault);
    err << po.warn;
    out << po.line;
    csvs.push_back(files.stage(pstem(p) + "_" + o.plotq + ".csv"));
    names.push_back(po.name);
    dist.push_back(po.dist);
  }
  out << "rudav-time: SAC files pNNN_<" << f.file[0] << "|" << f.file[1] << "|" << f.file[2]
      << ">_<disp|vel|acc>.sac and CSV tables pNNN_<disp|vel|acc>.csv in " << o.outdir.string()
      << "\n";
}

}  // namespace

int timerun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Reads the options, the result file and the run's values, writes SAC and CSV files of every
  // point, warns, and plots.
  Options o;
  CLI::App app("", "rudav-time");
  define(app, o);
  if (const int rc = options(app, args, out, err); rc >= 0) return rc;
  try {
    // The result's folder is locked while it is read, so that a run of rudav cannot replace
    // the result and its description between the two reads, and a commit a killed run left
    // there is completed first; a folder that cannot hold a lock (read-only) is read as it is.
    std::optional<io::FileSet> reading;
    const fs::path source = o.file.parent_path().empty() ? fs::path(".") : o.file.parent_path();
    try {
      reading.emplace(source);
    } catch (const WriteError&) {
    }
    const std::string bytes = slurp(o.file, "result file", kMaxResultBytes);
    Dxyz d = rddxyz(bytes, o.file.string());
    const RunInfo info = runinfo(o, bytes, d);
    d.dOM = info.dOM;
    d.omi = info.omi;
    fs::create_directories(o.outdir);
    std::optional<io::FileSet> own;
    std::error_code ec;
    if (!reading || !fs::equivalent(source, o.outdir, ec)) own.emplace(o.outdir);
    io::FileSet& files = own ? *own : *reading;
    std::vector<fs::path> csvs;
    std::vector<std::string> names;
    std::vector<double> dist;
    histories(o, files, o.components == "neu" ? kNeu : kXyz, info, d, out, err, csvs, names, dist);
    int status = 0;
    if (o.plot) status = pictures(o, files, info, csvs, names, dist, out, err);
    out.flush();
    if (!out) throw WriteError("standard output", 0, "the console text could not be written");
    files.commit(stale_outputs(o.outdir));
    return status;
  } catch (const io::BusyError& e) {
    err << "rudav-time: " << e.what() << "\n";
    return 4;
  } catch (const WriteError& e) {
    err << "rudav-time: " << e.what() << "; no file is replaced\n";
    return 5;
  } catch (const std::bad_alloc&) {
    err << "rudav-time: not enough memory for the time histories; no file is replaced\n";
    return 5;
  } catch (const std::exception& e) {
    err << "rudav-time: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace rudav::timeh
