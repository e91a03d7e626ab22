// The setting RUDAV_THREADS: both bundled examples give the same bytes on one thread and on
// three, and a value that is not a thread count stops the run before anything is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/command_line.hpp"
#include "driver/run.hpp"
#include "input/deck.hpp"
#include "modes.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
using testing::scratch_dir;
using testing::slurp;

const fs::path kExamples = fs::path(RUDAV_FIXTURES) / ".." / "examples";

// Sets RUDAV_THREADS for the lifetime of the object (unset when value is null).
class ThreadsSetting {
 public:
  explicit ThreadsSetting(const char* value) {
    if (value != nullptr)
      ::setenv("RUDAV_THREADS", value, 1);
    else
      ::unsetenv("RUDAV_THREADS");
  }
  ~ThreadsSetting() { ::unsetenv("RUDAV_THREADS"); }
  ThreadsSetting(const ThreadsSetting&) = delete;
  ThreadsSetting& operator=(const ThreadsSetting&) = delete;
};

// Everything one run writes.
struct Texts {
  int status = -1;
  std::string console, err, check, result;
};

// Writes the four phase-velocity files of the input file in dir, as rudav-modes does.
void phase_files(const fs::path& dir, const std::string& input) {
  std::ifstream in(dir / input);
  io::RecordReader rr(in, input);
  std::ostringstream con, chk;
  Log log(con, chk);
  modes::ModeInput inp;
  modes::mdinp(rr, log, inp);
  auto tab = std::make_unique<modes::ModeTables>();
  modes::phsmod(inp, modes::ScanOpts{}, log, *tab);
  std::ofstream mdl(dir / "mdl_dat"), mdr(dir / "mdr_dat"), pl(dir / "phsl1_dat"),
      pr(dir / "phsr1_dat");
  modes::wrphs(*tab, mdl, mdr, pl, pr);
}

// Runs the bundled example `name` with its answers in a fresh folder (phase-velocity files
// made first when the example has none) under the setting `threads`.
Texts run_example(const std::string& name, const std::string& input, const char* threads) {
  const fs::path dir = scratch_dir("threads_" + name);
  for (const auto& e : fs::directory_iterator(kExamples / name)) fs::copy(e.path(), dir);
  if (!fs::exists(dir / "mdl_dat")) phase_files(dir, input);
  const ThreadsSetting setting(threads);
  std::istringstream keys(slurp(dir / "answers.txt"));
  std::ostringstream console, err;
  Texts t;
  t.status = run(keys, console, dir, err);
  t.console = console.str();
  t.err = err.str();
  t.check = slurp(dir / "check-Mirox.csv");
  t.result = slurp(dir / "quendal.dxyz");
  fs::remove_all(dir);
  return t;
}

TEST(Threads, BothExamplesGiveTheSameBytesOnOneAndOnThreeThreads) {
  for (const auto& [name, input] :
       {std::pair{"halfspace", "halfspace-in.csv"}, std::pair{"layered", "layered-in.csv"}}) {
    SCOPED_TRACE(name);
    const Texts one = run_example(name, input, nullptr);
    const Texts three = run_example(name, input, "3");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(three.status, 0) << three.err;
    // The example ran its dynamic terms: the evaluation count is on standard error, summed
    // over the threads.
    EXPECT_EQ(one.err.rfind("rudav: dynamic integrand evaluations = ", 0), 0u) << one.err;
    EXPECT_EQ(three.err, one.err);
    EXPECT_GT(one.result.size(), 1000u);
    EXPECT_TRUE(three.result == one.result);
    EXPECT_TRUE(three.check == one.check);
    EXPECT_TRUE(three.console == one.console);
  }
}

TEST(Threads, AValueThatIsNotAThreadCountStopsTheRunBeforeAnyFile) {
  for (const char* v : {"0", "-2", "65", "two", "2x", " 2", ""}) {
    SCOPED_TRACE(std::string("[") + v + "]");
    const fs::path dir = scratch_dir("threads_bad");
    const ThreadsSetting setting(v);
    std::istringstream keys("halfspace-in.csv\n");
    std::ostringstream console, err;
    EXPECT_EQ(run(keys, console, dir, err), 1);
    EXPECT_EQ(err.str(),
              std::string("rudav: \"RUDAV_THREADS\": the number of threads must be a whole number "
                          "from 1 to 64, not \"") +
                  v + "\"\n");
    EXPECT_EQ(console.str(), "");
    EXPECT_FALSE(fs::exists(dir / "check-Mirox.csv"));
    fs::remove_all(dir);
  }
}

// The setting and the option read a thread count alike: decimal digits from 1 to 64, so that
// "04", "010" (octal 8 for some readers), "+4" and "0x4" are refused by both.
TEST(Threads, TheSettingIsReadAsTheOptionIs) {
  const struct {
    const char* value;
    bool taken;
  } cases[] = {{"4", true},   {"64", true},   {"1", true},    {"04", false}, {"010", false},
               {"+4", false}, {"0x4", false}, {"4.0", false}, {"65", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::ostringstream out, err;
    const char* argv[] = {"rudav", "absent-in.csv", "--threads", c.value};
    const CommandLine cl = read_command_line(4, argv, out, err);
    EXPECT_EQ(cl.run.has_value(), c.taken) << err.str();
    const fs::path dir = scratch_dir("threads_read");
    const ThreadsSetting setting(c.value);
    std::istringstream keys("absent-in.csv\n");
    std::ostringstream console, run_err;
    run(keys, console, dir, run_err);
    EXPECT_EQ(run_err.str().rfind("rudav: \"RUDAV_THREADS\"", 0) != 0, c.taken) << run_err.str();
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace rudav
