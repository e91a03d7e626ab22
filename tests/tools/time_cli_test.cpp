// The rudav-time program on synthetic result files: SAC files read back by independent
// readers, the CSV tables, the plots, the description file, the sampling asked, the
// wrap-around warning, damaged and bad input, and outputs that survive a failed write.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "histories.hpp"
#include "time_synth.hpp"
#include "timerun.hpp"

namespace rudav::timeh {
namespace {

namespace fs = std::filesystem;
using test::Pulse;

// A fresh folder for one test.
fs::path folder(const std::string& name) {
  const fs::path p = fs::path(RUDAV_BINARY_DIR) / "tools_time_tests" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Writes a result file in the program's own 5-digit layout.
void wrfile(const fs::path& path, const Dxyz& d) {
  std::ofstream f(path);
  wrdxyz(f, d, 5);
}

struct Outcome {
  int rc;
  std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int rc = timerun(args, out, err);
  return {rc, out.str(), err.str()};
}

// Output of a shell command, and its exit status.
int shell(const std::string& cmd, std::string& text) {
  text.clear();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool have(const std::string& cmd) {
  std::string t;
  return shell("command -v " + cmd + " >/dev/null 2>&1 && echo yes", t) == 0 && t == "yes\n";
}

std::string python() {
  return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Pulses of the example's sampling (dOM = 2*pi/32, NOM = 64, omi = 0.1, three points).
Pulse expulse(int p, int c) {
  return Pulse{0.01 * (c + 1) / p, 3.0 + p + c, 0.4};
}

// The example's run: dt 0.0625 s and nt 512 (four samples per step of the 2 Hz band's
// Nyquist sampling), isgn 1, its hypocentre and points, labelled 101 to 103.
const test::Run kRun = {2 * std::numbers::pi / 32,
                        0.1,
                        64,
                        1,
                        0.0625,
                        512,
                        {1500, 0, 3500},
                        {{101, 1500, 2000, 0}, {102, 1500, -4000, 0}, {103, 6000, 3000, 0}}};

const fs::path kExample =
    fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace" / "halfspace-in.csv";

// The example's result file as the program writes it for isgn = 1 (conjugated spectra), with
// its description beside it unless `described` is false.
fs::path exfile(const fs::path& dir, bool described = true) {
  const fs::path f = dir / "quendal.dxyz";
  wrfile(f, test::synth(kRun.dOM, kRun.NOM, kRun.omi, 3, expulse, true));
  if (described) test::wrdesc(f, test::describe(f, kRun));
  return f;
}

// The traces the tool computes for this file at the sampling dt, for comparison (the model's
// x, y and z down).
std::vector<double> expected(const fs::path& file, int p, int c, Qty q, double dt = 0.0625) {
  Dxyz d = rddxyz(file);
  d.dOM = kRun.dOM;  // the exact values the description gives
  Settings s;
  s.isgn = 1;
  s.dt = dt;
  Rebuilder r(d, s);
  std::vector<double> y;
  r.trace(p, c, q, y);
  return y;
}

// The samples of one CSV table, row by row (time and three components).
std::vector<std::array<double, 4>> rdcsv(const fs::path& path, std::string& head) {
  std::ifstream in(path);
  std::getline(in, head);
  std::vector<std::array<double, 4>> rows;
  for (std::string l; std::getline(in, l);) {
    std::array<double, 4> r{};
    EXPECT_EQ(std::sscanf(l.c_str(), "%lf,%lf,%lf,%lf", &r[0], &r[1], &r[2], &r[3]), 4) << l;
    rows.push_back(r);
  }
  return rows;
}

TEST(TimeCli, SacFilesReadBackByDebiansMiniSeedConverters) {
  // sac2mseed (package sac2mseed) reads our SAC file into miniSEED with 32-bit float samples;
  // mseed2sac (package mseed2sac) writes it back as alphanumeric SAC, which we parse here.
  if (!have("sac2mseed") || !have("mseed2sac"))
    GTEST_SKIP() << "Debian packages sac2mseed and mseed2sac are not installed";
  const fs::path dir = folder("sac_mseed");
  const fs::path file = exfile(dir);
  const Outcome r = run({file.string(), "--out", (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  struct Pick {
    int p, c;
    Qty q;
    const char* name;
  };
  for (const Pick& k : {Pick{2, 1, Qty::vel, "p002_e_vel"}, Pick{3, 2, Qty::disp, "p003_u_disp"},
                        Pick{1, 0, Qty::acc, "p001_n_acc"}}) {
    const fs::path ms = dir / (std::string(k.name) + ".mseed");
    const fs::path asc = dir / (std::string(k.name) + "_asc");
    fs::create_directories(asc);
    std::string text;
    ASSERT_EQ(shell("sac2mseed -n XX -e 4 -o '" + ms.string() + "' '" +
                        (dir / "out" / (std::string(k.name) + ".sac")).string() + "' 2>&1",
                    text),
              0)
        << text;
    ASSERT_EQ(shell("cd '" + asc.string() + "' && mseed2sac -f 1 '" + ms.string() + "' 2>&1", text),
              0)
        << text;
    ASSERT_EQ(std::distance(fs::directory_iterator(asc), fs::directory_iterator()), 1);
    std::ifstream in(fs::directory_iterator(asc)->path());
    // Alphanumeric SAC: 70 reals, 40 integers, then 8 lines of text fields, then the samples.
    std::vector<double> f(70);
    std::vector<long> iv(40);
    for (double& x : f) in >> x;
    for (long& x : iv) in >> x;
    std::string line;
    std::getline(in, line);
    std::vector<std::string> kl(8);
    for (auto& l : kl) std::getline(in, l);
    std::vector<double> y;
    for (double x; in >> x;) y.push_back(x);
    const std::vector<double> want = expected(file, k.p, k.c, k.q);
    const double up = k.c == 2 ? -1.0 : 1.0;  // up is minus the model's z
    EXPECT_FLOAT_EQ(f[0], 0.0625f) << "delta";
    EXPECT_EQ(iv[9], 512) << "npts";
    EXPECT_EQ(kl[0].substr(0, 8), std::to_string(100 + k.p) + std::string(5, ' ')) << "station";
    EXPECT_EQ(kl[6].substr(16, 8), std::string("NEZ").substr(k.c, 1) + std::string(7, ' '))
        << "component";
    ASSERT_EQ(y.size(), want.size());
    double peak = 0;
    for (double v : want) peak = std::max(peak, std::fabs(v));
    for (size_t j = 0; j < y.size(); ++j)
      EXPECT_NEAR(y[j], up * want[j], 1e-6 * peak) << k.name << " sample " << j;
  }
}

TEST(TimeCli, SacHeaderReadByAnIndependentStructReader) {
  // Python's struct module reads the SAC layout (70 floats, 40 integers, 192 bytes of text,
  // little-endian) written out here, not with our code; every header field the package
  // promises is compared, and the samples bit for bit as 32-bit floats. The description gives
  // isgn 1, the sampling, the labels and the positions; --origin places x = y = 0 at 45 N,
  // 10 E. One run in the seismological convention, one in the model's.
  if (!have(python())) GTEST_SKIP() << "python3 is not installed";
  const fs::path dir = folder("sac_struct");
  const fs::path file = exfile(dir);
  for (const char* frame : {"neu", "xyz"}) {
    const Outcome r = run({file.string(), "--out", (dir / frame).string(), "--no-plot", "--shift",
                           "2", "--origin", "45,10", "--components", frame});
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  const fs::path script = dir / "rdsac.py";
  std::ofstream(script) << R"(import struct, sys
b = open(sys.argv[1], 'rb').read()
f = struct.unpack('<70f', b[0:280]); i = struct.unpack('<40i', b[280:440]); k = b[440:632].decode()
n = i[9]
y = struct.unpack('<%df' % n, b[632:632 + 4 * n])
assert len(b) == 632 + 4 * n
print('delta', repr(f[0])); print('b', repr(f[5])); print('e', repr(f[6]))
print('cmpaz', f[57]); print('cmpinc', f[58]); print('user', f[40], f[41], f[42])
print('npts', n); print('nvhdr', i[6]); print('iftype', i[15]); print('idep', i[16]); print('leven', i[35])
print('lcalda', i[38])
print('kstnm', k[0:8].strip()); print('kcmpnm', k[160:168].strip()); print('kuser0', k[136:144].strip())
print('geo', ' '.join('%.5f' % f[w] for w in (31, 32, 35, 36)))
print('dist', ' '.join('%.4f' % f[w] for w in (50, 51, 52, 53, 38, 34)))
print('y', ' '.join(repr(v) for v in y))
)";
  struct Pick {
    const char* frame;
    int p, c;
    Qty q;
    const char* name;
    int idep;
    const char* unit;
    const char* kcmp;
    const char* cmp;   // cmpaz, cmpinc
    const char* user;  // the point's coordinates in the model
    double lat, east;  // the point's latitude (111.195 km per degree of the 6371 km sphere)
                       // and its distance east of the origin, km
    const char* dist;  // dist (km), az, baz, gcarc (degrees), evdp (km), stdp (m)
  };
  const double km = 6371 * std::numbers::pi / 180;
  for (const Pick& k :
       {Pick{"neu", 2, 1, Qty::vel, "p002_e_vel", 7, "m/s", "E", "90.0 90.0", "1500.0 -4000.0 0.0",
             45 + 1.5 / km, -4, "4.0000 270.0000 90.0000 0.0360 3.5000 0.0000"},
        Pick{"neu", 3, 2, Qty::disp, "p003_u_disp", 6, "m", "Z", "0.0 0.0", "6000.0 3000.0 0.0",
             45 + 6 / km, 3, "5.4083 33.6901 213.6901 0.0486 3.5000 0.0000"},
        Pick{"neu", 1, 0, Qty::acc, "p001_n_acc", 8, "m/s**2", "N", "0.0 90.0", "1500.0 2000.0 0.0",
             45 + 1.5 / km, 2, "2.0000 90.0000 270.0000 0.0180 3.5000 0.0000"},
        Pick{"xyz", 3, 2, Qty::disp, "p003_z_disp", 6, "m", "Z", "0.0 180.0", "6000.0 3000.0 0.0",
             45 + 6 / km, 3, "5.4083 33.6901 213.6901 0.0486 3.5000 0.0000"}}) {
    std::string text;
    ASSERT_EQ(shell(python() + " '" + script.string() + "' '" +
                        (dir / k.frame / (std::string(k.name) + ".sac")).string() + "' 2>&1",
                    text),
              0)
        << text;
    std::istringstream in(text);
    std::map<std::string, std::string> h;
    for (std::string l; std::getline(in, l);)
      h[l.substr(0, l.find(' '))] = l.substr(l.find(' ') + 1);
    EXPECT_EQ(h["delta"], "0.0625");
    EXPECT_EQ(h["b"], "-2.0");
    EXPECT_EQ(h["e"], "29.9375");
    EXPECT_EQ(h["npts"], "512");
    EXPECT_EQ(h["nvhdr"], "6");
    EXPECT_EQ(h["iftype"], "1");
    EXPECT_EQ(h["leven"], "1");
    EXPECT_EQ(h["lcalda"], "0");
    EXPECT_EQ(h["idep"], std::to_string(k.idep));
    EXPECT_EQ(h["kstnm"], std::to_string(100 + k.p));
    EXPECT_EQ(h["kcmpnm"], k.kcmp);
    EXPECT_EQ(h["kuser0"], k.unit);
    EXPECT_EQ(h["cmpaz"] + " " + h["cmpinc"], k.cmp);
    EXPECT_EQ(h["user"], k.user);
    EXPECT_EQ(h["dist"], k.dist) << k.name;
    double g[4];
    ASSERT_EQ(std::sscanf(h["geo"].c_str(), "%lf %lf %lf %lf", &g[0], &g[1], &g[2], &g[3]), 4);
    EXPECT_NEAR(g[0], k.lat, 2e-5) << "stla";
    // Longitude: the eastward distance over the parallel of the mean latitude.
    const double mid = (45 + k.lat) / 2 * std::numbers::pi / 180;
    EXPECT_NEAR(g[1], 10 + k.east / (km * std::cos(mid)), 2e-5) << "stlo";
    EXPECT_NEAR(g[2], 45 + 1.5 / km, 2e-5) << "evla";
    EXPECT_NEAR(g[3], 10.0, 2e-5) << "evlo";
    // Samples: the shifted trace at labelled time t is the motion at t (up: minus the
    // model's z), with the description's isgn 1 undoing the conjugation.
    std::istringstream ys(h["y"]);
    std::vector<double> y;
    for (double v; ys >> v;) y.push_back(v);
    ASSERT_EQ(y.size(), 512u);
    const Pulse gp = expulse(k.p, k.c);
    const double sign = std::string(k.frame) == "neu" && k.c == 2 ? -1.0 : 1.0;
    double peak = 0, err = 0;
    for (size_t j = 0; j < y.size(); ++j) {
      const double t = -2.0 + 0.0625 * static_cast<double>(j);
      const double e = k.q == Qty::disp ? gp.disp(t) : k.q == Qty::vel ? gp.vel(t) : gp.acc(t);
      peak = std::max(peak, std::fabs(e));
      err = std::max(err, std::fabs(y[j] - sign * e));
    }
    EXPECT_LT(err / peak, 2e-4) << k.name;  // the file's five digits and 32-bit samples
  }
}

TEST(TimeCli, CsvTablesAndSummaryHoldTheFinalOffsets) {
  // Without a description the stated isgn and the header's rounded values are used, at the
  // header's own sampling (2*NOM samples); the header names the components.
  const fs::path dir = folder("csv");
  const fs::path file = exfile(dir, false);
  const Outcome r = run({file.string(), "--isgn", "1", "--no-description", "--out",
                         (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string head;
  const auto rows = rdcsv(dir / "out" / "p002_disp.csv", head);
  EXPECT_EQ(head, "time (s),north (m),east (m),up (m)");
  ASSERT_EQ(rows.size(), 128u);
  // Without the description the record length comes from dOM as printed (0.196350).
  EXPECT_NEAR(rows.back()[0], 127 * 2 * std::numbers::pi / (128 * 0.19635), 1e-6);
  for (int c = 0; c < 3; ++c) {
    const double final = (c == 2 ? -1 : 1) * expulse(2, c).disp(1e9);
    EXPECT_NEAR(rows.back()[c + 1], final, 2e-4 * std::fabs(final)) << "component " << c;
  }
  EXPECT_NE(r.out.find("point, settled displacement north, east, up (m), peak velocity"),
            std::string::npos);
}

TEST(TimeCli, SummaryStatesTheStaticOffsetBesideTheSettledDisplacement) {
  // The description gives each point's static displacement (model frame, z down): the summary
  // shows it beside the settled displacement (north, east, up), and a point whose settled
  // displacement is 5 % off its static offset is named in a warning.
  const fs::path dir = folder("static_offset");
  const fs::path file = exfile(dir);
  nlohmann::json j = test::describe(file, kRun);
  for (int p = 1; p <= 3; ++p) {
    const double scale = p == 3 ? 1.05 : 1.0;
    j["points"][p - 1]["static_displacement"] = {{"x", scale * expulse(p, 0).disp(1e9)},
                                                 {"y", scale * expulse(p, 1).disp(1e9)},
                                                 {"z", scale * expulse(p, 2).disp(1e9)}};
  }
  test::wrdesc(file, j);
  const Outcome r = run({file.string(), "--out", (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.find("point, settled displacement north, east, up (m), static offset north, "
                       "east, up (m), peak velocity north, east, up (m/s)"),
            std::string::npos)
      << r.out;
  for (int p = 1; p <= 3; ++p) {
    const std::size_t at = r.out.find("\n" + std::to_string(p) + ", ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double v[9];
    ASSERT_EQ(std::sscanf(r.out.c_str() + at + 3, "%lf, %lf, %lf, %lf, %lf, %lf, %lf, %lf, %lf",
                          &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]),
              9);
    for (int c = 0; c < 3; ++c) {
      const double final = (c == 2 ? -1 : 1) * expulse(p, c).disp(1e9);
      EXPECT_NEAR(v[c], final, 1e-4 * std::fabs(final)) << "point " << p << " component " << c;
      EXPECT_NEAR(v[3 + c], (p == 3 ? 1.05 : 1.0) * final, 1e-5 * std::fabs(final));
    }
  }
  EXPECT_EQ(r.err.find("point 1 "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("point 2 "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("point 3 Z: the settled displacement differs from the static offset"),
            std::string::npos)
      << r.err;
}

// The whole content of a file.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// The fields of one CSV line.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream in(line);
  for (std::string x; std::getline(in, x, ',');) f.push_back(x);
  if (!line.empty() && line.back() == ',') f.emplace_back();
  return f;
}

TEST(TimeCli, GroundMotionTablesHoldThePeaksAndTheSpectra) {
  // ground_motion.csv: each point's distance and azimuth from the epicentre and the peaks of
  // its traces' tables, the horizontal geometric mean sqrt(north * east); response_spectra.csv:
  // four rows per point, PSA at 0.01 s equal to the PGA (the oscillator follows the ground).
  const fs::path dir = folder("motion");
  const fs::path file = exfile(dir);
  const Outcome r = run({file.string(), "--out", (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  std::ifstream gm(dir / "out" / "ground_motion.csv"), rs(dir / "out" / "response_spectra.csv");
  std::string line;
  std::getline(gm, line);
  EXPECT_EQ(fields(line).size(), 16u);
  EXPECT_EQ(line.rfind("point,station,distance (km),azimuth (deg),PGA north (m/s**2)", 0), 0u);
  std::getline(rs, line);
  ASSERT_EQ(fields(line).size(), 3 + 21u);
  EXPECT_EQ(fields(line)[3], "PSA 0.01 s (m/s**2)");
  const double where[3][2] = {
      {2.0, 90.0},
      {4.0, 270.0},
      {std::hypot(4.5, 3.0), std::atan2(3.0, 4.5) * 180 / std::numbers::pi}};
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    std::getline(gm, line);
    const std::vector<std::string> g = fields(line);
    ASSERT_EQ(g.size(), 16u) << line;
    EXPECT_EQ(g[1], std::to_string(100 + p));
    EXPECT_NEAR(std::stod(g[2]), where[p - 1][0], 1e-4);
    EXPECT_NEAR(std::stod(g[3]), where[p - 1][1], 1e-3);
    for (int q = 0; q < 3; ++q) {
      std::string head;
      const auto rows = rdcsv(dir / "out" /
                                  (std::string("p00") + char('0' + p) + "_" +
                                   (q == 0   ? "acc"
                                    : q == 1 ? "vel"
                                             : "disp") +
                                   ".csv"),
                              head);
      for (int c = 0; c < 3; ++c) {
        double peak = 0;
        for (const auto& row : rows) peak = std::max(peak, std::fabs(row[c + 1]));
        EXPECT_NEAR(std::stod(g[4 + 4 * q + c]), peak, 1e-6 * peak) << q << " " << c;
      }
      EXPECT_NEAR(std::stod(g[7 + 4 * q]),
                  std::sqrt(std::stod(g[4 + 4 * q]) * std::stod(g[5 + 4 * q])),
                  1e-6 * std::stod(g[7 + 4 * q]));
    }
    for (int c = 0; c < 4; ++c) {
      std::getline(rs, line);
      const std::vector<std::string> s = fields(line);
      ASSERT_EQ(s.size(), 24u);
      EXPECT_EQ(s[2], c == 0   ? "north"
                      : c == 1 ? "east"
                      : c == 2 ? "up"
                               : "horizontal geometric mean");
      EXPECT_NEAR(std::stod(s[3]) / std::stod(g[4 + c]), 1.0, 0.01) << line;
    }
  }
}

TEST(TimeCli, NamedStationsTravelIntoSacHeadersTablesAndPlots) {
  // A description with the stations of a station file: SAC kstnm and knetwk are the codes,
  // stla, stlo the file's positions and evla, evlo the epicentre's (not the sphere's
  // approximation of --origin, which they override); the tables name NET.STA.
  const fs::path dir = folder("named");
  const fs::path file = dir / "quendal.dxyz";
  wrfile(file, test::synth(kRun.dOM, kRun.NOM, kRun.omi, 3, expulse, true));
  nlohmann::json j = test::describe(file, kRun);
  const char* codes[3][2] = {{"XX", "NRTH"}, {"XX", "EAST"}, {"YY", "FAR"}};
  for (int i = 0; i < 3; ++i) {
    j["points"][i]["network"] = codes[i][0];
    j["points"][i]["station"] = codes[i][1];
    j["points"][i]["latitude"] = 45.5 + i;
    j["points"][i]["longitude"] = 10.25 + i;
  }
  j["hypocentre"]["latitude"] = 45.125;
  j["hypocentre"]["longitude"] = 9.875;
  test::wrdesc(file, j);
  const Outcome r =
      run({file.string(), "--out", (dir / "out").string(), "--no-plot", "--origin", "40,0"});
  ASSERT_EQ(r.rc, 0) << r.err;
  std::ifstream in(dir / "out" / "p002_e_vel.sac", std::ios::binary);
  std::string h(632, '\0');
  in.read(h.data(), 632);
  float f[70];
  std::memcpy(f, h.data(), sizeof f);
  EXPECT_EQ(h.substr(440, 8), "EAST    ");
  EXPECT_EQ(h.substr(608, 8), "XX      ");
  EXPECT_EQ(f[31], 46.5f);    // stla
  EXPECT_EQ(f[32], 11.25f);   // stlo
  EXPECT_EQ(f[35], 45.125f);  // evla
  EXPECT_EQ(f[36], 9.875f);   // evlo
  const std::string gm = contents(dir / "out" / "ground_motion.csv");
  for (const char* name : {"\n1,XX.NRTH,", "\n2,XX.EAST,", "\n3,YY.FAR,"})
    EXPECT_NE(gm.find(name), std::string::npos) << name;
  EXPECT_NE(contents(dir / "out" / "response_spectra.csv").find("\n3,YY.FAR,up,"),
            std::string::npos);
}

TEST(TimeCli, DtSetsTheSamplingAndKeepsTheSamplesWhereTheyCoincide) {
  // The description's dt 0.0625 s and nt 512 are the default sampling (the header alone gives
  // 128 samples of 0.25 s); --dt 0.03125 zero-pads the spectra to 1024 samples whose every
  // other one is the default's; --dt 0.25 gives the header's grid.
  const fs::path dir = folder("dt");
  const fs::path file = exfile(dir);
  std::map<std::string, std::vector<std::array<double, 4>>> rows;
  for (const char* dt : {"", "0.03125", "0.25"}) {
    std::vector<std::string> args = {file.string(), "--out", (dir / dt).string(), "--no-plot"};
    if (*dt) args.insert(args.end(), {"--dt", dt});
    const Outcome r = run(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string head;
    rows[dt] = rdcsv(dir / dt / "p001_vel.csv", head);
  }
  ASSERT_EQ(rows[""].size(), 512u);
  ASSERT_EQ(rows["0.03125"].size(), 1024u);
  ASSERT_EQ(rows["0.25"].size(), 128u);
  EXPECT_DOUBLE_EQ(rows[""][1][0], 0.0625);
  double peak = 0, fine = 0, coarse = 0;
  for (size_t j = 0; j < 512; ++j)
    for (int c = 1; c <= 3; ++c) {
      peak = std::max(peak, std::fabs(rows[""][j][c]));
      fine = std::max(fine, std::fabs(rows["0.03125"][2 * j][c] - rows[""][j][c]));
      if (j % 4 == 0) coarse = std::max(coarse, std::fabs(rows["0.25"][j / 4][c] - rows[""][j][c]));
    }
  EXPECT_LT(fine, 1e-7 * peak);  // the CSV's nine digits
  // The header's grid holds the 2 Hz term as a real Nyquist term: its imaginary part, of the
  // spectrum's small size there, is what differs.
  EXPECT_LT(coarse, 1e-5 * peak);
  // And the samples are the pulses: the finer grid is not an interpolation of the coarser.
  const Pulse g = expulse(1, 0);
  double err = 0;
  for (const auto& row : rows["0.03125"]) err = std::max(err, std::fabs(row[1] - g.vel(row[0])));
  EXPECT_LT(err, 2e-4 * g.amp);
}

TEST(TimeCli, FilesDoNotDependOnTheThreadCount) {
  // The points dealt over one, two and three threads give the same bytes and the same text.
  const fs::path dir = folder("threads");
  const fs::path file = exfile(dir);
  std::map<std::string, std::string> first;
  std::string text;
  for (const char* n : {"1", "2", "3"}) {
    const Outcome r =
        run({file.string(), "--out", (dir / n).string(), "--no-plot", "--threads", n});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string said = r.out.substr(0, r.out.rfind("rudav-time: SAC files")) + r.err;
    if (text.empty()) text = said;
    EXPECT_EQ(said, text) << n << " threads";
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / n)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream b;
      b << in.rdbuf();
      const std::string name = e.path().filename().string();
      if (name == ".rudav.lock") continue;  // the folder's lock, with the process id
      if (!first.count(name)) first[name] = b.str();
      EXPECT_EQ(b.str(), first[name]) << name << " on " << n << " threads";
      ++files;
    }
    EXPECT_EQ(files, 38u);  // 27 SAC files, 9 traces' tables, the two ground-motion tables
  }
}

TEST(TimeCli, PlotsArePngPictures) {
  // The per-point picture and the record section sorted by distance, with a reduction
  // velocity.
  std::string t;
  if (shell(python() + " -c 'import matplotlib' 2>&1", t) != 0)
    GTEST_SKIP() << "Debian package python3-matplotlib is not installed";
  const fs::path dir = folder("plot");
  const fs::path file = exfile(dir);
  const Outcome r = run({file.string(), "--out", (dir / "out").string(), "--reduce", "3000"});
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* png : {"time_histories_disp.png", "time_section_disp.png"}) {
    std::ifstream in(dir / "out" / png, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << png;
    EXPECT_GT(fs::file_size(dir / "out" / png), 20000u) << png;
  }
  for (const char* png : {"p001_psa.png", "p003_fas.png"})
    EXPECT_GT(fs::file_size(dir / "out" / png), 20000u) << png;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()),
            3 * 12 + 2 + 2 + 3 * 2 + 1)
      << "nothing but the SAC files, the CSV tables, the ground-motion tables, the two "
         "pictures of all points, the two spectra of each and the folder's lock";
}

TEST(TimeCli, WithoutAPlotterTheTablesAreCurrentAndNoPictureIs) {
  // A Python that cannot draw: status 2, the time histories and ground-motion tables made
  // current, and no picture of this run or of an earlier one left in the folder.
  std::string t;
  if (shell(python() + " -c 'import matplotlib' 2>&1", t) != 0)
    GTEST_SKIP() << "Debian package python3-matplotlib is not installed";
  const fs::path dir = folder("noplot");
  const fs::path file = exfile(dir);
  const fs::path out = dir / "out";
  ASSERT_EQ(run({file.string(), "--out", out.string()}).rc, 0);
  ASSERT_TRUE(fs::exists(out / "p002_psa.png"));
  const Outcome r = run({file.string(), "--out", out.string(), "--python", "/bin/false"});
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_NE(r.err.find("the plot could not be made"), std::string::npos) << r.err;
  for (const char* name :
       {"p001_disp.csv", "p003_u_acc.sac", "ground_motion.csv", "response_spectra.csv"})
    EXPECT_TRUE(fs::exists(out / name)) << name;
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_NE(e.path().extension(), ".png") << e.path();
}

TEST(TimeCli, WarnsWhenTheVelocityHasNotDecayedByTheEndOfTheRecord) {
  // Point 1 ends its pulse inside the record; point 2's pulse is cut by the record's end.
  auto pulse = [](int p, int c) { return Pulse{0.01 * (c + 1), p == 1 ? 8.0 : 31.0, 0.5}; };
  const fs::path dir = folder("wrap");
  wrfile(dir / "quendal.dxyz", test::synth(2 * std::numbers::pi / 32, 64, 0.1, 2, pulse));
  const Outcome r = run({(dir / "quendal.dxyz").string(), "--out", (dir / "out").string(),
                         "--no-plot", "--no-description", "--isgn", "0"});
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* comp : {"N", "E", "Z"}) {
    EXPECT_EQ(r.err.find(std::string("point 1 ") + comp + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("point 2 ") + comp +
                         ": the velocity has not decayed by the end of the record"),
              std::string::npos)
        << r.err;
  }
  EXPECT_NE(r.err.find("exp(-omi*T) = 0.04076"), std::string::npos) << r.err;
}

TEST(TimeCli, SettingsThatMakeTheTracesUnsoundAreReported) {
  // A corner so low that omi reaches the filter's poles, a sampling too coarse for the
  // computed band, and omi = 0 (the displacement's offset is lost).
  struct Warn {
    double omi;
    std::vector<std::string> extra;
    const char* what;
  };
  const fs::path dir = folder("warnings");
  const Warn cases[] = {
      {0.1, {"--lowpass", "0.02"}, "reaches the poles of the low-pass filter"},
      {0.1, {"--dt", "0.5"}, "Nyquist frequency 1 Hz lies below the top 2 Hz"},
      {0.0, {}, "omi is not positive"},
  };
  for (const Warn& w : cases) {
    const fs::path f = dir / "quendal.dxyz";
    wrfile(f, test::synth(2 * std::numbers::pi / 32, 64, w.omi, 1, expulse));
    std::vector<std::string> args = {f.string(), "--out", (dir / "out").string(), "--no-plot",
                                     "--isgn",   "0",     "--no-description"};
    args.insert(args.end(), w.extra.begin(), w.extra.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find(w.what), std::string::npos) << r.err;
  }
}

TEST(TimeCli, HelpAndVersion) {
  const Outcome h = run({"--help"}), v = run({"--version"});
  EXPECT_EQ(h.rc, 0);
  EXPECT_NE(h.out.find("Usage: rudav-time [OPTIONS] [result]"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("--no-description"), std::string::npos);
  EXPECT_EQ(v.rc, 0);
  EXPECT_EQ(v.out, std::string("rudav-time ") + RUDAV_VERSION + "\n");
}

TEST(TimeCli, BadArgumentsAndFilesEndWithStatusOne) {
  // Arguments, and the result file's own faults: missing, short, or traces that overflow
  // (omi*T = 800: exp(omi*t) is not a double at the end of the record).
  const fs::path dir = folder("bad");
  std::ofstream(dir / "short.dxyz")
      << "   0.196350         1         2 0.1000000\n          1\n\n\n\n";
  wrfile(dir / "omi25.dxyz", test::synth(2 * std::numbers::pi / 32, 64, 25.0, 1, expulse));
  const fs::path file = exfile(dir, false);
  const std::string f = file.string();
  // A copy of an input data file: the folder of the file read is locked while it is read.
  const fs::path input = dir / "input" / "halfspace-in.csv";
  fs::create_directories(input.parent_path());
  fs::copy_file(kExample, input);
  struct Bad {
    std::vector<std::string> args;
    const char* what;
  };
  const Bad cases[] = {
      {{"--lowpass", "-1"}, "--lowpass: needs a positive corner frequency"},
      {{"--order", "2.5"}, "--order: takes an integer from 1 to 20"},
      {{"--plot", "speed"}, "--plot: speed not in {disp,vel,acc}"},
      {{"--isgn", "2"}, "--isgn: 2 not in {0,1}"},
      {{"--frobnicate"}, "The following argument was not expected: --frobnicate"},
      {{(dir / "missing.dxyz").string()}, "cannot be opened"},
      {{(dir / "short.dxyz").string(), "--no-plot"}, "line 6: unexpected end of file"},
      {{(dir / "omi25.dxyz").string(), "--no-plot", "--no-description", "--isgn", "0"},
       "omi25.dxyz\": the time histories of point 1 are not finite numbers"},
      {{f, "--no-plot", "--no-description"}, "--no-description needs --isgn"},
      {{f, "--no-plot", "--no-description", "--isgn", "1", "--dt", "0.3"},
       "T = 31.999925 s must be a whole number (2 to 16777216) of steps of 0.3 s"},
      {{f, "--no-plot", "--origin", "45;10", "--input", kExample.string()},
       "expected LAT,LON in degrees"},
      {{input.string(), "--no-plot"},
       "halfspace-in.csv\": this is an input data file, not a result: run rudav on it first"},
  };
  for (const Bad& b : cases) {
    std::vector<std::string> args = b.args;
    args.insert(args.end(), {"--out", (dir / "out").string()});  // never the working folder
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 1) << b.what;
    EXPECT_NE(r.err.find(b.what), std::string::npos) << r.err;
  }
}

TEST(TimeDescription, RefusesWhatDoesNotBelongToTheResultFile) {
  // A missing description, one of another run or of a changed result file, one that does not
  // match the header, a malformed one, an input data file of another run, and a --isgn that
  // contradicts the run: each ends with status 1 and a line naming the file at fault.
  const fs::path dir = folder("description");
  struct Bad {
    const char* name;
    std::function<void(nlohmann::json&, const fs::path&)> spoil;
    std::vector<std::string> extra;
    const char* what;
  };
  auto set = [](const char* key, nlohmann::json v) {
    return [key, v](nlohmann::json& j, const fs::path&) { j[key] = v; };
  };
  auto none = [](nlohmann::json&, const fs::path&) {};
  const Bad cases[] = {
      {"missing", nullptr, {}, "quendal.json\": the description file of"},
      {"changed",
       [](nlohmann::json&, const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(200);
         io.put('7');  // a digit of the first point's spectra: same size, another checksum
       },
       {},
       "the checksum differs"},
      {"bytes", set("result_bytes", 12345), {}, "it describes a file of 12345 bytes"},
      {"NOM",
       [](nlohmann::json& j, const fs::path&) { j["NOM"] = 63; },
       {},
       "does not match the header of the result file"},
      {"dOM", set("dOM", 2 * std::numbers::pi / 32 + 1e-5), {}, "dOM differs"},
      {"points",
       [](nlohmann::json& j, const fs::path&) { j["points"].erase(2); },
       {},
       "the number of points (NOB) differs"},
      {"sampling", set("dt", 0.05), {}, "2*pi/(nt*dt) = dOM"},
      {"format", set("format", "other"), {}, "not a rudav description file"},
      {"format a number", set("format", 0.5), {}, "not a rudav description file"},
      {"isgn", none, {"--isgn", "0"}, "--isgn 0 contradicts the run's isgn 1"},
      {"input",
       none,
       {"--input", (dir / "other-in.csv").string()},
       "other-in.csv\": the input data file does not match the result file"},
  };
  {  // an input data file of another run: another number of points
    std::ifstream in(kExample);
    std::stringstream t;
    t << in.rdbuf();
    std::string s = t.str();
    s.replace(s.find("Number of observation points\n3\n"), 31, "Number of observation points\n2\n");
    std::ofstream(dir / "other-in.csv") << s;
  }
  for (const Bad& b : cases) {
    const fs::path f = exfile(dir, false);
    fs::remove(dir / "quendal.json");
    if (b.spoil) {
      nlohmann::json j = test::describe(f, kRun);
      b.spoil(j, f);
      test::wrdesc(f, j);
    }
    std::vector<std::string> args = {f.string(), "--no-plot", "--out", (dir / "out").string()};
    args.insert(args.end(), b.extra.begin(), b.extra.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 1) << b.name;
    EXPECT_NE(r.err.find(b.what), std::string::npos) << b.name << ": " << r.err;
  }
  // A number beyond the range of a double is refused as unreadable, naming the file.
  {
    const fs::path f = exfile(dir, false);
    std::string d = test::describe(f, kRun).dump(2);
    const std::size_t at = d.find("\"dOM\": ") + 7;
    d.replace(at, d.find(',', at) - at, "1e6207");
    std::ofstream(dir / "quendal.json") << d;
    const Outcome r = run({f.string(), "--no-plot", "--out", (dir / "out").string()});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("quendal.json\": not a readable JSON description file"), std::string::npos)
        << r.err;
  }
  // A description cut short names the line where the text ends.
  const fs::path f = exfile(dir, false);
  std::ofstream(dir / "quendal.json") << test::describe(f, kRun).dump(2).substr(0, 300);
  const Outcome r = run({f.string(), "--no-plot", "--out", (dir / "out").string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("quendal.json\", line 1"), std::string::npos) << r.err;
}

TEST(TimeCli, AFailedWriteLeavesThePreviousOutputsWhole) {
  // The program run under a file-size limit (the full disk of a test): the CSV tables of
  // 1024 samples pass it no longer. The run fails naming the table, and the table of the
  // previous run is still there, whole; no temporary file stays behind.
  const fs::path bin = fs::path(RUDAV_BINARY_DIR) / "tools" / "time" / "rudav-time";
  if (!fs::exists(bin)) GTEST_SKIP() << "rudav-time is not built";
  const fs::path dir = folder("full_disk");
  const fs::path file = exfile(dir);
  const std::string cmd = "'" + bin.string() + "' '" + file.string() + "' --no-plot --out '" +
                          (dir / "out").string() + "' ";
  std::string text;
  ASSERT_EQ(shell(cmd + "--dt 0.125 2>&1", text), 0) << text;
  std::ifstream before(dir / "out" / "p001_disp.csv");
  std::stringstream old;
  old << before.rdbuf();
  ASSERT_GT(old.str().size(), 10000u);
  EXPECT_NE(shell("trap '' XFSZ; ulimit -f 48; exec " + cmd + "--dt 0.03125 2>&1", text), 0);
  EXPECT_NE(text.find("p001_disp.csv\": the CSV table could not be written completely"),
            std::string::npos)
      << text;
  std::ifstream after(dir / "out" / "p001_disp.csv");
  std::stringstream now;
  now << after.rdbuf();
  EXPECT_EQ(now.str(), old.str());
  for (const auto& e : fs::directory_iterator(dir / "out"))
    EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace rudav::timeh
