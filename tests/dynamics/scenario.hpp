// Small complete models for the dynamic-term driver tests, built in code: medium, fault,
// frequencies, settings, observation points and the pole lists: of a medium without Love modes,
// or the modes of the model's medium from the root finder of rudav-modes.
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dynamics/dynamic_terms.hpp"
#include "dynamics/poles.hpp"
#include "input/rayleigh.hpp"
#include "modes.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/workspace.hpp"
#include "statics/gauss.hpp"
#include "statics/hkqvws.hpp"

namespace rudav::testing {

// One layer: density, P velocity, S velocity, quality factors and thickness.
struct Lay {
  double ro, vp, vs, qp, qs, thk;
};

// A receiver position x, y, z (m).
struct Pt {
  double x, y, z;
};

// The model of one run and its result tables (large records: on the heap).
struct Job {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
  std::unique_ptr<ResultTables> rt;  // sized by build()
  std::ostringstream con, chk;
  Log log{con, chk};
};

// Fault and sampling settings of a test model.
struct Scene {
  std::vector<Lay> layers;
  std::vector<Pt> points;
  double dt = 0.1;
  int nt = 32;
  double tmin = 0.8;  // NOM = nt*dt/tmin
  double omi = 0.3;
  // Fault: origin at the end of the deepest edge, nstr x ndip sub-faults of slen x dwid.
  double xorg = 0, yorg = 0, zorg = 1500;
  double strike_deg = 20, dip_deg = 60, rake_deg = 70;
  double slen = 800, dwid = 700;
  int nstr = 1, ndip = 2, ngauss = 2;
  std::vector<double> slip;     // one per sub-fault (default 1 m each)
  int isvf = 1;                 // slip velocity function type
  double rt1 = 0.2, rt2 = 0.3;  // its two half rise-times (s)
  double vr = 2500;
  int n1 = 100, n2 = 100;
  double cfac = 5.0;
  double wkr1 = 5.0;
  int nint1 = 16, nint2 = 16;
};

// Fills the model of r from s; the slowest layer gives the Rayleigh velocity crmin.
inline void build(Job& r, const Scene& s) {
  Model& m = *r.m;
  m.strc.NL = static_cast<int>(s.layers.size());
  int slow = 1;
  for (int l = 1; l <= m.strc.NL; ++l) {
    const Lay& y = s.layers[static_cast<std::size_t>(l - 1)];
    m.strc.ro(l) = y.ro;
    m.strc.vp(l) = y.vp;
    m.strc.vs(l) = y.vs;
    m.strc.qp(l) = y.qp;
    m.strc.qs(l) = y.qs;
    m.strc.fp(l) = 0.5;
    m.strc.fs(l) = 0.5;
    m.strc.thk(l) = y.thk;
    if (y.vs < m.strc.vs(slow)) slow = l;
  }
  m.freqf.ifutt = 0;
  m.freqf.fref = 1.0;
  m.freqf.omi = s.omi;
  m.freqf.nom1 = 1;
  m.freqf.dOM = 2 * M_PI / (s.nt * s.dt);
  m.freqf.NOM = static_cast<int>(s.nt * s.dt / s.tmin);
  m.dtntsm.dt = s.dt;
  m.dtntsm.tmin = s.tmin;
  m.ntime.nt = s.nt;

  m.intg.crmin = frhf(m.strc.vp(slow), m.strc.vs(slow));
  m.intg.cfin = m.intg.crmin / s.cfac;
  m.intg.N1 = s.n1;
  m.intg.N2 = s.n2;
  m.intg.vpmax = m.intg.vsmax = 0;
  for (int l = 1; l <= m.strc.NL; ++l) {
    m.intg.vpmax = std::max(m.intg.vpmax, m.strc.vp(l));
    m.intg.vsmax = std::max(m.intg.vsmax, m.strc.vs(l));
  }
  m.wvnums.wkr1 = s.wkr1;
  m.wvnums.wkr0 = s.wkr1 / 100000;
  m.wvnums.wki1 = s.wkr1;
  m.wvnums.nint1 = s.nint1;
  m.wvnums.nint2 = s.nint2;

  Iflt& f = m.iflt;
  f.NSTR = s.nstr;
  f.NDIP = s.ndip;
  f.NF = s.nstr * s.ndip;
  f.ntw = 1;
  f.ngauss = s.ngauss;
  f.ISVFunc = s.isvf;
  f.ipat = 1;
  Flt& t = m.flt;
  t.size_for(f.NF, f.ntw);
  t.strike = s.strike_deg * M_PI / 180;
  t.dip = s.dip_deg * M_PI / 180;
  t.slen = s.slen;
  t.dwid = s.dwid;
  t.Vr = s.vr;
  t.dtw = 0;
  t.RT(1, 1) = s.rt1;
  t.RT(2, 1) = s.rt2;
  t.xorg = s.xorg;
  t.yorg = s.yorg;
  t.zorg = s.zorg;
  for (int j = 1; j <= f.NF; ++j) {
    t.FD(j, 1) = s.slip.empty() ? 1.0 : s.slip[static_cast<std::size_t>(j - 1)];
    t.rak(j, 1) = s.rake_deg * M_PI / 180;
  }
  // The hypocentre at the centre of the deepest sub-fault.
  const double sc = s.slen / 2, dc = s.dwid / 2;
  m.hypo.xhyp = t.xorg + sc * std::cos(t.strike) + dc * std::cos(t.dip) * std::sin(t.strike);
  m.hypo.yhyp = t.yorg + sc * std::sin(t.strike) - dc * std::cos(t.dip) * std::cos(t.strike);
  m.hypo.zhyp = t.zorg - dc * std::sin(t.dip);

  m.obs.NOB = static_cast<int>(s.points.size());
  for (int i = 1; i <= m.obs.NOB; ++i) {
    m.obs.xob(i) = s.points[static_cast<std::size_t>(i - 1)].x;
    m.obs.yob(i) = s.points[static_cast<std::size_t>(i - 1)].y;
    m.obs.zob(i) = s.points[static_cast<std::size_t>(i - 1)].z;
  }
  r.rt = std::make_unique<ResultTables>(m.freqf.NOM + 1, m.obs.NOB, f.ntw);
}

// The horizontal position of the single Gauss point of a one-point fault (ngauss 1, one
// sub-fault), formed as the dynamic driver forms it, so that a receiver can be put exactly on
// its vertical or at an exact distance and azimuth from it.
inline std::array<double, 2> epicentre(const Model& m) {
  const Flt& f = m.flt;
  double x = 0, y = 0;
  gposd(f, std::cos(f.strike), std::sin(f.strike), gmap(0, 0, f.slen),
        gmap(0, 0, std::cos(f.dip) * f.dwid), x, y);
  return {x, y};
}

// A fresh scratch folder: tests of several build trees may run at once on one machine, so the
// name carries the process id and the clock.
inline std::filesystem::path scratch(const std::string& name) {
  namespace fs = std::filesystem;
  const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path dir =
      fs::temp_directory_path() /
      ("rudav_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(t));
  fs::create_directories(dir);
  return dir;
}

// Writes the four phase-velocity files of a medium whose only mode is the Rayleigh wave of
// velocity cr at every frequency, and reads them with phsbrc.
inline void poles(Job& r, double cr) {
  namespace fs = std::filesystem;
  const fs::path dir = scratch("dyn_poles");
  std::ofstream mdl(dir / "mdl_dat"), mdr(dir / "mdr_dat"), pl(dir / "phsl1_dat"),
      pr(dir / "phsr1_dat");
  pr.precision(17);
  for (int io = 1; io <= r.m->freqf.NOM + 1; ++io) {
    mdl << "0\n";
    mdr << "0\n";
    pl << "0\n";
    pr << cr << "\n";
  }
  mdl.close();
  mdr.close();
  pl.close();
  pr.close();
  phsbrc(*r.m, *r.ws, r.log, dir);
  fs::remove_all(dir);
}

// Writes the four phase-velocity files of the model's medium and frequencies with the tables of
// rudav-modes and reads them with phsbrc.
inline void mode_poles(Job& r) {
  namespace fs = std::filesystem;
  modes::ModeInput inp;
  inp.strc = r.m->strc;
  inp.freqf = r.m->freqf;
  inp.dtntsm = r.m->dtntsm;
  inp.ntime = r.m->ntime;
  std::ostringstream con, chk;
  Log log(con, chk);
  auto tab = std::make_unique<modes::ModeTables>();
  modes::phsmod(inp, modes::ScanOpts{}, log, *tab);
  const fs::path dir = scratch("mode_poles");
  {
    std::ofstream mdl(dir / "mdl_dat"), mdr(dir / "mdr_dat"), pl(dir / "phsl1_dat"),
        pr(dir / "phsr1_dat");
    modes::wrphs(*tab, mdl, mdr, pl, pr);
  }
  phsbrc(*r.m, *r.ws, r.log, dir);
  fs::remove_all(dir);
}

// The static terms (point sources, fixed Gauss points) unless skipped, then the dynamic terms
// with the integrand combination icomb, on the poles already read.
inline void run_terms(Job& r, bool statics, int icomb) {
  if (statics) hkqvws(*r.m, *r.ws, r.log, StaticChoices{.nsgauss = 1}, *r.rt);
  hkqvwd(*r.m, *r.ws, r.log, DynamicChoices{.icomb = icomb}, *r.rt);
}

// The half-space poles (Rayleigh velocity crmin), then run_terms.
inline void run_stages(Job& r, bool statics, int icomb) {
  poles(r, r.m->intg.crmin);
  run_terms(r, statics, icomb);
}

inline constexpr Lay kHalf{2.5, 3464.0, 2000.0, 200.0, 100.0, 0.0};

// A homogeneous half-space and the same material cut into three layers over a half-space.
inline Scene half_space() {
  Scene s;
  s.layers = {kHalf};
  // On the surface, and inside the second layer of the layered twin (500 m to 1200 m).
  s.points = {{1500, 500, 0}, {1600, -300, 0}, {-800, 900, 800}};
  return s;
}
inline Scene identical_stack() {
  Scene s = half_space();
  Lay a = kHalf, b = kHalf;
  a.thk = 500;
  b.thk = 700;
  s.layers = {a, b, kHalf};
  return s;
}

// The largest difference of one component over all computed samples, relative to its largest
// value in a.
inline double reldiff(const Mat1<cplx>& a, const Mat1<cplx>& b, int nf, int nob) {
  double dmax = 0, amax = 0;
  for (int iob = 1; iob <= nob; ++iob)
    for (int io = 1; io <= nf; ++io) {
      amax = std::max(amax, std::abs(a(io, iob)));
      dmax = std::max(dmax, std::abs(a(io, iob) - b(io, iob)));
    }
  return dmax / amax;
}

}  // namespace rudav::testing
