// The bundled half-space example run with every slip velocity function type 0 to 6.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";

// A copy of the example in a fresh directory, with some input lines replaced.
class ExampleCopy {
 public:
  ExampleCopy() {
    std::string tmpl = (fs::temp_directory_path() / "rudav_types_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = tmpl;
    for (const auto& e : fs::directory_iterator(kExample))
      fs::copy_file(e.path(), dir_ / e.path().filename());
  }
  ~ExampleCopy() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Replaces the line after the header line that starts with `header`.
  void replace_after(const std::string& header, const std::string& line) {
    const fs::path p = dir_ / "halfspace-in.csv";
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    in.close();
    bool done = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !done; ++i)
      if (lines[i].rfind(header, 0) == 0) {
        lines[i + 1] = line;
        done = true;
      }
    ASSERT_TRUE(done) << header;
    std::ofstream out(p, std::ios::trunc);
    for (const auto& l : lines) out << l << '\n';
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Runs the copy with both skip answers 1 (no static, no dynamic terms).
int run_copy(const ExampleCopy& c, std::string& console, std::string& err) {
  std::istringstream keys("halfspace-in.csv\n1\n1\n");
  std::ostringstream con, e;
  const int rc = run(keys, con, c.dir(), e);
  console = con.str();
  err = e.str();
  return rc;
}

TEST(ExampleTypes, EveryTypeCompletesAndWritesTheTablesWhereItHasThem) {
  const char* names[7] = {"", "", "", "", "Ramp", "N&M", "Yoffe"};
  const char* routines[7] = {"", "", "", "", "Ramp", "Miyatake", "Yoffe"};
  for (int type = 0; type <= 6; ++type) {
    ExampleCopy c;
    // fdt = dt/8 gives nfast = 2*64*8 = 1024. The example's tmin = 0.5 s = 8*dt keeps its
    // 65 frequencies (and its phase-velocity files), so the transform would span 8 s of the
    // 32 s record: the tabulating types sum their spectra at the run's frequencies instead.
    c.replace_after("ntw, dtw",
                    "2, 0.5, " + std::to_string(type) + ", 0.0078125, 5., 2., 1., 0.1, 0.5");
    std::string console, err;
    ASSERT_EQ(run_copy(c, console, err), 0) << "type " << type << "\n" << err;
    EXPECT_TRUE(fs::exists(c.dir() / "quendal.dxyz")) << type;
    EXPECT_NE(console.find("Use \"pelvo\" for FFT"), std::string::npos) << type;
    EXPECT_EQ(err, "") << type;
    for (int other = 4; other <= 6; ++other) {
      const bool mine = other == type;
      for (const char* suffix : {"_Slip.csv", "_Amp.csv"})
        EXPECT_EQ(fs::exists(c.dir() / (std::string(names[other]) + suffix)), mine)
            << "type " << type << ": " << names[other] << suffix;
      EXPECT_EQ(console.find(std::string("From SUBROUTINE ") + routines[other] + ":") !=
                    std::string::npos,
                mine)
          << type;
    }
  }
}

TEST(ExampleTypes, TheExampleFinerStepGivesNoPowerOfTwoAndIsStillTabulated) {
  // The example's fdt = 0.01 gives nn = 6 and nfast = 2*64*6 = 768: no transform of that
  // length, so the spectrum is summed at the 385 frequencies (k-1)*dOM of the table.
  ExampleCopy c;
  c.replace_after("ntw, dtw", "2, 0.5, 4, 0.01, 0., 0., 0., 0., 0.");
  std::string console, err;
  EXPECT_EQ(run_copy(c, console, err), 0);
  EXPECT_TRUE(fs::exists(c.dir() / "quendal.dxyz"));
  std::ifstream amp(c.dir() / "Ramp_Amp.csv");
  int rows = -1;  // the header line
  for (std::string l; std::getline(amp, l);) ++rows;
  EXPECT_EQ(rows, 385);
}

}  // namespace
}  // namespace rudav
