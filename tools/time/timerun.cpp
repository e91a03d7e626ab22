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
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/cores.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "description.hpp"
#include "geo.hpp"
#include "histories.hpp"
#include "input/indat.hpp"
#include "io/file_set.hpp"
#include "io/record_reader.hpp"
#include "measures.hpp"
#include "records/model.hpp"
#include "sac.hpp"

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
  std::string scale = "trace";
  std::string python;
  int threads = usable_cores();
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
                 "stla, stlo, evla, evlo of the SAC files (the positions of a run with a "
                 "station file come from its description instead)")
      ->type_name("LAT,LON");
  app.add_option("--lowpass", o.set.fcut, "zero-phase Butterworth low-pass, corner FC in Hz")
      ->type_name("FC")
      ->check(numcheck([](double x) { return x > 0; }, "needs a positive corner frequency"));
  app.add_option("--order", o.set.order, "order of the low-pass (default 4)")
      ->type_name("N")
      ->check(numcheck([](double x) { return x >= 1 && x <= 20 && x == std::floor(x); },
                       "takes an integer from 1 to 20"));
  app.add_flag(
      "--no-taper", [&o](std::int64_t) { o.set.taper = false; },
      "no band-limit taper (default: a cosine taper over the upper fifth of the band, to zero "
      "at its last frequency)");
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
  app.add_option("--scale", o.scale,
                 "amplitudes of the record section: trace (default, each trace to its own "
                 "peak), common (one scale for all), or a power P from 0 to 3 (one scale for "
                 "the amplitudes times distance^P, e.g. 1 for the spreading of body waves)")
      ->type_name("S")
      ->check([](const std::string& v) {
        char* end = nullptr;
        const double x = std::strtod(v.c_str(), &end);
        const bool power = !v.empty() && *end == '\0' && x >= 0 && x <= 3;
        return v == "trace" || v == "common" || power
                   ? std::string()
                   : std::string("takes trace, common or a power from 0 to 3");
      });
  app.add_flag(
      "--no-plot", [&o](std::int64_t) { o.plot = false; }, "no PNG pictures");
  app.add_option(
         "--threads", o.threads,
         "threads that rebuild and write the points (default: the cores the process may use)")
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
          << ": lengthen the record, with omi near 5/T (a larger omi*T multiplies every error "
             "of the spectra by exp(omi*T) at the end of the record; errors so grown, and "
             "ringing of spectra not small at the band's top, also show here: then use "
             "--lowpass)\n";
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

// The static displacement of point p in the output frame.
std::array<double, 3> static_offset(const RunInfo& info, const Frame& f, int p) {
  const Station& s = info.stations[static_cast<size_t>(p - 1)];
  return {s.ust[0], s.ust[1], f.zsign * s.ust[2]};
}

// Warns when the settled displacement u of point p differs from its static offset us by more
// than 1 % of the point's largest static offset component.
void offsetwarn(std::ostream& err, int p, const Frame& f, const Settled& u,
                const std::array<double, 3>& us) {
  const double top = std::max({std::fabs(us[0]), std::fabs(us[1]), std::fabs(us[2])});
  double d = 0;
  int worst = 0;
  for (int c = 0; c < 3; ++c)
    if (std::fabs(u.u[c] - us[c]) > d) {
      d = std::fabs(u.u[c] - us[c]);
      worst = c;
    }
  if (!(top > 0) || d <= 0.01 * top) return;
  err << "rudav-time: warning: point " << p << " " << f.kcmp[worst]
      << ": the settled displacement differs from the static offset by " << 100.0 * d / top
      << "% of the point's largest static offset (" << u.u[worst] << " m against " << us[worst]
      << " m): the spectra do not rebuild the final offset (see the README on omi and on "
         "the grid settings)\n";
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
  t.kstnm = s.station.empty() ? std::to_string(s.label) : s.station;
  t.knetwk = s.network;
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
  if (!std::isnan(s.latitude) && !std::isnan(info.evla)) {  // from the station file
    t.stla = static_cast<float>(s.latitude);
    t.stlo = static_cast<float>(s.longitude);
    t.evla = static_cast<float>(info.evla);
    t.evlo = static_cast<float>(info.evlo);
  } else if (origin) {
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

// The plot script, found from the running program: beside it (the build tree) or in
// ../share/rudav (an installed program); empty when neither holds it.
fs::path plot_script() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (const fs::path& p : {exe.parent_path() / "plot_time.py",
                            exe.parent_path().parent_path() / "share" / "rudav" / "plot_time.py"})
    if (fs::is_regular_file(p, ec)) return p;
  return {};
}

// Quotes a path for the shell.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The ground-motion tables of a run.
constexpr const char* kMotionTable = "ground_motion.csv";
constexpr const char* kSpectraTable = "response_spectra.csv";

// What the pictures show of every point: the tables of the plotted quantity and of the
// acceleration, the station names, distances (km) and azimuths (degrees); and where the
// pictures go: the response spectra table they are drawn from and each point's response
// spectrum and Fourier amplitude spectrum pictures.
struct PlotData {
  std::vector<fs::path> csvs, acc;
  std::vector<std::string> names;
  std::vector<double> dist, az;
  fs::path spectra;
  std::vector<fs::path> psa, fas;
};

// Numbers as one comma-separated argument ("nan" for unknown values).
std::string numlist(const std::vector<double>& v) {
  std::string d;
  for (double x : v) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%.10g", d.empty() ? "" : ",", x);
    d += b;
  }
  return d;
}

// Runs the plot script: the per-point picture `png` of the plotted quantity; when `section`
// is not empty, the record section; and each point's response spectrum and Fourier amplitude
// spectrum of acceleration (pd.psa, pd.fas). Returns the script's exit status.
int plot(const Options& o, const PlotData& pd, const fs::path& png, const fs::path& section) {
  std::string py = o.python;
  if (py.empty()) py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const int qi = static_cast<int>(std::find(qname, qname + 3, o.plotq) - qname);
  const fs::path script = plot_script();
  if (script.empty()) return -1;
  std::string cmd = quote(py) + " " + quote(script.string()) + " --png " + quote(png.string()) +
                    " --quantity " + qlong[qi] + " --unit " + quote(qunit[qi]);
  std::string list;
  for (const auto& n : pd.names) list += (list.empty() ? "" : ",") + n;
  cmd += " --names " + quote(list) + " --distances " + numlist(pd.dist) + " --azimuths " +
         numlist(pd.az) + " --spectra " + quote(pd.spectra.string());
  if (!section.empty()) {
    cmd += " --section " + quote(section.string()) + " --scale " + quote(o.scale);
    if (o.reduce > 0) cmd += " --reduce " + numlist({o.reduce});
  }
  for (const auto& c : pd.csvs) cmd += " " + quote(c.string());
  for (std::size_t i = 0; i < pd.acc.size(); ++i)
    cmd += " --acc " + quote(pd.acc[i].string()) + " --psa " + quote(pd.psa[i].string()) +
           " --fas " + quote(pd.fas[i].string());
  return std::system(cmd.c_str());
}

// Whether the text is a rudav input data file (the records read in full).
bool is_input_file(const std::string& bytes, const std::string& name) {
  auto m = std::make_unique<Model>();
  std::istringstream in(bytes);
  std::ostringstream sink1, sink2;
  Log quiet(sink1, sink2);
  io::RecordReader rd(in, name);
  try {
    indat_records(*m, quiet, rd);
  } catch (const RunStop&) {  // a capacity exceeded: read far enough to tell
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The result file's spectra; an input data file given in its place is named as such.
Dxyz rdresult(const std::string& bytes, const fs::path& file) {
  try {
    return rddxyz(bytes, file.string());
  } catch (const InputError&) {
    if (is_input_file(bytes, file.string()))
      throw InputError(file.string(), 0,
                       "this is an input data file, not a result: run rudav on it first");
    throw;
  }
}

// The exit status of the plot script when a picture cannot be written: 64 plus the error number.
constexpr int kPlotWriteFailed = 64;

// Draws the pictures of the plotted quantity, and each point's spectra, from the tables of
// `pd` into the set `files`; returns 0, or 2 when they could not be made (no python3 with
// matplotlib): the time histories and tables are made current all the same. A picture that
// cannot be written (a full disk) is a WriteError.
int pictures(const Options& o, io::FileSet& files, const RunInfo& info, PlotData& pd,
             std::ostream& out, std::ostream& err) {
  const std::string png = "time_histories_" + o.plotq + ".png";
  const std::string section = info.located ? "time_section_" + o.plotq + ".png" : "";
  std::vector<std::string> drawn = {png};  // every picture of the set
  if (!section.empty()) drawn.push_back(section);
  pd.spectra = files.stage(kSpectraTable);
  for (int p = 1; p <= static_cast<int>(pd.acc.size()); ++p) {
    for (const char* kind : {"_psa.png", "_fas.png"}) drawn.push_back(pstem(p) + kind);
    pd.psa.push_back(files.stage(pstem(p) + "_psa.png"));
    pd.fas.push_back(files.stage(pstem(p) + "_fas.png"));
  }
  const int rc = plot(o, pd, files.stage(png), section.empty() ? fs::path() : files.stage(section));
  const int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  if (code > kPlotWriteFailed && code < 128)
    throw WriteError(files.shown(png).string(), 0,
                     "the pictures could not be written: " + io::cause(code - kPlotWriteFailed));
  if (code != 0 || !fs::exists(files.stage(png)) ||
      (!section.empty() && !fs::exists(files.stage(section)))) {
    // The set holds no pictures then, not some of them.
    for (const std::string& name : drawn) files.drop(name);
    err << "rudav-time: the plot could not be made (python3 with matplotlib is needed, and "
           "plot_time.py beside the program or in ../share/rudav; --no-plot skips it)\n";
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
// (NNN three or more digits, c a component letter, q a quantity), a picture
// time_<histories|section>_<q>.png or pNNN_<psa|fas>.png, or a ground-motion table.
bool is_output(std::string_view name) {
  const auto quantity_then = [](std::string_view s, std::initializer_list<std::string_view> ends) {
    for (const char* q : qname)
      for (const std::string_view e : ends)
        if (s == std::string(q) + std::string(e)) return true;
    return false;
  };
  if (name == kMotionTable || name == kSpectraTable) return true;
  for (const std::string_view pic : {"time_histories_", "time_section_"})
    if (name.starts_with(pic) && quantity_then(name.substr(pic.size()), {".png"})) return true;
  if (!name.starts_with("p")) return false;
  std::size_t at = 1;
  while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
  if (at < 4 || at >= name.size() || name[at] != '_') return false;
  std::string_view rest = name.substr(at + 1);
  if (rest == "psa.png" || rest == "fas.png") return true;
  if (rest.size() > 2 && rest[1] == '_' &&
      std::string_view("nexyzu").find(rest[0]) != std::string_view::npos)
    rest.remove_prefix(2);
  return quantity_then(rest, {".sac", ".csv"});
}

// The output files of an earlier run in folder `dir` (SAC files and CSV tables pNNN_..., the
// pictures, the ground-motion tables): those the new run does not write again are removed when its
// files are made current, so that the folder never mixes two runs.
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

// What one point gives: its summary line, its warnings, its station name, distance (km) and
// azimuth (degrees; both NaN when the positions are unknown), its ground-motion measures, or
// the error that stopped it.
struct PointOut {
  std::string line, warn, name;
  double dist = std::nan(""), az = std::nan("");
  Measures gm;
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
  const Settled u = settled(tr[0], tr[1]);
  if (!u.found)
    warn << "rudav-time: warning: point " << p
         << ": the displacement does not settle within the record (even its flattest "
            "twentieth after the largest velocity varies by more than 1 % of it): its final offset "
            "is the last sample, uncertain\n";
  char line[300];
  int at = std::snprintf(line, sizeof line, "%d, %.5e, %.5e, %.5e", p, u.u[0], u.u[1], u.u[2]);
  if (info.located && info.stations[static_cast<size_t>(p - 1)].has_static) {
    const std::array<double, 3> us = static_offset(info, f, p);
    at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), ", %.5e, %.5e, %.5e",
                        us[0], us[1], us[2]);
    offsetwarn(warn, p, f, u, us);
  }
  std::snprintf(line + at, sizeof line - static_cast<size_t>(at), ", %.5e, %.5e, %.5e\n", peak[0],
                peak[1], peak[2]);
  po.warn = warn.str();
  po.line = line;
  const SacTrace st = station(info, origin, p);
  wrpoint(files, f, r, st, p, tr);
  po.name = st.knetwk.empty() ? st.kstnm : st.knetwk + "." + st.kstnm;
  if (info.located) {
    po.dist = st.dist;
    po.az = st.az;
  }
  po.gm = measures(tr, r.dt());
}

// Appends a CSV field: the number in the given form, or nothing for NaN.
void field(std::string& b, double v, const char* form = "%.6e") {
  b += ',';
  if (std::isnan(v)) return;
  char t[40];
  std::snprintf(t, sizeof t, form, v);
  b += t;
}

// Writes "ground_motion.csv" into the set `files`: per point its name, distance and azimuth,
// and the PGA, PGV and PGD of each component and their horizontal geometric mean.
void wrmotion(io::FileSet& files, const Frame& f, const std::vector<PointOut>& res) {
  std::string b = "point,station,distance (km),azimuth (deg)";
  const char* what[3] = {"PGA", "PGV", "PGD"};
  const char* unit[3] = {"m/s**2", "m/s", "m"};
  for (int q = 0; q < 3; ++q) {
    for (const char* t : f.title) b += std::string(",") + what[q] + " " + t + " (" + unit[q] + ")";
    b += std::string(",") + what[q] + " horizontal geometric mean (" + unit[q] + ")";
  }
  b += '\n';
  for (std::size_t i = 0; i < res.size(); ++i) {
    const PointOut& po = res[i];
    b += std::to_string(i + 1) + "," + po.name;
    field(b, po.dist, "%.4f");
    field(b, po.az, "%.3f");
    for (const auto* v : {&po.gm.pga, &po.gm.pgv, &po.gm.pgd}) {
      for (double x : *v) field(b, x);
      field(b, geomean((*v)[0], (*v)[1]));
    }
    b += '\n';
  }
  files.write(kMotionTable, "CSV table", b);
}

// Writes "response_spectra.csv" into the set `files`: per point a row for each component and
// one for the horizontal geometric mean, the 5 %-damped pseudo-spectral acceleration at every
// period of kPeriods.
void wrspectra(io::FileSet& files, const Frame& f, const std::vector<PointOut>& res) {
  std::string b = "point,station,component";
  for (double T : kPeriods) {
    char t[48];
    std::snprintf(t, sizeof t, ",PSA %g s (m/s**2)", T);
    b += t;
  }
  b += '\n';
  for (std::size_t i = 0; i < res.size(); ++i) {
    const Measures& m = res[i].gm;
    for (std::size_t c = 0; c < 4; ++c) {
      b += std::to_string(i + 1) + "," + res[i].name + "," +
           (c < 3 ? f.title[c] : "horizontal geometric mean");
      for (std::size_t k = 0; k < kPeriods.size(); ++k)
        field(b, c < 3 ? m.sa[c][k] : geomean(m.sa[0][k], m.sa[1][k]));
      b += '\n';
    }
  }
  files.write(kSpectraTable, "CSV table", b);
}

// The time histories of every point, dealt over --threads threads (each with its own
// rebuilder), with the summary lines and warnings printed in the order of the points, and the
// ground-motion tables, all into the set `files`; what the plots show goes to `pd` (the tables
// at their temporary names in the set). The files do not depend on the number of threads.
void histories(const Options& o, io::FileSet& files, const Frame& f, const RunInfo& info,
               const Dxyz& d, std::ostream& out, std::ostream& err, PlotData& pd) {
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
  const bool statics = info.located && std::all_of(info.stations.begin(), info.stations.end(),
                                                   [](const Station& st) { return st.has_static; });
  out << "point, settled displacement " << f.title[0] << ", " << f.title[1] << ", " << f.title[2]
      << " (m), ";
  if (statics)
    out << "static offset " << f.title[0] << ", " << f.title[1] << ", " << f.title[2] << " (m), ";
  out << "peak velocity " << f.title[0] << ", " << f.title[1] << ", " << f.title[2] << " (m/s)\n";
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
    pd.csvs.push_back(files.stage(pstem(p) + "_" + o.plotq + ".csv"));
    pd.acc.push_back(files.stage(pstem(p) + "_acc.csv"));
    pd.names.push_back(po.name);
    pd.dist.push_back(po.dist);
    pd.az.push_back(po.az);
  }
  wrmotion(files, f, res);
  wrspectra(files, f, res);
  out << "rudav-time: SAC files pNNN_<" << f.file[0] << "|" << f.file[1] << "|" << f.file[2]
      << ">_<disp|vel|acc>.sac and CSV tables pNNN_<disp|vel|acc>.csv in " << o.outdir.string()
      << "\n";
  out << "rudav-time: peak ground motions in ground_motion.csv, 5 % damped response spectra "
         "(0.01 to 10 s) in response_spectra.csv\n";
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
    Dxyz d = rdresult(bytes, o.file);
    const RunInfo info = runinfo(o, bytes, d);
    d.dOM = info.dOM;
    d.omi = info.omi;
    fs::create_directories(o.outdir);
    std::optional<io::FileSet> own;
    std::error_code ec;
    if (!reading || !fs::equivalent(source, o.outdir, ec)) own.emplace(o.outdir);
    io::FileSet& files = own ? *own : *reading;
    PlotData pd;
    histories(o, files, o.components == "neu" ? kNeu : kXyz, info, d, out, err, pd);
    int status = 0;
    if (o.plot) status = pictures(o, files, info, pd, out, err);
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
