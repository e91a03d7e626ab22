// The tabulated slip velocity functions: sampling, tables, messages, limits and the spectrum.
#include "source/tabulate.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "source/spectra.hpp"
#include "source/tabproc.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;

// One CSV table: its header line and, per row, the raw fields and their values.
struct Table {
  std::string head;
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> fields;
  std::vector<std::vector<double>> vals;
};

Table read_table(const fs::path& p) {
  Table t;
  std::ifstream f(p);
  EXPECT_TRUE(f.good()) << p;
  std::getline(f, t.head);
  std::string line;
  while (std::getline(f, line)) {
    t.lines.push_back(line);
    std::vector<std::string> fl;
    std::vector<double> vl;
    std::stringstream ss(line);
    std::string item;
    while (std::getline(ss, item, ',')) {
      if (item.find_first_not_of(' ') == std::string::npos) continue;
      fl.push_back(item);
      vl.push_back(std::strtod(item.c_str(), nullptr));
    }
    t.fields.push_back(fl);
    t.vals.push_back(vl);
  }
  return t;
}

// Half a unit in the last digit of an E12.4 field such as " 0.1234E+01".
double half_ulp(const std::string& field) {
  const auto e = field.find('E');
  return 0.5e-4 * std::pow(10.0, std::atoi(field.c_str() + e + 1));
}

// Runs each test in a fresh directory for the tables; console and check text are captured.
class Tab : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "rudav_source_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    out.dir = dir.string();
    m = std::make_unique<Model>();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Grid of nt steps of dt (T = nt*dt), NOM = nt/2, finer step fdt, damping omi = 0.3.
  void grid(double dt, int nt, double fdt) {
    m->dtntsm.dt = dt;
    m->dtntsm.tmin = 2 * dt;
    m->ntime.nt = nt;
    m->finerdt.fdt = fdt;
    m->freqf.nom1 = 1;
    m->freqf.NOM = nt / 2;
    m->freqf.dOM = 2 * std::numbers::pi / (nt * dt);
    m->freqf.omi = 0.3;
  }

  // The samples v scaled to unit area, fdt*sum v = 1.
  std::vector<double> unit(std::vector<double> v) const {
    double sum = 0;
    for (double x : v) sum += x;
    for (double& x : v) x /= sum * m->finerdt.fdt;
    return v;
  }

  // Lines of a captured text.
  static std::vector<std::string> lines(const std::ostringstream& s) {
    std::vector<std::string> v;
    std::stringstream ss(s.str());
    std::string l;
    while (std::getline(ss, l)) v.push_back(l);
    return v;
  }

  // The amplitude table agrees, to its printed digits, with the modulus of the direct Fourier
  // sum fdt * sum_m v_m exp(+i w t_m) at w = (k-1)*dOM, computed here term by term, and svf
  // holds the damped sum at w + i*omi (at w itself in the replaced definition).
  void expect_amplitudes_match_direct_sum(const std::string& file, const std::vector<double>& v,
                                          int ntn) {
    const Table amp = read_table(dir / file);
    EXPECT_EQ(amp.head, " freq(Hz),abs(vel),abs(acc)");
    const int rows =
        static_cast<int>(m->freqf.NOM) * static_cast<int>(m->dtntsm.dt / m->finerdt.fdt) + 1;
    ASSERT_EQ(static_cast<int>(amp.lines.size()), rows);
    const double fdt = m->finerdt.fdt;
    double area = 0;  // fdt * sum |v|: the scale of the transform's rounding and of its pi error
    for (int i = 0; i < ntn; ++i) area += std::fabs(v[static_cast<std::size_t>(i)]) * fdt;
    for (int k = 1; k <= rows; ++k) {
      const double w = (k - 1) * m->freqf.dOM;
      cplx sum = 0, damped = 0;
      const double wi = m->legacy_spectra ? 0.0 : m->freqf.omi;
      for (int i = 0; i < ntn; ++i) {
        sum += v[static_cast<std::size_t>(i)] * std::polar(1.0, w * i * fdt);
        damped += v[static_cast<std::size_t>(i)] * std::exp(cplx(-wi, w) * (i * fdt));
      }
      const double a = std::abs(sum) * fdt;
      const auto& fl = amp.fields[static_cast<std::size_t>(k - 1)];
      const auto& vl = amp.vals[static_cast<std::size_t>(k - 1)];
      ASSERT_EQ(fl.size(), 3u) << amp.lines[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(fl[0].size(), 8u);
      EXPECT_NEAR(vl[0], w / (2 * std::numbers::pi), 0.5e-4 + 1e-9) << k;
      // Printed digits, plus 1e-6 relative for the transform's pi (3.141592654).
      EXPECT_NEAR(vl[1], a, half_ulp(fl[1]) + 1e-6 * a + 1e-13) << file << " k=" << k;
      EXPECT_NEAR(vl[2], a * w, half_ulp(fl[2]) + 1e-6 * a * w + 1e-13) << file << " k=" << k;
      // svf holds the spectrum itself, conjugated into the +i convention and scaled.
      const cplx s = damped * fdt;
      EXPECT_NEAR(std::abs(m->slipvel.svf(k) - s), 0.0, 1e-6 * std::abs(s) + 1e-8 * area) << k;
    }
  }

  fs::path dir;
  TabOut out;
  std::ostringstream con, chk;
  Log log{con, chk};
  std::unique_ptr<Model> m;
};

// ---------------------------------------------------------------------------------- ramp

TEST_F(Tab, RampPeaksAtTwoAtHalfASecondWithHalfTheSlipAndWritesItsLinesInOrder) {
  grid(1.0 / 32, 128, 1.0 / 256);  // nn = 8, ntn = 1024, nfast = 1024
  m->flt.RT(1, 1) = 0.5;
  m->flt.RT(2, 1) = 0.5;
  ramp(*m, log, out);

  // The table shows the samples at unit area: fdt times their sum, the integral from 0,
  // (1 + tanh 2)/2 = 0.98201, plus the half-step correction fdt*v(0)/2 at the first sample;
  // the slip column is the running sum fdt*sum v_i, which ends at 1.
  const double v0 = 2 * (1 - std::pow(std::tanh(2.0), 2));
  const double area = (1 + std::tanh(2.0)) / 2 + v0 / 512;
  const Table slip = read_table(dir / "Ramp_Slip.csv");
  EXPECT_EQ(slip.head, " time(s),velocity,displacement,acceleration");
  ASSERT_EQ(slip.lines.size(), 1024u);
  const auto& r = slip.vals[128];  // t = 128/256 s
  EXPECT_DOUBLE_EQ(r[0], 0.5);
  EXPECT_NEAR(r[1], 2 / area, 3e-6);
  EXPECT_NEAR(r[2], (0.5 - (1 - std::tanh(2.0)) / 2 + v0 / 512 + 2.0 / 512) / area, 3e-6);
  EXPECT_EQ(slip.lines.back().substr(25, 15), "      1.0000000");
  std::size_t imax = 0;
  for (std::size_t i = 0; i < slip.vals.size(); ++i)
    if (slip.vals[i][1] > slip.vals[imax][1]) imax = i;
  EXPECT_EQ(imax, 128u);
  EXPECT_EQ(slip.vals[0][3], 0.0);  // first acceleration
  EXPECT_NEAR(slip.vals[0][1], v0 / area, 3e-7);
  EXPECT_NEAR(slip.vals[5][3], (slip.vals[5][1] - slip.vals[4][1]) * 256, 1e-4);

  const std::vector<std::string> want_chk = {
      "",
      "",
      io::Free("From SUBROUTINE Ramp:").str(),
      (io::Free(" nN(=dt/dtN), dur=") << 8 << 4.0).str(),
      (io::Free(" dtN,ntN (Smoothed Ramp) =") << 1.0 / 256 << 1024).str(),
      (io::Free(" dt,nt   (original)            =") << 1.0 / 32 << 128).str(),
      (io::Free(" nom,nomN                      =") << 64 << 512).str(),
      (io::Free(" Tau (s) =") << 1.0).str()};
  EXPECT_EQ(lines(chk), want_chk);
  const std::vector<std::string> want_con = {
      "",
      "",
      io::Free("From SUBROUTINE Ramp:").str(),
      "",
      io::Free(" Slip functions are stored in Ramp_Slip.csv").str(),
      io::Free(" Fourier spectrum of slip velocity is stored in Ramp_A mp.csv").str()};
  EXPECT_EQ(lines(con), want_con);

  // Zero-frequency row: the velocity's integral, 1, and 0 for the acceleration; svf(1) is the
  // damped integral at i*omi, below 1.
  const Table amp = read_table(dir / "Ramp_Amp.csv");
  EXPECT_EQ(amp.fields[0][1], "  0.1000E+01");
  EXPECT_EQ(amp.vals[0][2], 0.0);
  EXPECT_LT(m->slipvel.svf(1).real(), 0.9);
  EXPECT_NEAR(m->slipvel.svf(1).imag(), 0.0, 1e-15);
}

TEST_F(Tab, ReplacedDefinitionTabulatesTheRawSamplesAtRealFrequencies) {
  // The samples as they come, the closed-form slip beside them, svf at the real frequencies.
  grid(1.0 / 32, 128, 1.0 / 256);
  m->flt.RT(1, 1) = 0.5;
  m->flt.RT(2, 1) = 0.5;
  m->legacy_spectra = true;
  ramp(*m, log, out);
  const Table slip = read_table(dir / "Ramp_Slip.csv");
  EXPECT_EQ(slip.lines[128].substr(0, 40), "  0.5000,      2.0000000,      0.5000000");
  const double v0 = 2 * (1 - std::pow(std::tanh(2.0), 2));
  EXPECT_NEAR(m->slipvel.svf(1).real(), (1 + std::tanh(2.0)) / 2 + v0 / 512, 3e-6);
  EXPECT_EQ(read_table(dir / "Ramp_Amp.csv").fields[0][1], "  0.9823E+00");
  std::vector<double> v(1024);
  sramp(1.0, 1.0 / 256, 1024, v);
  expect_amplitudes_match_direct_sum("Ramp_Amp.csv", v, 1024);
}

TEST_F(Tab, RampAmplitudeTableIsTheDirectFourierSumOfItsSamples) {
  grid(1.0 / 32, 128, 1.0 / 256);
  m->flt.RT(1, 1) = 0.3;
  m->flt.RT(2, 1) = 0.2;
  ramp(*m, log, out);
  std::vector<double> v(1024);
  for (int i = 0; i < 1024; ++i) {  // the smoothed ramp's velocity, tau = 0.5 s
    const double th = std::tanh(8 * (i / 256.0 - 0.25));
    v[static_cast<std::size_t>(i)] = 4 * (1 - th * th);
  }
  v = unit(v);
  const Table slip = read_table(dir / "Ramp_Slip.csv");
  for (int i = 0; i < 1024; ++i)
    EXPECT_NEAR(slip.vals[static_cast<std::size_t>(i)][1], v[static_cast<std::size_t>(i)], 5.1e-8);
  expect_amplitudes_match_direct_sum("Ramp_Amp.csv", v, 1024);
}

TEST_F(Tab, AnImpulseGivesAFlatSpectrumEqualToTheFinerStep) {
  grid(1.0 / 32, 64, 1.0 / 128);  // nn = 4
  std::vector<double> v(256, 0.0);
  v[0] = 1;
  const tab::Grid g = tab::grid(*m, log, "Impulse", false);
  tab::spectrum(*m, log, out, "Impulse", "Impulse_Amp.csv", g, v, 2 * std::numbers::pi);
  for (int k = 1; k <= 129; ++k)
    EXPECT_NEAR(std::abs(m->slipvel.svf(k) - 1.0 / 128), 0.0, 1e-15) << k;
  expect_amplitudes_match_direct_sum("Impulse_Amp.csv", v, 256);
}

// ---------------------------------------------------------------------------------- Yoffe

// Regularized Yoffe velocity by numerical convolution of Yoffe's function with the triangle:
// with u = R sin^2(th), Yoffe(u) du = (4/pi) cos^2(th) dth, a smooth integrand.
double yoffe_by_convolution(double t, double s, double r) {
  auto tri = [&](double x) {
    if (x <= 0 || x >= 2 * s) return 0.0;
    return (x < s ? x : 2 * s - x) / (s * s);
  };
  const int n = 40000;
  const double h = (std::numbers::pi / 2) / n;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double th = (i + 0.5) * h, c = std::cos(th);
    sum += (4 / std::numbers::pi) * c * c * tri(t - r * std::sin(th) * std::sin(th));
  }
  return sum * h;
}

TEST_F(Tab, YoffeSamplesAreTheConvolutionOfYoffeWithTheTriangle) {
  const double s = 0.1, r = 0.5, fdt = 1.0 / 256;
  std::vector<double> v(300);
  syoffe(s, r, fdt, 300, v);
  const double cut = 2 / (3.141592654 * r * s * s) * 5e-4;  // the tail cut-off, normalised
  EXPECT_EQ(v[0], 0.0);
  bool zero_seen = false;
  for (int i = 1; i < 300; ++i) {
    const double t = i * fdt, x = v[static_cast<std::size_t>(i)];
    const double want = yoffe_by_convolution(t, s, r);
    if (x == 0.0 && t > r) {
      EXPECT_LT(want, cut * 1.01) << t;
      zero_seen = true;
    } else {
      EXPECT_FALSE(zero_seen) << "a non-zero sample after the tail was cut, t=" << t;
      EXPECT_NEAR(x, want, 2e-4) << t;
    }
    if (t >= r + 2 * s) {
      EXPECT_EQ(x, 0.0) << t;
    }
  }
}

TEST_F(Tab, YoffeIsAcceptedAtTauREqualToTwiceTauSAndItsSlipReachesOne) {
  grid(1.0 / 32, 128, 1.0 / 256);
  m->yoffedata.TauS = 0.25;
  m->yoffedata.TauR = 0.5;
  yoffe(*m, log, out);
  const Table slip = read_table(dir / "Yoffe_Slip.csv");
  ASSERT_EQ(slip.lines.size(), 1024u);
  EXPECT_EQ(slip.lines[0], "  0.0000,      0.0000000,      0.0000000,      0.0000000");
  EXPECT_NEAR(slip.vals.back()[2], 1.0, 1e-7);
  for (const auto& row : slip.vals)
    if (row[0] >= 1.0) {
      EXPECT_EQ(row[1], 0.0);
    }
  const auto c = lines(con);
  EXPECT_EQ(c.back(),
            io::Free(" Fourier spectrum of slip velocity is stored in Yoffe_Amp.csv").str());
  EXPECT_EQ(lines(chk).back(), (io::Free(" TauS and TauR (s) =") << 0.25 << 0.5).str());
}

TEST_F(Tab, YoffeStopsWhenTauRIsBelowTwiceTauS) {
  grid(1.0 / 32, 128, 1.0 / 256);
  m->yoffedata.TauS = 0.25;
  m->yoffedata.TauR = 0.4999999;
  EXPECT_THROW(yoffe(*m, log, out), RunStop);
  const std::string l1 = io::Free("2.d0*TauS < TauR, the STOP!").str();
  const std::string l2 = (io::Free("TauS,2.d0*TauS,TauR=") << 0.25 << 0.5 << 0.4999999).str();
  const auto c = lines(con), k = lines(chk);
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(c.end() - 2, c.end()), (std::vector<std::string>{l1, l2}));
  EXPECT_EQ(std::vector<std::string>(k.end() - 2, k.end()), (std::vector<std::string>{l1, l2}));
  EXPECT_FALSE(fs::exists(dir / "Yoffe_Slip.csv"));
}

TEST_F(Tab, YoffeAmplitudeTableIsTheDirectFourierSumOfItsSamples) {
  grid(1.0 / 32, 128, 1.0 / 256);
  m->yoffedata.TauS = 0.08;
  m->yoffedata.TauR = 0.6;
  yoffe(*m, log, out);
  std::vector<double> v(1024);
  syoffe(0.08, 0.6, 1.0 / 256, 1024, v);
  v = unit(v);
  const Table slip = read_table(dir / "Yoffe_Slip.csv");
  for (int i = 0; i < 1024; ++i)
    EXPECT_NEAR(slip.vals[static_cast<std::size_t>(i)][1], v[static_cast<std::size_t>(i)], 5.1e-8);
  expect_amplitudes_match_direct_sum("Yoffe_Amp.csv", v, 1024);
}

// ------------------------------------------------------------------------ Nakamura-Miyatake

TEST(Vslip, ParabolaPeaksAtVmAtTdAndTheBreakpointGivesUnitSlip) {
  std::ostringstream con, chk;
  Log log(con, chk);
  const double fmax = 5, vm = 2, tr = 1, ts = 1.5, td = 1 / (std::numbers::pi * fmax);
  const std::vector<double> tm = {0.0, td / 2, td, 0.5, 1.2, 1.5, 1.6, -0.1};
  std::vector<double> rate(tm.size());
  NMPar p;
  vslip(tm, rate, static_cast<int>(tm.size()), 1.0, td, vm, tr, ts, p, log);
  EXPECT_GT(p.tb, td);
  EXPECT_DOUBLE_EQ(p.am, 2 * vm / td);
  EXPECT_EQ(rate[0], 0.0);
  EXPECT_NEAR(rate[2], vm, 1e-14);
  EXPECT_NEAR(rate[1], 0.75 * vm, 1e-14);
  EXPECT_NEAR(rate[3], p.b / std::sqrt(0.5 - p.eps), 1e-14);
  EXPECT_NEAR(rate[4], p.c - 0.2 * p.ar, 1e-14);
  EXPECT_NEAR(rate[5], 0.0, 1e-12);  // the linear fall ends at ts
  EXPECT_EQ(rate[6], 0.0);
  EXPECT_EQ(rate[7], 0.0);
  // The residual at the breakpoint found is within the search tolerance of zero.
  NMPar q;
  EXPECT_NEAR(tslip(1.0, p.tb, p.am, td, tr, ts, q), 0.0, 1e-3);
  EXPECT_EQ(con.str(), "");
}

TEST(Vslip, ASearchThatBracketsNoRootStopsTheRun) {
  // A low peak velocity leaves the residual negative: the march either reaches tr, where the
  // square roots fail, or runs out of its 100000 steps of td before.
  const double td = 1 / (std::numbers::pi * 10);
  const struct {
    double tr, vm;
    double stop_near;  // where the march gives up
  } cases[] = {{1.0, 0.01, 1.0}, {1000.0, 0.01, 1000.0}, {5000.0, 0.001, 1e5 * td}};
  for (const auto& c : cases) {
    std::ostringstream con, chk;
    Log log(con, chk);
    std::vector<double> tm(4, 0.0), rate(4);
    NMPar p;
    EXPECT_THROW(vslip(tm, rate, 4, 1.0, td, c.vm, c.tr, 1.5 * c.tr, p, log), RunStop);
    const std::string head = " from Miyatake: no root of the final slip, tb search stopped at";
    ASSERT_EQ(con.str().substr(0, head.size()), head) << c.tr;
    const double x = std::strtod(con.str().c_str() + head.size(), nullptr);
    EXPECT_NEAR(x, c.stop_near, 1.01 * td) << c.tr;
    EXPECT_EQ(con.str(), chk.str());
  }
}

class Nm : public Tab {
 protected:
  void SetUp() override {
    Tab::SetUp();
    m->miyatakedata.fmax = 5;
    m->miyatakedata.Vm = 2;
    m->miyatakedata.tr = 1;
  }
  // The final-slip value printed on the line " Final Slip of N & M Slip Function=".
  double final_slip() {
    const auto c = lines(con);
    for (const auto& l : c)
      if (l.find("Final Slip of N & M") != std::string::npos)
        return std::strtod(l.c_str() + l.find('=') + 1, nullptr);
    ADD_FAILURE() << "no final slip line";
    return 0;
  }
};

TEST_F(Nm, FineStepReachesUnitSlipWithoutPausing) {
  grid(1.0 / 128, 256, 1.0 / 1024);  // nn = 8, ntn = nfast = 2048, record 2 s
  std::istringstream in("first answer\n");
  io::RecordReader keys(in, "keyboard");
  miyatake(*m, log, keys, out);
  EXPECT_NEAR(final_slip(), 1.0, 2e-3);
  EXPECT_EQ(keys.line_number(), 0);
  EXPECT_EQ(con.str().find("Final Slip < 0.98"), std::string::npos);
  const Table slip = read_table(dir / "N&M_Slip.csv");
  ASSERT_EQ(slip.lines.size(), 2048u);
  EXPECT_NEAR(slip.vals.back()[2], 1.0, 1e-7);  // the table shows the unit-area samples

  // Console and check file: grid lines in the check file first, then on the console, and the
  // two parameter lines on the console before the check file.
  const auto c = lines(con), k = lines(chk);
  const std::string grid2 =
      (io::Free(" dtN,ntN (Nakamura & Miyatake) =") << 1.0 / 1024 << 2048).str();
  EXPECT_EQ(c[4], grid2);
  EXPECT_EQ(k[4], grid2);
  EXPECT_EQ(c[7], (io::Free(" Vm(m/s) (Normalized for slip=1) =") << 2.0).str());
  EXPECT_EQ(c[8], (io::Free(" tr(s),ts(s)=") << 1.0 << 1.5).str());
  EXPECT_EQ(c[9].substr(0, 8), "  td,tb ");
  EXPECT_EQ(k.back(), c.back());
  EXPECT_EQ(k.back().substr(0, 36), "  Final Slip of N & M Slip Function=");
  // Both outputs hold the same twelve lines: title, grid, Vm, tr and ts, td and tb, b c ar eps,
  // final slip (the console has no file-name lines for this function).
  EXPECT_EQ(c, k);
  ASSERT_EQ(k.size(), 12u);
  EXPECT_EQ(k[2], io::Free("From SUBROUTINE Miyatake:").str());
  EXPECT_EQ(k[10].substr(0, 14), "  b,c,ar,eps =");

  std::vector<double> tm(2048), rate(2048);
  for (int i = 0; i < 2048; ++i) tm[static_cast<std::size_t>(i)] = i / 1024.0;
  NMPar p;
  vslip(tm, rate, 2048, 1.0, 1 / (std::numbers::pi * 5), 2.0, 1.0, 1.5, p, log);
  expect_amplitudes_match_direct_sum("N&M_Amp.csv", unit(rate), 2048);
}

TEST_F(Nm, CoarseStepWarnsOnBothOutputsAndWaitsForOneLine) {
  grid(1.0 / 8, 16, 1.0 / 8);  // nn = 1, ntn = nfast = 16, record 2 s
  std::istringstream in("go on\nnext answer\n");
  io::RecordReader keys(in, "keyboard");
  miyatake(*m, log, keys, out);
  EXPECT_LT(final_slip(), 0.98);
  const std::string w = io::Free(" Final Slip < 0.98 !!!!, Use Smaller dtN (s)").str();
  const auto c = lines(con), k = lines(chk);
  EXPECT_EQ(c.back(), w);
  EXPECT_EQ(k.back(), w);
  EXPECT_EQ(k[k.size() - 2].substr(0, 36), "  Final Slip of N & M Slip Function=");
  EXPECT_EQ(keys.line_number(), 1);  // one line consumed, the next answer left in place
}

TEST_F(Nm, CoarseStepAtTheEndOfInputGoesOn) {
  grid(1.0 / 8, 16, 1.0 / 8);
  std::istringstream in("");
  io::RecordReader keys(in, "keyboard");
  EXPECT_NO_THROW(miyatake(*m, log, keys, out));
  EXPECT_TRUE(fs::exists(dir / "N&M_Amp.csv"));
}

// ------------------------------------------------------------------------------- limits

struct LimitCase {
  const char* what;
  int type;  // 4 ramp, 5 Nakamura-Miyatake, 6 Yoffe
  double dt, fdt;
  int nt;
  const char* message;  // expected on the console and in the check file
  int nom = 0;          // NOM when not nt/2
};

class Limits : public Tab, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, StopWithTheirMessageOnBothOutputs) {
  const LimitCase& lc = GetParam();
  grid(lc.dt, lc.nt, lc.fdt);
  if (lc.nom > 0) m->freqf.NOM = lc.nom;
  m->flt.RT(1, 1) = m->flt.RT(2, 1) = 0.5;
  m->yoffedata.TauS = 0.1;
  m->yoffedata.TauR = 0.5;
  m->miyatakedata.fmax = 5;
  m->miyatakedata.Vm = 2;
  m->miyatakedata.tr = 1;
  std::istringstream in("");
  io::RecordReader keys(in, "keyboard");
  if (lc.type == 4) {
    EXPECT_THROW(ramp(*m, log, out), RunStop);
  }
  if (lc.type == 5) {
    EXPECT_THROW(miyatake(*m, log, keys, out), RunStop);
  }
  if (lc.type == 6) {
    EXPECT_THROW(yoffe(*m, log, out), RunStop);
  }
  const std::string msg = io::Free(lc.message).str();
  EXPECT_EQ(lines(con).back(), msg);
  EXPECT_EQ(lines(chk).back(), msg);
}

INSTANTIATE_TEST_SUITE_P(
    Tabulation, Limits,
    ::testing::Values(
        // 256 steps of 32 finer steps: ntn = 8192 fits the ramp table, 8224 does not.
        LimitCase{"ramp_samples", 4, 1.0 / 32, 1.0 / 1024, 257, "from Ramp: ntN > 8211 !"},
        LimitCase{"yoffe_samples", 6, 1.0 / 32, 1.0 / 1024, 257, "from Yoffe: ntN > 8211 !"},
        LimitCase{"nm_samples", 5, 1.0 / 32, 1.0 / 4096, 257, "from Miyatake: ntN > 32770 !"},
        // ntn = 32768 samples fit; tmin = dt doubles NOM, so nfast = 65536 does not.
        LimitCase{"nm_nfast", 5, 1.0 / 16, 1.0 / 4096, 128, "from Miyatake: nfast > 32770 !", 128},
        LimitCase{"ramp_no_samples", 4, 0.01, 0.02, 100, "from Ramp: ntN < 1 !"},
        LimitCase{"yoffe_zero_step", 6, 0.01, 0.0, 100, "from Yoffe: ntN > 8211 !"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Tab, ARampOfNoDurationOrAYoffeFunctionWithoutSmoothingStops) {
  // Both would divide by zero (fc = 1/tau, K = 2/(pai*R*S^2)) and fill the tables with NaN.
  grid(1.0 / 32, 128, 1.0 / 256);
  EXPECT_THROW(ramp(*m, log, out), RunStop);
  EXPECT_EQ(lines(con).back(), (io::Free("from Ramp: Tau (s) =") << 0.0 << " <= 0 !").str());
  EXPECT_EQ(lines(chk).back(), lines(con).back());
  m->yoffedata.TauR = 0.5;
  EXPECT_THROW(yoffe(*m, log, out), RunStop);
  EXPECT_EQ(lines(con).back(), (io::Free("from Yoffe: TauS (s) =") << 0.0 << " <= 0 !").str());
  EXPECT_EQ(lines(chk).back(), lines(con).back());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Tab, AFinerGridOffTheTransformGridIsStillTabulatedAtTheRunsFrequencies) {
  // Where nfast*fdt differs from nt*dt or nfast is no power of two, the transform's entries
  // would lie at other frequencies than (k-1)*dOM, where the source spectra read them.
  const struct {
    const char* what;
    double dt, fdt;
    int nt, nom;
  } cases[] = {
      {"tmin = 4*dt", 1.0 / 32, 1.0 / 256, 128, 32},   // nfast*fdt = nt*dt/2
      {"nfast = 192", 3.0 / 256, 1.0 / 256, 64, 32},   // aligned, no power of two
      {"dt/fdt = 4.5", 1.0 / 32, 1.0 / 144, 128, 64},  // nfast = 512, nfast*fdt = 3.56 s of 4 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid(c.dt, c.nt, c.fdt);
    m->freqf.NOM = c.nom;
    m->flt.RT(1, 1) = m->flt.RT(2, 1) = 0.25;
    ramp(*m, log, out);
    const int ntn = c.nt * static_cast<int>(c.dt / c.fdt);
    std::vector<double> v(static_cast<std::size_t>(ntn));
    sramp(0.5, c.fdt, ntn, v);
    expect_amplitudes_match_direct_sum("Ramp_Amp.csv", unit(v), ntn);
  }
}

TEST_F(Tab, TabulatedSpectrumIsWhatTheSourceSpectraRead) {
  grid(1.0 / 32, 128, 1.0 / 256);
  m->flt.RT(1, 1) = m->flt.RT(2, 1) = 0.5;
  m->iflt.ISVFunc = 4;
  ramp(*m, log, out);
  for (int k = 1; k <= 65; ++k)
    EXPECT_EQ(svfs(*m, 1, k, cplx((k - 1) * m->freqf.dOM, 0.3)), m->slipvel.svf(k));
}

}  // namespace
}  // namespace rudav
