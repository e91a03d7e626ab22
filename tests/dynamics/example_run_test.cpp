// The bundled example through the whole program with the static and dynamic terms on.
#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/run.hpp"
#include "dynamics/scenario.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ExampleRun, HalfSpaceExampleWithBothStages) {
  const fs::path example = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";
  const fs::path dir = testing::scratch("example_run");
  for (const auto& e : fs::directory_iterator(example)) fs::copy(e.path(), dir);
  // The input file; static terms on (no integrand output, extended source, variable Gauss
  // points); dynamic terms on (regular integrand, no integrand output, fixed Gauss points).
  std::istringstream keys("halfspace-in.csv\n0\n0\n0\n0\n0\n0\n0\n0\n");
  std::ostringstream console, err;
  ASSERT_EQ(run(keys, console, dir, err), 0) << err.str();
  EXPECT_EQ(err.str().rfind("rudav: dynamic integrand evaluations = ", 0), 0u) << err.str();
  EXPECT_NE(slurp(dir / "check-Mirox.csv").find(" From PHSBRC:"), std::string::npos);
  EXPECT_NE(console.str().find(" Omega, Num. of Wave-number integ. points =   12.5664    0.1000"),
            std::string::npos);

  // The result file: a header of five lines, then per point and frequency x, y, z as pairs.
  std::istringstream res(slurp(dir / "quendal.dxyz"));
  std::string line;
  for (int i = 0; i < 5; ++i) std::getline(res, line);
  int rows = 0, nonzero = 0;
  double pmax[3] = {0, 0, 0};  // largest x, y, z amplitudes of point 1
  while (std::getline(res, line)) {
    ASSERT_EQ(line.size(), 73u) << rows;  // a blank and six fields of 12
    ++rows;
    for (int c = 0; c < 3; ++c) {
      const double re = std::stod(line.substr(static_cast<std::size_t>(1 + 24 * c), 12));
      const double im = std::stod(line.substr(static_cast<std::size_t>(13 + 24 * c), 12));
      const double a = std::abs(std::complex<double>(re, im));
      if (rows <= 65) pmax[c] = std::max(pmax[c], a);
      if (a > 0) ++nonzero;
    }
  }
  EXPECT_EQ(rows, 3 * 65);
  EXPECT_GT(nonzero, 3 * 64);
  // A vertical strike-slip fault along x seen from point 1 on its perpendicular bisector: the
  // motion is along strike; across strike and vertically it is only rounding.
  EXPECT_GT(pmax[0], 0.0);
  EXPECT_LT(pmax[1], 1e-9 * pmax[0]);
  EXPECT_LT(pmax[2], 1e-9 * pmax[0]);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rudav
