// rudav --store and rudav-scenario as a user runs them on the bundled half-space example: the
// scenario's result and description files are those of the full run, a slip model of another
// Gauss rule is refused in one line naming it, so is a store run with Gauss points by
// wavelength, a run on named stations has its scenarios on the same station file, and the
// Python reader reads the store.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "dxyz.hpp"
#include "input/deck.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;

// Runs a shell command in dir; its exit status.
int sh(const fs::path& dir, const std::string& cmd) {
  const int rc = std::system(("cd '" + dir.string() + "' && " + cmd).c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The description file at p without the keys that name the input file and the result's bytes,
// and without the points' static displacements, which go to `ust` (x, y, z of every point).
nlohmann::json description(const fs::path& p, std::vector<double>& ust) {
  nlohmann::json j = nlohmann::json::parse(testing::slurp(p));
  for (const char* k : {"input_file", "result_bytes", "result_fnv1a64"}) j.erase(k);
  ust.clear();
  for (auto& point : j["points"]) {
    for (const char* c : {"x", "y", "z"}) ust.push_back(point["static_displacement"][c]);
    point.erase("static_displacement");
  }
  return j;
}

// Expects the descriptions at a and b to agree: the same keys and values, the static
// displacements (the same sums in another order) within 1e-10 of the largest.
void expect_same_description(const fs::path& a, const fs::path& b) {
  std::vector<double> ua, ub;
  EXPECT_EQ(description(a, ua), description(b, ub));
  ASSERT_EQ(ua.size(), ub.size());
  double peak = 0;
  for (const double v : ua) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.0);
  for (std::size_t i = 0; i < ua.size(); ++i) EXPECT_NEAR(ua[i], ub[i], 1e-10 * peak) << i;
}

TEST(StorePrograms, ScenarioOfTheRunsOwnSlipModelIsTheRunsResult) {
  const fs::path bin(RUDAV_BINARY_DIR), src(RUDAV_FIXTURES);
  const fs::path dir = testing::scratch_dir("store-cli");
  for (const auto& f : fs::directory_iterator(src / ".." / "examples" / "halfspace"))
    fs::copy(f.path(), dir / f.path().filename());
  const std::string rudav = "'" + (bin / "rudav").string() + "'";
  const std::string scen = "'" + (bin / "tools" / "rudav-scenario").string() + "'";
  ASSERT_EQ(sh(dir, rudav + " halfspace-in.csv --store st --quiet > con.txt 2> err.txt"), 0);
  ASSERT_TRUE(fs::exists(dir / "st" / "store.h5"));
  ASSERT_EQ(sh(dir, scen + " st halfspace-in.csv --out o 2> err.txt"), 0)
      << testing::slurp(dir / "err.txt");
  expect_same_description(dir / "quendal.json", dir / "o" / "quendal.json");
  // The same spectra, to the five digits of the file (the sums run in another order).
  const timeh::Dxyz a = timeh::rddxyz(dir / "quendal.dxyz"),
                    b = timeh::rddxyz(dir / "o" / "quendal.dxyz");
  for (int c = 0; c < 3; ++c) {
    double peak = 0;
    for (const cplx& v : a.g[c]) peak = std::max(peak, std::abs(v));
    ASSERT_EQ(a.g[c].size(), b.g[c].size());
    for (std::size_t i = 0; i < a.g[c].size(); ++i)
      ASSERT_LE(std::abs(a.g[c][i] - b.g[c][i]), 1e-5 * std::abs(a.g[c][i]) + 1e-10 * peak)
          << c << " " << i;
  }
  // A slip model with three Gauss points per direction.
  std::string deck = testing::slurp(dir / "halfspace-in.csv");
  const std::regex ngauss(R"((\n[^\n]*NSTR[^\n]*\n[^,\n]*,[^,\n]*,[^,\n]*,[^,\n]*,\s*)2)");
  const std::string other =
      std::regex_replace(deck, ngauss, "$013", std::regex_constants::format_first_only);
  ASSERT_NE(other, deck);
  std::ofstream(dir / "other-in.csv") << other;
  EXPECT_EQ(sh(dir, scen + " st other-in.csv --out o2 2> err.txt"), 1);
  const std::string err = testing::slurp(dir / "err.txt");
  EXPECT_EQ(err.rfind("rudav-scenario: \"other-in.csv\": does not match the response store", 0), 0u)
      << err;
  EXPECT_NE(err.find("fault/ngauss is 2 in the store, 3 here"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "o2" / "quendal.dxyz"));
  // A run that cannot make a store is refused before it computes anything.
  EXPECT_EQ(
      sh(dir,
         rudav + " halfspace-in.csv --store st2 --gauss wavelength --quiet > con2.txt 2> err.txt"),
      1);
  EXPECT_EQ(testing::slurp(dir / "err.txt"),
            "rudav: \"--store\": a response store cannot be written by Gauss points distributed by "
            "the wavelength (run on one rank with fixed Gauss points and no integrand output)\n");
  EXPECT_FALSE(fs::exists(dir / "st2" / "store.h5"));
  // A run on named stations: the scenario takes the same station file and origin, and a
  // scenario on the input file's points is refused.
  std::ofstream(dir / "stations.txt") << "#Network|Station|Latitude|Longitude|Depth\n"
                                         "XX|NRTH|45.02|10.0|0\n"
                                         "XX|EAST|45.0|10.05|0\n";
  const std::string named = " --stations stations.txt --origin 45,10";
  ASSERT_EQ(sh(dir, rudav + " halfspace-in.csv --store st3 --quiet --out named" + named +
                        " > con3.txt 2> err.txt"),
            0)
      << testing::slurp(dir / "err.txt");
  ASSERT_EQ(sh(dir, scen + " st3 halfspace-in.csv --out o3" + named + " 2> err.txt"), 0)
      << testing::slurp(dir / "err.txt");
  expect_same_description(dir / "named" / "quendal.json", dir / "o3" / "quendal.json");
  EXPECT_EQ(sh(dir, scen + " st3 halfspace-in.csv --out o4 2> err.txt"), 1);
  EXPECT_NE(testing::slurp(dir / "err.txt").find("stations/x(1) is "), std::string::npos)
      << testing::slurp(dir / "err.txt");
  // The Python reader: metadata against the description, shapes, checksums, a damaged copy.
  const std::string py = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  EXPECT_EQ(sh(dir, "PYTHONPATH='" + (src / ".." / "tools" / "python").string() + "' " + py + " '" +
                        (src / "tools" / "store_reader_check.py").string() +
                        "' st quendal.json > py.txt 2>&1"),
            0)
      << testing::slurp(dir / "py.txt");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rudav
