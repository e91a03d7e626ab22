// The accuracy report: which frequencies it recomputes, how it compares traces, what it says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/accuracy.hpp"
#include "driver/run.hpp"
#include "input/deck.hpp"

namespace rudav {
namespace {

TEST(AccuracyReport, FrequenciesAreAllOrEveryKthWithTheLowestAndTheHighest) {
  struct Case {
    int nom, every;
    std::vector<int> want;
  };
  const Case cases[] = {
      {6, 0, {2, 3, 4, 5, 6, 7}},  // by default every frequency above zero
      {10, 4, {2, 5, 9, 11}},     {3, 5, {2, 4}}, {1, 0, {2}}, {0, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(accuracy_frequencies(c.nom, c.every), c.want) << c.nom << " " << c.every;
  EXPECT_EQ(accuracy_frequencies(8192, 0).size(), 8192u);
}

TEST(AccuracyReport, ComparesEachTraceWithItsOwnPeakAndWarnsAboveOnePercent) {
  auto m = std::make_unique<Model>();
  m->freqf.nom1 = 1;
  m->freqf.NOM = 4;
  m->freqf.dOM = 6.283185307179586 * 0.5;  // 0.5 Hz steps
  m->obs.NOB = 2;
  Mat1<cplx> run[3] = {{5, 2}, {5, 2}, {5, 2}}, fine[3] = {{5, 2}, {5, 2}, {5, 2}};
  for (int c = 0; c < 3; ++c)
    for (int io = 1; io <= 5; ++io)
      for (int p = 1; p <= 2; ++p) run[c](io, p) = fine[c](io, p) = cplx(io * p, 0);
  fine[1](3, 2) += cplx(0, 0.3);  // y of point 2: 0.3 against a peak of 10 at frequency 3
  fine[2](5, 1) += 0.02;          // z of point 1: 0.02 against a peak of 5 at the highest
  const StageChange s =
      compare_traces(*m, {&run[0], &run[1], &run[2]}, {&fine[0], &fine[1], &fine[2]}, {3, 5});
  EXPECT_DOUBLE_EQ(s.points[1][1].rel, 0.03);
  EXPECT_EQ(s.points[1][1].io, 3);
  EXPECT_NEAR(s.points[0][2].rel, 0.004, 1e-15);
  EXPECT_EQ(s.points[0][0].rel, 0.0);
  // Judged against the peaks of other tables (the totals a static part belongs to), ten times
  // larger: the same changes are a tenth as large.
  Mat1<cplx> total[3] = {{5, 2}, {5, 2}, {5, 2}};
  for (int c = 0; c < 3; ++c)
    for (int io = 1; io <= 5; ++io)
      for (int p = 1; p <= 2; ++p) total[c](io, p) = 10.0 * run[c](io, p);
  const std::array<const Mat1<cplx>*, 3> peaks = {&total[0], &total[1], &total[2]};
  const StageChange part = compare_traces(*m, {&run[0], &run[1], &run[2]},
                                          {&fine[0], &fine[1], &fine[2]}, {3, 5}, &peaks);
  EXPECT_DOUBLE_EQ(part.points[1][1].rel, 0.003);
  EXPECT_NEAR(part.points[0][2].rel, 0.0004, 1e-15);

  StageChange named = s;
  named.stage = "dynamic";
  named.refined = "N1 600";
  named.run = "N1 300";
  std::ostringstream err;
  const auto csv = std::filesystem::temp_directory_path() / "rudav_accuracy_test.csv";
  EXPECT_DOUBLE_EQ(write_accuracy_report(*m, {named}, err, csv), 0.03);
  const std::string text = err.str();
  EXPECT_NE(text.find("worst dynamic change: point 2, component y, 3 % of its peak at 1 Hz"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("warning: the dynamic terms change by more than 1 %"), std::string::npos);
  std::ifstream in(csv);
  std::stringstream table;
  table << in.rdbuf();
  EXPECT_NE(table.str().find("dynamic,2,y,3,1\n"), std::string::npos) << table.str();
  EXPECT_NE(table.str().find("dynamic,1,z,0.4,2\n"), std::string::npos);

  named.points[1][1].rel = 0.009;  // below 1 %: no warning
  std::ostringstream quiet;
  write_accuracy_report(*m, {named}, quiet, csv);
  EXPECT_EQ(quiet.str().find("warning"), std::string::npos);
}

namespace fs = std::filesystem;

// The half-space example with the dynamic grid set to n1 and n2 intervals and the tolerance tol
// (0: the grid alone), run without and with the report; returns the report run's standard
// error and expects the same result file.
std::string example_report(int n1, int n2, const fs::path& dir, double tolerance) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path example = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";
  for (const auto& e : fs::directory_iterator(example)) fs::copy(e.path(), dir);
  std::string deck = testing::slurp(dir / "halfspace-in.csv");
  const std::string grid = "omega/crmin\n200\n", tail = "omega/cfin\n400\n";
  deck.replace(deck.find(grid), grid.size(), "omega/crmin\n" + std::to_string(n1) + "\n");
  deck.replace(deck.find(tail), tail.size(), "omega/cfin\n" + std::to_string(n2) + "\n");
  std::ofstream(dir / "halfspace-in.csv") << deck;
  RunOptions o;
  o.answers.infile = "halfspace-in.csv";
  o.ask = false;
  o.tolerance = tolerance;
  o.answers.nsgauss = 1;  // point sources: a cheap static stage
  std::istringstream none;
  std::ostringstream console, err;
  EXPECT_EQ(run(none, console, dir, err, o), 0) << err.str();
  const std::string plain = testing::slurp(dir / "quendal.dxyz");
  o.check_accuracy = 0;
  std::ostringstream console2, err2;
  EXPECT_EQ(run(none, console2, dir, err2, o), 0) << err2.str();
  EXPECT_EQ(testing::slurp(dir / "quendal.dxyz"), plain);  // the run's files are untouched
  EXPECT_EQ(console2.str(), console.str());
  EXPECT_TRUE(fs::exists(dir / "accuracy.csv"));
  return err2.str();
}

TEST(AccuracyReport, ACoarseFixedGridWarnsAndTheExampleSettingsDoNot) {
  // The example's grid under the default tolerance; then a coarse grid on its own, without the
  // error control, which must warn; a loose tolerance is refined tenfold and says so.
  const fs::path dir = fs::temp_directory_path() / "rudav_accuracy_example";
  const std::string fine = example_report(200, 400, dir, 1e-4);
  EXPECT_NE(fine.find("rudav: worst dynamic change: point"), std::string::npos) << fine;
  EXPECT_NE(fine.find("rudav: worst static change: point"), std::string::npos) << fine;
  EXPECT_EQ(fine.find("warning"), std::string::npos) << fine;
  const std::string coarse = example_report(4, 8, dir, 0.0);
  EXPECT_NE(coarse.find("warning: the dynamic terms change by more than 1 %"), std::string::npos)
      << coarse;
  EXPECT_NE(coarse.find("cfac 15, fixed grid (the run: N1 4, N2 8, cfac 10, fixed grid)"),
            std::string::npos)
      << coarse;
  const std::string loose = example_report(4, 8, dir, 0.1);
  EXPECT_NE(loose.find("tolerance 0.01 (the run: N1 4, N2 8, cfac 10, tolerance 0.1)"),
            std::string::npos)
      << loose;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rudav
