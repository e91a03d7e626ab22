// Builds input data files for tests: a small valid run by default, every record adjustable.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rudav::testing {

// One layer record.
struct Layer {
  double ro = 2.7, vp = 6000, qp = 10000, fp = 0, vs = 3464, qs = 10000, fs = 0, thk = 1000;
};

// Every record of an input data file, with the values of the bundled half-space example.
struct Deck {
  double dt = 0.0625, tmin = 0.5, omi = 0.1, fref = 1.0;
  int nt = 512, ifutt = 0;
  int NL = 1;
  std::vector<Layer> layers;  // layer l uses layers[l-1] when given, else the default layer
  double length = 3000, width = 2000;
  int NSTR = 3, NDIP = 2, ngauss = 2;
  double tdelay = 0, strike = 0, dip = 90, Vr = 2800, dtime = 0;
  int idum = 1;
  double xhyp = 1500, yhyp = 0, zhyp = 3500, xorg = 0, yorg = 0, zorg = 4000;
  int ntw = 2, ISVFunc = 1;
  double dtw = 0.5, fdt = 0.01, fmax = 0, Vm = 0, tr = 0, TauS = 0, TauR = 0;
  double rt1 = 0.25, rt2 = 0.25;
  int ipat = 1;
  // Slip (m) or, for pattern 3, moment (N m) of sub-fault j in window i; rake in degrees.
  std::function<double(int j, int i)> slip = [](int j, int i) {
    static const double s[] = {0.5, 1.0, 0.5, 0.25, 0.5, 0.25};
    return (j <= 6 ? s[j - 1] : 0.5) / i;
  };
  std::function<double(int j, int i)> rake = [](int, int) { return 0.0; };
  std::function<int(int i)> window_label = [](int i) { return i; };
  std::function<int(int j)> slip_label = [](int j) { return j; };
  double wkr1 = 40, wki1 = 20, cfac = 10;
  int nint1 = 64, nint2 = 32, N1 = 200, N2 = 400, isgn = 1;
  int NOB = 3;
  std::function<double(int p)> depth = [](int) { return 0.0; };  // z of observation point p
  std::function<int(int p)> point_label = [](int p) { return p; };

  // Text of the file. Line numbers of the records are fixed by the counts (see line_of).
  std::string text() const {
    std::ostringstream o;
    o.precision(17);
    o << "Test deck\nTime step, samples\n" << dt << ", " << nt << "\n";
    o << "Minimum period, omi\n" << tmin << ", " << omi << "\n";
    o << "Medium\nNL, ifutt, fref\n" << NL << ", " << ifutt << ", " << fref << "\n";
    o << "Layer, ro, vp, qp, fp, vs, qs, fs, thk\n";
    for (int l = 1; l <= NL; ++l) {
      const Layer y = l <= static_cast<int>(layers.size()) ? layers[l - 1] : Layer{};
      o << l << ", " << y.ro << ", " << y.vp << ", " << y.qp << ", " << y.fp << ", " << y.vs << ", "
        << y.qs << ", " << y.fs << ", " << y.thk << "\n";
    }
    o << "Fault\nLength, width, NSTR, NDIP, ngauss\n"
      << length << ", " << width << ", " << NSTR << ", " << NDIP << ", " << ngauss << "\n";
    o << "tdelay, strike, dip, Vr, dtime, idum\n"
      << tdelay << ", " << strike << ", " << dip << ", " << Vr << ", " << dtime << ", " << idum
      << "\n";
    o << "Hypocentre\n" << xhyp << ", " << yhyp << ", " << zhyp << "\n";
    o << "Origin\n" << xorg << ", " << yorg << ", " << zorg << "\n";
    o << "ntw, dtw, ISVFunc, fdt, fmax, Vm, tr, TauS, TauR\n"
      << ntw << ", " << dtw << ", " << ISVFunc << ", " << fdt << ", " << fmax << ", " << Vm << ", "
      << tr << ", " << TauS << ", " << TauR << "\n";
    o << "Window, RT1, RT2\n";
    for (int i = 1; i <= ntw; ++i) o << window_label(i) << ", " << rt1 << ", " << rt2 << "\n";
    o << "Pattern\n" << ipat << "\n";
    slips(o);
    o << "Static\nwkr1, nint1\n" << wkr1 << ", " << nint1 << "\n";
    o << "wki1, nint2\n" << wki1 << ", " << nint2 << "\n";
    o << "Dynamic\nN1\n" << N1 << "\nN2\n" << N2 << "\ncfac\n" << cfac << "\n";
    o << "Sign\nisgn\n" << isgn << "\n";
    o << "Points\nNOB\n" << NOB << "\nPoint, x, y, z\n";
    for (int p = 1; p <= NOB; ++p)
      o << point_label(p) << ", " << 1000.0 * p << ", " << 2000.0 << ", " << depth(p) << "\n";
    return o.str();
  }

  // Writes the text to `path`.
  void write(const std::filesystem::path& path) const { std::ofstream(path) << text(); }

 private:
  void slips(std::ostringstream& o) const {
    const int nf = NSTR * NDIP;
    if (ipat == 1) {
      o << "Slips\n";
      for (int j = 1; j <= nf; ++j) {
        o << slip_label(j);
        for (int i = 1; i <= ntw; ++i) o << ", " << slip(j, i);
        o << "\n";
      }
      o << "Rakes\n";
      for (int j = 1; j <= nf; ++j) {
        o << slip_label(j);
        for (int i = 1; i <= ntw; ++i) o << ", " << rake(j, i);
        o << "\n";
      }
      return;
    }
    for (int i = 1; i <= ntw; ++i) {
      o << "Map of window " << i << "\nColumns\n";
      map(o, slip, i);
      o << "Rakes of window " << i << "\n";
      map(o, rake, i);
    }
  }
  void map(std::ostringstream& o, const std::function<double(int, int)>& f, int i) const {
    for (int row = NDIP; row >= 1; --row) {
      o << NDIP - row + 1;
      for (int c = 1; c <= NSTR; ++c) o << ", " << f((row - 1) * NSTR + c, i);
      o << "\n";
    }
  }
};

// 1-based number of the first line of `text` that starts with `prefix` (0 when none).
inline int line_of(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string l;
  for (int n = 1; std::getline(in, l); ++n)
    if (l.rfind(prefix, 0) == 0) return n;
  return 0;
}

// The lines of a text (a final line end gives no extra empty line).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// A fresh empty folder under the system's temporary folder.
inline std::filesystem::path scratch_dir(const std::string& name) {
  std::random_device rd;
  const auto dir =
      std::filesystem::temp_directory_path() / ("rudav-" + name + "-" + std::to_string(rd()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The whole content of a file ("" when it does not exist).
// The temporary name under which a run of this process writes its output file `name` in `dir`
// until the run's files are made current together.
inline std::filesystem::path staged(const std::filesystem::path& dir, const std::string& name) {
  return dir / (name + ".part-" + std::to_string(::getpid()));
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace rudav::testing
