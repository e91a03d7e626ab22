// The rudav-time program on synthetic result files: SAC files read back by independent
// readers, the CSV tables, the plot, the wrap-around warning and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

const fs::path kExample =
    fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace" / "halfspace-in.csv";

// The example's result file as the program writes it for isgn = 1 (conjugated spectra).
fs::path exfile(const fs::path& dir) {
  const fs::path f = dir / "quendal.dxyz";
  wrfile(f, test::synth(2 * std::numbers::pi / 32, 64, 0.1, 3, expulse, true));
  return f;
}

// The traces the tool computes for this file, for comparison.
std::vector<double> expected(const fs::path& file, int p, int c, Qty q) {
  Dxyz d = rddxyz(file);
  d.dOM = 2 * std::numbers::pi / 32;  // the exact values the input data file gives
  Settings s;
  s.isgn = 1;
  Rebuilder r(d, s);
  std::vector<double> y;
  r.trace(p, c, q, y);
  return y;
}

TEST(TimeCli, SacFilesReadBackByDebiansMiniSeedConverters) {
  // sac2mseed (package sac2mseed) reads our SAC file into miniSEED with 32-bit float samples;
  // mseed2sac (package mseed2sac) writes it back as alphanumeric SAC, which we parse here.
  if (!have("sac2mseed") || !have("mseed2sac"))
    GTEST_SKIP() << "Debian packages sac2mseed and mseed2sac are not installed";
  const fs::path dir = folder("sac_mseed");
  const fs::path file = exfile(dir);
  const Outcome r = run(
      {file.string(), "--input", kExample.string(), "--out", (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  struct Pick {
    int p, c;
    Qty q;
    const char* name;
  };
  for (const Pick& k : {Pick{2, 1, Qty::vel, "p002_y_vel"}, Pick{3, 2, Qty::disp, "p003_z_disp"},
                        Pick{1, 0, Qty::acc, "p001_x_acc"}}) {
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
    EXPECT_FLOAT_EQ(f[0], 0.25f) << "delta";
    EXPECT_EQ(iv[9], 128) << "npts";
    EXPECT_EQ(kl[0].substr(0, 8), std::to_string(k.p) + std::string(7, ' ')) << "station";
    EXPECT_EQ(kl[6].substr(16, 8), std::string("XYZ").substr(k.c, 1) + std::string(7, ' '))
        << "component";
    ASSERT_EQ(y.size(), want.size());
    double peak = 0;
    for (double v : want) peak = std::max(peak, std::fabs(v));
    for (size_t j = 0; j < y.size(); ++j)
      EXPECT_NEAR(y[j], want[j], 1e-6 * peak) << k.name << " sample " << j;
  }
}

TEST(TimeCli, SacHeaderReadByAnIndependentStructReader) {
  // Python's struct module reads the SAC layout (70 floats, 40 integers, 192 bytes of text,
  // little-endian) written out here, not with our code; every header field the package
  // promises is compared, and the samples bit for bit as 32-bit floats.
  if (!have(python())) GTEST_SKIP() << "python3 is not installed";
  const fs::path dir = folder("sac_struct");
  const fs::path file = exfile(dir);
  const Outcome r = run({file.string(), "--input", kExample.string(), "--out",
                         (dir / "out").string(), "--no-plot", "--shift", "2"});
  ASSERT_EQ(r.rc, 0) << r.err;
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
print('kstnm', k[0:8].strip()); print('kcmpnm', k[160:168].strip()); print('kuser0', k[136:144].strip())
print('y', ' '.join(repr(v) for v in y))
)";
  struct Pick {
    int p, c;
    Qty q;
    const char* name;
    int idep;
    const char* unit;
    const char* user;  // the point's coordinates in the example's input data file
  };
  for (const Pick& k : {Pick{2, 1, Qty::vel, "p002_y_vel", 7, "m/s", "1500.0 -4000.0 0.0"},
                        Pick{3, 2, Qty::disp, "p003_z_disp", 6, "m", "6000.0 3000.0 0.0"},
                        Pick{1, 0, Qty::acc, "p001_x_acc", 8, "m/s**2", "1500.0 2000.0 0.0"}}) {
    std::string text;
    ASSERT_EQ(shell(python() + " '" + script.string() + "' '" +
                        (dir / "out" / (std::string(k.name) + ".sac")).string() + "' 2>&1",
                    text),
              0)
        << text;
    std::istringstream in(text);
    std::map<std::string, std::string> h;
    for (std::string l; std::getline(in, l);)
      h[l.substr(0, l.find(' '))] = l.substr(l.find(' ') + 1);
    EXPECT_EQ(h["delta"], "0.25");
    EXPECT_EQ(h["b"], "-2.0");
    EXPECT_EQ(h["e"], "29.75");
    EXPECT_EQ(h["npts"], "128");
    EXPECT_EQ(h["nvhdr"], "6");
    EXPECT_EQ(h["iftype"], "1");
    EXPECT_EQ(h["leven"], "1");
    EXPECT_EQ(h["idep"], std::to_string(k.idep));
    EXPECT_EQ(h["kstnm"], std::to_string(k.p));
    EXPECT_EQ(h["kcmpnm"], std::string("XYZ").substr(k.c, 1));
    EXPECT_EQ(h["kuser0"], k.unit);
    EXPECT_EQ(h["cmpaz"], k.c == 1 ? "90.0" : "0.0");
    EXPECT_EQ(h["cmpinc"], k.c == 2 ? "180.0" : "90.0");
    EXPECT_EQ(h["user"], k.user);
    // Samples: the shifted trace at labelled time t is the motion at t.
    std::istringstream ys(h["y"]);
    std::vector<double> y;
    for (double v; ys >> v;) y.push_back(v);
    ASSERT_EQ(y.size(), 128u);
    const Pulse g = expulse(k.p, k.c);
    double peak = 0, err = 0;
    for (size_t j = 0; j < y.size(); ++j) {
      const double t = -2.0 + 0.25 * static_cast<double>(j);
      const double e = k.q == Qty::disp ? g.disp(t) : k.q == Qty::vel ? g.vel(t) : g.acc(t);
      peak = std::max(peak, std::fabs(e));
      err = std::max(err, std::fabs(y[j] - e));
    }
    EXPECT_LT(err / peak, 2e-4) << k.name;  // the file's five digits and 32-bit samples
  }
}

TEST(TimeCli, CsvTablesAndSummaryHoldTheFinalOffsets) {
  const fs::path dir = folder("csv");
  const fs::path file = exfile(dir);
  const Outcome r =
      run({file.string(), "--isgn", "1", "--out", (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::ifstream csv(dir / "out" / "p002_disp.csv");
  std::string head;
  std::getline(csv, head);
  EXPECT_EQ(head, "time (s),x (m),y (m),z (m)");
  std::string last, l;
  int rows = 0;
  while (std::getline(csv, l)) {
    last = l;
    ++rows;
  }
  EXPECT_EQ(rows, 128);
  double t, x, y, z;
  ASSERT_EQ(std::sscanf(last.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z), 4);
  // Without the input data file the record length comes from dOM as printed (0.196350).
  EXPECT_NEAR(t, 127 * 2 * std::numbers::pi / (128 * 0.19635), 1e-6);
  const double xyz[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    const double final = expulse(2, c).disp(1e9);
    EXPECT_NEAR(xyz[c], final, 2e-4 * final) << "component " << c;
  }
}

TEST(TimeCli, PlotIsAPngPicture) {
  std::string t;
  if (shell(python() + " -c 'import matplotlib' 2>&1", t) != 0)
    GTEST_SKIP() << "Debian package python3-matplotlib is not installed";
  const fs::path dir = folder("plot");
  const fs::path file = exfile(dir);
  const Outcome r = run({file.string(), "--isgn", "1", "--out", (dir / "out").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  std::ifstream png(dir / "out" / "time_histories_disp.png", std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_GT(fs::file_size(dir / "out" / "time_histories_disp.png"), 20000u);
}

TEST(TimeCli, WarnsWhenTheVelocityHasNotDecayedByTheEndOfTheRecord) {
  // Point 1 ends its pulse inside the record; point 2's pulse is cut by the record's end.
  auto pulse = [](int p, int c) { return Pulse{0.01 * (c + 1), p == 1 ? 8.0 : 31.0, 0.5}; };
  const fs::path dir = folder("wrap");
  wrfile(dir / "quendal.dxyz", test::synth(2 * std::numbers::pi / 32, 64, 0.1, 2, pulse));
  const Outcome r =
      run({(dir / "quendal.dxyz").string(), "--out", (dir / "out").string(), "--no-plot"});
  ASSERT_EQ(r.rc, 0) << r.err;
  for (const char* comp : {"X", "Y", "Z"}) {
    EXPECT_EQ(r.err.find(std::string("point 1 ") + comp + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("point 2 ") + comp +
                         ": the velocity has not decayed by the end of the record"),
              std::string::npos)
        << r.err;
  }
  EXPECT_NE(r.err.find("exp(-omi*T) = 0.04076"), std::string::npos) << r.err;
}

TEST(TimeCli, SettingsThatMakeTheTracesUnsoundAreReported) {
  // A corner so low that omi reaches the filter's poles, an input data file of another run,
  // and omi = 0 (the displacement's offset is lost).
  struct Warn {
    double omi;
    std::vector<std::string> extra;
    const char* what;
  };
  const fs::path dir = folder("warnings");
  const Warn cases[] = {
      {0.1, {"--lowpass", "0.02"}, "reaches the poles of the low-pass filter"},
      {0.1, {"--input", kExample.string()}, "does not match the result file"},
      {0.0, {}, "omi is not positive"},
  };
  for (const Warn& w : cases) {
    const fs::path f = dir / "quendal.dxyz";
    wrfile(f, test::synth(0.25, 75, w.omi, 1, expulse));
    std::vector<std::string> args = {f.string(), "--out", (dir / "out").string(), "--no-plot"};
    args.insert(args.end(), w.extra.begin(), w.extra.end());
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find(w.what), std::string::npos) << r.err;
  }
}

TEST(TimeCli, BadArgumentsAndFilesEndWithStatusOne) {
  const fs::path dir = folder("bad");
  std::ofstream(dir / "short.dxyz")
      << "   0.196350         1         2 0.1000000\n          1\n\n\n\n";
  struct Bad {
    std::vector<std::string> args;
    const char* what;
  };
  const Bad cases[] = {
      {{"--lowpass", "-1"}, "positive corner"},
      {{"--order", "2.5"}, "integer from 1 to 20"},
      {{"--plot", "speed"}, "disp, vel or acc"},
      {{"--frobnicate"}, "unknown option"},
      {{(dir / "missing.dxyz").string()}, "cannot be opened"},
      {{(dir / "short.dxyz").string(), "--no-plot"}, "line 6: unexpected end of file"},
  };
  for (const Bad& b : cases) {
    const Outcome r = run(b.args);
    EXPECT_EQ(r.rc, 1) << b.what;
    EXPECT_NE(r.err.find(b.what), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace rudav::timeh
