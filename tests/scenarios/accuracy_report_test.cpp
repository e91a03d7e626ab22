// The accuracy report: which frequencies it recomputes, how it compares traces, what it says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/accuracy.hpp"

namespace rudav {
namespace {

TEST(AccuracyReport, FrequenciesAreSpreadOverTheBandAndEndAtTheHighest) {
  struct Case {
    int nom, every;
    std::vector<int> want;
  };
  const Case cases[] = {
      {128, 0, {9, 17, 25, 33, 41, 49, 57, 65, 73, 81, 89, 97, 105, 113, 121, 129}},
      {20, 0, {11, 21}},  // a short run checks few frequencies: the check stays cheap
      {10, 4, {5, 9, 11}},
      {3, 5, {4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(accuracy_frequencies(c.nom, c.every), c.want) << c.nom << " " << c.every;
  EXPECT_EQ(accuracy_frequencies(8192, 0).size(), 16u);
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

}  // namespace
}  // namespace rudav
