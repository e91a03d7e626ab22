// Whole runs through the driver: the bundled example against its reviewed expected files, the
// limit stops, malformed input and the answers of the dialogue.
#include "driver/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/deck.hpp"
#include "input/rayleigh.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
using testing::Deck;
using testing::lines_of;
using testing::slurp;

const fs::path kExample = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";
const fs::path kExpected = fs::path(RUDAV_FIXTURES) / "scenarios" / "data" / "halfspace";

// Outcome of one run in its own scratch folder.
struct Outcome {
  fs::path dir;
  int status = -1;
  std::string console, err;
  std::string check() const { return slurp(dir / "check-Mirox.csv"); }
  // The check file of a run that failed, kept under its own name.
  std::string failed_check() const { return slurp(dir / "check-Mirox-failed.csv"); }
  bool has_result() const { return fs::exists(dir / "quendal.dxyz"); }
  ~Outcome() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Runs rudav in a fresh folder holding `files` (name, content) with the console answers.
void run_in(Outcome& o, const std::vector<std::pair<std::string, std::string>>& files,
            const std::string& answers) {
  o.dir = testing::scratch_dir("run");
  for (const auto& [name, text] : files) std::ofstream(o.dir / name) << text;
  std::istringstream keys(answers);
  std::ostringstream console, err;
  o.status = run(keys, console, o.dir, err);
  o.console = console.str();
  o.err = err.str();
}

// The example's files, read from examples/halfspace.
std::vector<std::pair<std::string, std::string>> example_files() {
  std::vector<std::pair<std::string, std::string>> v;
  for (const auto& e : fs::directory_iterator(kExample))
    if (e.path().filename() != "answers.txt")
      v.emplace_back(e.path().filename().string(), slurp(e.path()));
  return v;
}

// Compares two texts line by line, reporting the first difference.
void expect_same_lines(const std::string& got, const std::string& want) {
  const auto g = lines_of(got), w = lines_of(want);
  for (std::size_t i = 0; i < std::min(g.size(), w.size()); ++i)
    if (g[i] != w[i]) {
      ADD_FAILURE() << "line " << i + 1 << "\n got: [" << g[i] << "]\nwant: [" << w[i] << "]";
      return;
    }
  EXPECT_EQ(g.size(), w.size());
}

// The bundled example with answers 1 and 1: console, check file and result file exactly as
// reviewed (the result holds zeros: neither the static nor the dynamic terms are computed).
TEST(Scenario, HalfSpaceExampleSkippingBothTerms) {
  Outcome o;
  run_in(o, example_files(), "halfspace-in.csv\n1\n1\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  std::string console = slurp(kExpected / "console.txt");
  console.replace(console.find("@CONTACT@"), 9, RUDAV_CONTACT_EMAIL);
  expect_same_lines(o.console, console);
  expect_same_lines(o.check(), slurp(kExpected / "check-Mirox.csv"));
  std::string result = "   0.196350         1        64 0.1000000\n          3\n\n\n\n";
  for (int i = 0; i < 3 * 65; ++i)
    result += "  0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00\n";
  expect_same_lines(slurp(o.dir / "quendal.dxyz"), result);
}

// The example's phase-velocity files fit its frequency grid (65 frequencies) and its medium:
// no Love mode, and the half-space's Rayleigh velocity at every frequency.
TEST(Scenario, HalfSpaceExamplePhaseVelocityFiles) {
  const auto count = [](const char* name) { return lines_of(slurp(kExample / name)).size(); };
  for (const char* f : {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"}) EXPECT_EQ(count(f), 65u);
  for (const auto& l : lines_of(slurp(kExample / "mdl_dat"))) EXPECT_EQ(std::stoi(l), 0);
  for (const auto& l : lines_of(slurp(kExample / "mdr_dat"))) EXPECT_EQ(std::stoi(l), 0);
  for (const auto& l : lines_of(slurp(kExample / "phsl1_dat"))) EXPECT_EQ(std::stod(l), 0.0);
  for (const auto& l : lines_of(slurp(kExample / "phsr1_dat")))
    EXPECT_NEAR(std::stod(l), frhf(6000, 3464), 1e-9);
}

// Any non-zero answer counts as a yes: answers 2 and -5 give the run of answers 1 and 1.
TEST(Scenario, AnyNonZeroAnswerSkips) {
  Outcome a, b;
  run_in(a, example_files(), "halfspace-in.csv\n1\n1\n");
  run_in(b, example_files(), "halfspace-in.csv\n2\n-5\n");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.console, b.console);
  EXPECT_EQ(a.check(), b.check());
  EXPECT_EQ(slurp(a.dir / "quendal.dxyz"), slurp(b.dir / "quendal.dxyz"));
}

struct StopCase {
  const char* name;
  std::function<void(Deck&)> change;
  std::vector<std::string> check_tail;    // last lines of the check file
  std::vector<std::string> console_tail;  // last lines of the console (empty: none)
  const char* message;                    // the message text, to look for where it must not be
};

bool ends_with_lines(const std::string& text, const std::vector<std::string>& tail) {
  const auto l = lines_of(text);
  if (l.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), l.end() - static_cast<long>(tail.size()));
}

// Each capacity limit stops the run with its message in its places and on standard error,
// status 3, no result file; the check file is kept as check-Mirox-failed.csv.
TEST(Scenario, LimitsStopTheRun) {
  const StopCase cases[] = {
      {"NOM+1 8212",
       [](Deck& d) { d.nt = 8211, d.dt = 1, d.tmin = 1; },
       {"  NOM+1 > MOM !!!!!!!!!!!!!"},
       {},
       "NOM+1 > MOM"},
      {"NL 21",
       [](Deck& d) { d.NL = 21; },
       {" from Indat:", "  NC < NL !!!!!!!!!!!!!"},
       {" from Indat:", "  NC < NL !!!!!!!!!!!!!"},
       ""},
      {"NF 7024",
       [](Deck& d) { d.NSTR = 3512, d.NDIP = 2; },
       {" from Indat:", "  NF.GT.NFLT !!!!!!"},
       {" from Indat:", "  NF.GT.NFLT !!!!!!"},
       ""},
      {"ngauss 7", [](Deck& d) { d.ngauss = 7; }, {"  ngauss > 6 !!!"}, {}, "ngauss > 6"},
      {"ntw 92", [](Deck& d) { d.ntw = 92; }, {}, {" ntw > 91 !!!"}, "ntw > 91"},
      {"NOB 92", [](Deck& d) { d.NOB = 92; }, {"  NOB>NMOB !!!!!!!!!!!!!"}, {}, "NOB>NMOB"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deck d;
    c.change(d);
    Outcome o;
    run_in(o, {{"deck.csv", d.text()}}, "deck.csv\n1\n1\n");
    EXPECT_EQ(o.status, 3);
    std::string why = (c.check_tail.empty() ? c.console_tail : c.check_tail).back();
    why.erase(0, why.find_first_not_of(' '));
    EXPECT_EQ(o.err.rfind("rudav: the run stopped: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(why), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("(the check file of the run is check-Mirox-failed.csv)\n"),
              std::string::npos);
    EXPECT_FALSE(o.has_result());
    EXPECT_FALSE(fs::exists(o.dir / "check-Mirox.csv"));
    if (!c.check_tail.empty()) {
      EXPECT_TRUE(ends_with_lines(o.failed_check(), c.check_tail)) << o.failed_check();
    }
    if (!c.console_tail.empty()) {
      EXPECT_TRUE(ends_with_lines(o.console, c.console_tail)) << o.console;
    }
    if (c.check_tail.empty()) {
      EXPECT_EQ(o.failed_check().find(c.message), std::string::npos);
    }
    if (c.console_tail.empty()) {
      EXPECT_EQ(o.console.find(c.message), std::string::npos);
    }
    EXPECT_EQ(o.console.find("Skip computation"), std::string::npos);
  }
}

struct BadInput {
  const char* name;
  std::function<std::string(std::string)> spoil;  // turns the example file into a bad one
  const char* answers;
  const char* file;  // the file the error line names
  int line;          // its line number (0: no line)
};

// Malformed input: one line "rudav: ..." on standard error naming the file and the line,
// status 1, the check file kept as check-Mirox-failed.csv, no result file.
TEST(Scenario, MalformedInputGivesOneErrorLine) {
  const BadInput cases[] = {
      {"missing file", [](std::string t) { return t; }, "absent-in.csv\n1\n1\n", "absent-in.csv",
       0},
      {"truncated file", [](std::string t) { return t.substr(0, t.find("Fault origin")); },
       "halfspace-in.csv\n1\n1\n", "halfspace-in.csv", 18},
      {"letter in an integer",
       [](std::string t) { return t.replace(t.find("3, 2, 2"), 7, "3, 2x, 2"); },
       "halfspace-in.csv\n1\n1\n", "halfspace-in.csv", 13},
      {"real in an integer",
       [](std::string t) { return t.replace(t.find("3, 2, 2"), 7, "3, 2.5, 2"); },
       "halfspace-in.csv\n1\n1\n", "halfspace-in.csv", 13},
      {"letter in an answer", [](std::string t) { return t; }, "halfspace-in.csv\nno\n1\n",
       "standard input", 2},
      {"terminal escapes in a value",
       [](std::string t) { return t.replace(t.find("3, 2, 2"), 7, "3, 2\x1b[2J\x1b[31m, 2"); },
       "halfspace-in.csv\n1\n1\n", "halfspace-in.csv", 13},
      {"a folder as the input file", [](std::string t) { return t; }, ".\n1\n1\n", ".", 0},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = example_files();
    for (auto& [name, text] : files)
      if (name == "halfspace-in.csv") text = c.spoil(text);
    Outcome o;
    run_in(o, files, c.answers);
    EXPECT_EQ(o.status, 1);
    const auto l = lines_of(o.err);
    ASSERT_EQ(l.size(), 1u) << o.err;
    EXPECT_EQ(l[0].rfind("rudav: \"" + std::string(c.file) + "\"", 0), 0u) << l[0];
    if (c.line > 0) {
      EXPECT_NE(l[0].find("line " + std::to_string(c.line) + ":"), std::string::npos) << l[0];
    }
    // Safe to print: no control character but the line end.
    EXPECT_EQ(std::count_if(o.err.begin(), o.err.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
              1)
        << l[0];
    EXPECT_TRUE(fs::exists(o.dir / "check-Mirox-failed.csv"));
    EXPECT_FALSE(fs::exists(o.dir / "check-Mirox.csv"));
    EXPECT_FALSE(o.has_result());
  }
}

// An input file name that names a folder is reported as such, not as an empty file.
TEST(Scenario, AFolderAsTheInputFileIsNamedAsOne) {
  Outcome o;
  o.dir = testing::scratch_dir("run");
  fs::create_directory(o.dir / "examples");
  std::istringstream keys("examples\n1\n1\n");
  std::ostringstream console, err;
  o.status = run(keys, console, o.dir, err);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(err.str(), "rudav: \"examples\": this is a folder, not an input data file\n");
}

// A check file that cannot be written (here: on a full device) is reported as a failed run,
// (status 5, with the cause), both when the run completes and when a limit stops it.
TEST(Scenario, UnwritableCheckFileFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  Deck limit;
  limit.NL = 21;
  const std::vector<std::pair<std::string, std::string>> stopped = {{"deck.csv", limit.text()}};
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* answers;
    const char* after;
  } cases[] = {{"complete run", example_files(), "halfspace-in.csv\n1\n1\n", ": the disk is full"},
               {"limit stop", stopped, "deck.csv\n1\n1\n",
                " (the run stopped: from Indat:  NC < NL !!!!!!!!!!!!!)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o;
    o.dir = testing::scratch_dir("run");
    for (const auto& [name, text] : c.files) std::ofstream(o.dir / name) << text;
    fs::create_symlink("/dev/full", testing::staged(o.dir, "check-Mirox.csv"));
    std::istringstream keys(c.answers);
    std::ostringstream console, err;
    o.status = run(keys, console, o.dir, err);
    EXPECT_EQ(o.status, 5);
    EXPECT_EQ(err.str(), std::string("rudav: \"check-Mirox.csv\": the check file could not be "
                                     "written completely") +
                             c.after + "\n");
  }
}

// Every output file written while the run goes is checked: on a full disk (the file on
// /dev/full) the slip-function tables and the integrand dumps fail the run (status 5) with one
// line naming the file and the cause, where they were lost silently before.
TEST(Scenario, AFullDiskFailsTheRunNamingTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  Deck ramp;
  ramp.ISVFunc = 4;
  auto with_ramp = example_files();
  with_ramp.emplace_back("ramp-in.csv", ramp.text());
  const struct {
    const char* file;
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* answers;
  } cases[] = {
      {"Ramp_Slip.csv", "table", with_ramp, "ramp-in.csv\n1\n1\n"},
      {"Ramp_Amp.csv", "table", with_ramp, "ramp-in.csv\n1\n1\n"},
      {"sint1_d", "integrand dump", example_files(), "halfspace-in.csv\n0\n1\n0\n0\n300, 0, 0\n"},
      {"sint2_d", "integrand dump", example_files(), "halfspace-in.csv\n0\n1\n0\n0\n300, 0, 0\n"},
      {"dint_d", "integrand dump", example_files(),
       "halfspace-in.csv\n1\n0\n0\n1\n100, 200, 700\n0.5\n0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Outcome o;
    o.dir = testing::scratch_dir("run");
    for (const auto& [name, text] : c.files) std::ofstream(o.dir / name) << text;
    fs::create_symlink("/dev/full", testing::staged(o.dir, c.file));
    std::istringstream keys(c.answers);
    std::ostringstream console, err;
    o.status = run(keys, console, o.dir, err);
    EXPECT_EQ(o.status, 5);
    // The last line names the file (a warning about the answers may come before it).
    const std::string want = "rudav: \"" + std::string(c.file) + "\": the " + c.what +
                             " could not be written completely: the disk is full\n";
    const std::string text = err.str();
    EXPECT_TRUE(text.size() >= want.size() &&
                text.compare(text.size() - want.size(), want.size(), want) == 0)
        << text;
  }
}

// A run whose spectra are not finite numbers (a slip of 1e300 m overflows the moment) fails,
// and the result file of the previous run stays as it was.
TEST(Scenario, SpectraThatAreNotFiniteKeepThePreviousResult) {
  auto files = example_files();
  for (auto& [name, text] : files)
    if (name == "halfspace-in.csv")
      text.replace(text.find("\n2, 1.0, 0.5\n"), 13, "\n2, 1e300, 0.5\n");
  files.emplace_back("quendal.dxyz", "the previous result\n");
  Outcome o;
  run_in(o, files, "halfspace-in.csv\n0\n0\n0\n0\n1\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("rudav: \"quendal.dxyz\": "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("not finite numbers"), std::string::npos) << o.err;
  EXPECT_EQ(slurp(o.dir / "quendal.dxyz"), "the previous result\n");
}

}  // namespace
}  // namespace rudav
