// The rudav-time program: arguments, output files, warnings and the plot.
#include "timerun.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <ostream>
#include <sstream>

#include "core/errors.hpp"
#include "core/log.hpp"
#include "histories.hpp"
#include "input/indat.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"
#include "sac.hpp"

#ifndef RUDAV_TIME_PLOT_SCRIPT
#define RUDAV_TIME_PLOT_SCRIPT "plot_time.py"
#endif

namespace rudav::timeh {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: rudav-time [options] [result file (default quendal.dxyz)]\n"
    "  --input FILE     input data file of the run: point coordinates (SAC user0-2), isgn,\n"
    "                   and the exact dOM and omi (the result file rounds them)\n"
    "  --isgn N         1: the file holds conjugated spectra (input file asked for the sign\n"
    "                   change); 0: the program's own convention (default, or the input's)\n"
    "  --lowpass FC     zero-phase Butterworth low-pass, corner FC in Hz\n"
    "  --order N        order of the low-pass (default 4)\n"
    "  --shift S        delay every trace by S seconds; its time axis starts at -S\n"
    "  --out DIR        folder of the output files (default the current one)\n"
    "  --plot Q         quantity of the plot: disp, vel or acc (default disp)\n"
    "  --no-plot        no PNG\n"
    "  --python PATH    the Python interpreter with matplotlib (default /usr/bin/python3)\n";

struct Options {
  fs::path file = "quendal.dxyz";
  fs::path input;
  fs::path outdir = ".";
  bool isgn_given = false;
  Settings set;
  Qty plotq = Qty::disp;
  bool plot = true;
  std::string python;
};

const char* qname[3] = {"disp", "vel", "acc"};
const char* qlong[3] = {"displacement", "velocity", "acceleration"};
const char* qunit[3] = {"m", "m/s", "m/s**2"};
const char* cname[3] = {"x", "y", "z"};
const char* cupper[3] = {"X", "Y", "Z"};

// Parses a number argument; false when the text is not entirely a number.
bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

// Reads the options; returns an error text, empty when all is well.
std::string parse(const std::vector<std::string>& a, Options& o, bool& help) {
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& k = a[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= a.size()) return false;
      v = a[++i];
      return true;
    };
    std::string v;
    double x = 0;
    if (k == "-h" || k == "--help") {
      help = true;
    } else if (k == "--no-plot") {
      o.plot = false;
    } else if (k == "--input" || k == "--out" || k == "--python" || k == "--plot") {
      if (!value(v)) return k + " needs a value";
      if (k == "--input") o.input = v;
      if (k == "--out") o.outdir = v;
      if (k == "--python") o.python = v;
      if (k == "--plot") {
        const auto* q = std::find(qname, qname + 3, v);
        if (q == qname + 3) return "--plot takes disp, vel or acc";
        o.plotq = static_cast<Qty>(q - qname);
      }
    } else if (k == "--isgn" || k == "--lowpass" || k == "--order" || k == "--shift") {
      if (!value(v) || !number(v, x)) return k + " needs a number";
      if (k == "--isgn") {
        o.set.isgn = static_cast<int>(x);
        o.isgn_given = true;
      }
      if (k == "--lowpass") {
        if (!(x > 0)) return "--lowpass needs a positive corner frequency";
        o.set.fcut = x;
      }
      if (k == "--order") {
        if (x < 1 || x > 20 || x != std::floor(x)) return "--order takes an integer from 1 to 20";
        o.set.order = static_cast<int>(x);
      }
      if (k == "--shift") o.set.shift = x;
    } else if (!k.empty() && k[0] == '-') {
      return "unknown option " + k;
    } else {
      o.file = k;
    }
  }
  return {};
}

// The observation points of the input data file, read with the program's own reader.
struct Points {
  std::vector<double> x, y, z;
};

// Reads the input data file; takes its exact dOM and omi and its isgn (unless given) when it
// matches the result file. Returns the points (empty when they cannot be used).
Points rdpoints(Options& o, Dxyz& d, std::ostream& err) {
  auto m = std::make_unique<Model>();
  std::ifstream file(o.input);
  if (!file) throw InputError(o.input.string(), 0, "the input data file cannot be opened");
  std::ostringstream sink1, sink2;
  Log quiet(sink1, sink2);
  io::RecordReader rd(file, o.input.string());
  try {
    indat_records(*m, quiet, rd);
  } catch (const RunStop&) {
    throw InputError(o.input.string(), 0, "the input data file exceeds a capacity of the program");
  }
  const Freqf& f = m->freqf;
  const bool same = m->obs.NOB == d.NOB && f.NOM == d.NOM && std::fabs(f.dOM - d.dOM) <= 6e-7 &&
                    std::fabs(f.omi - d.omi) <= 6e-8;
  if (!same) {
    err << "rudav-time: warning: the input data file " << o.input.string()
        << " does not match the result file (NOB, NOM, dOM or omi differ); it is not used\n";
    return {};
  }
  d.dOM = f.dOM;
  d.omi = f.omi;
  if (!o.isgn_given) o.set.isgn = m->sign.isgn;
  Points p;
  for (int i = 1; i <= m->obs.NOB; ++i) {
    p.x.push_back(m->obs.xob(i));
    p.y.push_back(m->obs.yob(i));
    p.z.push_back(m->obs.zob(i));
  }
  return p;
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

// Writes the CSV table time, x, y, z of one point and quantity.
void wrcsv(const fs::path& path, const Rebuilder& r, Qty q, const std::vector<double> (&tr)[3]) {
  const char* u = qunit[static_cast<int>(q)];
  std::string b = std::string("time (s),x (") + u + "),y (" + u + "),z (" + u + ")\n";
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
  std::ofstream out(path, std::ios::trunc | std::ios::binary);
  out.write(b.data(), static_cast<std::streamsize>(b.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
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
void endwarn(std::ostream& err, int p, const std::vector<double> (&tr)[3][3],
             const std::array<double, 3>& vpeak, double wrap) {
  const double ppeak = std::max({vpeak[0], vpeak[1], vpeak[2]});
  for (int c = 0; c < 3; ++c) {
    const double ratio = endratio(tr[1][c], ppeak);
    if (ratio > 0.01)
      err << "rudav-time: warning: point " << p << " " << cupper[c]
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
      err << "rudav-time: warning: point " << p << " " << cupper[c]
          << ": the displacement has not settled by the end of the record (it varies by "
          << 100.0 * spread
          << "% of the point's peak over its last twentieth): its final offset and the "
             "removal of the wrapped offset are uncertain; spectra that are not small at "
             "the Nyquist frequency ring: use --lowpass (with --shift for its precursor)\n";
  }
}

// Writes the SAC files and the CSV tables of point p; the CSV table of the plotted quantity
// goes to csvs.
void wrpoint(const Options& o, const Rebuilder& r, const Points& pts, int p,
             const std::vector<double> (&tr)[3][3], std::vector<fs::path>& csvs) {
  for (int q = 0; q < 3; ++q) {
    for (int c = 0; c < 3; ++c) {
      SacTrace t;
      t.delta = static_cast<float>(r.dt());
      t.b = static_cast<float>(r.b());
      t.idep = q == 0 ? kIdisp : q == 1 ? kIvel : kIacc;
      t.kstnm = std::to_string(p);
      t.kcmpnm = cupper[c];
      t.kuser0 = qunit[q];
      t.kevnm = "rudav";
      t.cmpaz = c == 1 ? 90.0f : 0.0f;
      t.cmpinc = c == 2 ? 180.0f : 90.0f;
      if (static_cast<size_t>(p) <= pts.x.size()) {
        t.user[0] = static_cast<float>(pts.x[static_cast<size_t>(p - 1)]);
        t.user[1] = static_cast<float>(pts.y[static_cast<size_t>(p - 1)]);
        t.user[2] = static_cast<float>(pts.z[static_cast<size_t>(p - 1)]);
      }
      wrsac(o.outdir / (pstem(p) + "_" + cname[c] + "_" + qname[q] + ".sac"), t, tr[q][c]);
    }
    const fs::path csv = o.outdir / (pstem(p) + "_" + qname[q] + ".csv");
    wrcsv(csv, r, static_cast<Qty>(q), tr[q]);
    if (q == static_cast<int>(o.plotq)) csvs.push_back(csv);
  }
}

// Quotes a path for the shell.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the plot script on the CSV tables of the plotted quantity; returns its exit status.
int plot(const Options& o, const std::vector<fs::path>& csvs, const fs::path& png) {
  std::string py = o.python;
  if (py.empty()) py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const int qi = static_cast<int>(o.plotq);
  std::string cmd = quote(py) + " " + quote(RUDAV_TIME_PLOT_SCRIPT) + " --png " +
                    quote(png.string()) + " --quantity " + qlong[qi] + " --unit " +
                    quote(qunit[qi]);
  for (const auto& c : csvs) cmd += " " + quote(c.string());
  const int rc = std::system(cmd.c_str());
  return rc;
}

}  // namespace

int timerun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Reads the file, writes SAC and CSV files of every point, warns, and plots.
  Options o;
  bool help = false;
  if (const std::string e = parse(args, o, help); !e.empty()) {
    err << "rudav-time: " << e << "\n" << kUsage;
    return 1;
  }
  if (help) {
    out << kUsage;
    return 0;
  }
  try {
    Dxyz d = rddxyz(o.file);
    Points pts;
    if (!o.input.empty()) pts = rdpoints(o, d, err);
    for (const auto& w : chkset(d, o.set)) err << "rudav-time: warning: " << w << "\n";
    fs::create_directories(o.outdir);
    Rebuilder r(d, o.set);
    const double T = 2.0 * std::numbers::pi / d.dOM;
    out << "rudav-time: " << d.NOB << " points, " << r.npts() << " samples of " << r.dt()
        << " s (record " << T << " s), omi " << d.omi << " rad/s, isgn " << o.set.isgn << "\n";
    out << "point, final displacement x, y, z (m), peak velocity x, y, z (m/s)\n";
    std::vector<double> tr[3][3];
    std::vector<fs::path> csvs;
    for (int p = 1; p <= d.NOB; ++p) {
      r.all(p, tr);
      const std::array<double, 3> peak = peaks(tr[1]);
      endwarn(err, p, tr, peak, r.wrap());
      char line[200];
      std::snprintf(line, sizeof line, "%d, %.5e, %.5e, %.5e, %.5e, %.5e, %.5e\n", p,
                    tr[0][0].back(), tr[0][1].back(), tr[0][2].back(), peak[0], peak[1], peak[2]);
      out << line;
      wrpoint(o, r, pts, p, tr, csvs);
    }
    out << "rudav-time: SAC files pNNN_<x|y|z>_<disp|vel|acc>.sac and CSV tables "
           "pNNN_<disp|vel|acc>.csv in "
        << o.outdir.string() << "\n";
    if (o.plot) {
      const fs::path png =
          o.outdir / (std::string("time_histories_") + qname[static_cast<int>(o.plotq)] + ".png");
      fs::remove(png);
      if (plot(o, csvs, png) != 0 || !fs::exists(png)) {
        err << "rudav-time: the plot could not be made (python3 with matplotlib is needed; "
               "--no-plot skips it)\n";
        return 2;
      }
      out << "rudav-time: plot " << png.string() << "\n";
    }
  } catch (const InputError& e) {
    err << "rudav-time: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "rudav-time: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace rudav::timeh
