// A run's files are one set: a failed run replaces none of the previous set and keeps its own
// check file under its own name, a successful run replaces the whole set, one run at a time
// writes into a folder, and what a killed run left (temporary files, a commit journal) is
// cleared or completed at the next start.
#include "io/file_set.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "driver/run.hpp"
#include "input/deck.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::staged;

const fs::path kExample = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";
const char* const kSet[] = {"quendal.dxyz", "quendal.json", "check-Mirox.csv"};

// A folder holding the half-space example and the complete set of a run of it (neither term
// computed, which takes no time), removed at the end.
struct Folder {
  fs::path dir = testing::scratch_dir("file_set");
  std::map<std::string, std::string> set;  // the set's files as the run left them
  Folder() {
    for (const auto& e : fs::directory_iterator(kExample)) fs::copy(e.path(), dir);
    EXPECT_EQ(run_here("halfspace-in.csv\n1\n1\n"), 0);
    for (const char* f : kSet) set[f] = slurp(dir / f);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs rudav in the folder with the console answers; the status, standard error in err.
  int run_here(const std::string& answers) {
    std::istringstream keys(answers);
    std::ostringstream console, e;
    const int status = run(keys, console, dir, e);
    err = e.str();
    return status;
  }
  // The names in the folder that are temporary files or a commit journal.
  std::string leftovers() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n.find(".part-") != std::string::npos || n == ".rudav-commit") names += n + " ";
    }
    return names;
  }
  std::string err;
};

// Every run that fails, however it fails, leaves the previous set byte for byte and keeps its
// check file as check-Mirox-failed.csv, with the exit status of its kind of failure.
TEST(FileSet, AFailedRunReplacesNothingOfThePreviousSet) {
  testing::Deck limit;
  limit.NL = 21;
  const struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;  // prepares the folder for the failure
    const char* answers;
    int status;
  } cases[] = {
      {"malformed input",
       [](const fs::path& d) {
         std::string t = slurp(d / "halfspace-in.csv");
         std::ofstream(d / "bad-in.csv") << t.replace(t.find("3, 2, 2"), 7, "3, 2x, 2");
       },
       "bad-in.csv\n1\n1\n", 1},
      {"limit stop", [&](const fs::path& d) { std::ofstream(d / "deck.csv") << limit.text(); },
       "deck.csv\n1\n1\n", 3},
      {"spectra not finite",
       [](const fs::path& d) {
         std::string t = slurp(d / "halfspace-in.csv");
         std::ofstream(d / "big-in.csv")
             << t.replace(t.find("\n2, 1.0, 0.5\n"), 13, "\n2, 1e300, 0.5\n");
       },
       "big-in.csv\n0\n0\n0\n0\n1\n", 1},
      {"result on a full disk",
       [](const fs::path& d) { fs::create_symlink("/dev/full", staged(d, "quendal.dxyz")); },
       "halfspace-in.csv\n1\n1\n", 5},
      {"description on a full disk",
       [](const fs::path& d) { fs::create_symlink("/dev/full", staged(d, "quendal.json")); },
       "halfspace-in.csv\n1\n1\n", 5},
      {"check file on a full disk",
       [](const fs::path& d) { fs::create_symlink("/dev/full", staged(d, "check-Mirox.csv")); },
       "halfspace-in.csv\n1\n1\n", 5},
      {"a folder in the way of the description",
       [](const fs::path& d) {
         fs::remove(d / "quendal.json");
         fs::create_directory(d / "quendal.json");
       },
       "halfspace-in.csv\n1\n1\n", 5},
  };
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    c.spoil(f.dir);
    EXPECT_EQ(f.run_here(c.answers), c.status) << f.err;
    for (const char* name : kSet) {
      if (fs::is_regular_file(f.dir / name)) {
        EXPECT_EQ(slurp(f.dir / name), f.set[name]) << name;
      }
    }
    EXPECT_TRUE(fs::exists(f.dir / "check-Mirox-failed.csv"));
    for (const auto& e : fs::directory_iterator(f.dir))
      EXPECT_FALSE(fs::is_regular_file(e.path()) &&
                   e.path().filename().string().find(".part-") != std::string::npos)
          << e.path();
  }
}

// A successful run makes its whole set current: the files of an earlier set that it does not
// write (integrand dumps, an accuracy report, the check file of a failed run) are removed, and
// the temporary files that killed runs left are gone.
TEST(FileSet, ASuccessfulRunReplacesTheWholeSet) {
  Folder f;
  for (const char* old : {"sint1_d", "dint_d", "accuracy.csv", "check-Mirox-failed.csv",
                          "quendal.dxyz.part-4242", "p001_disp.csv.part-7.part-8.png"})
    std::ofstream(f.dir / old) << "left by an earlier run\n";
  ASSERT_EQ(f.run_here("halfspace-in.csv\n1\n1\n"), 0) << f.err;
  for (const char* gone : {"sint1_d", "dint_d", "accuracy.csv", "check-Mirox-failed.csv"})
    EXPECT_FALSE(fs::exists(f.dir / gone)) << gone;
  EXPECT_EQ(f.leftovers(), "");
  for (const char* name : kSet) EXPECT_EQ(slurp(f.dir / name), f.set[name]) << name;
}

// A commit journal that a killed run left complete is carried out by the next start (here a
// run that fails at once): the killed commit had put the new result in place and not yet the
// new description. A journal that is not complete was never committed (the rename that makes
// it current had not happened): its temporary files go and the old set stays.
TEST(FileSet, AKilledCommitIsCompletedOrRolledBackAtTheNextStart) {
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "complete journal" : "incomplete journal");
    Folder f;
    std::ofstream(f.dir / (complete ? "quendal.dxyz" : "quendal.dxyz.part-4242")) << "new result\n";
    std::ofstream(f.dir / "quendal.json.part-4242") << "new description\n";
    std::ofstream(f.dir / ".rudav-commit")
        << "rudav commit journal 1\nrename\tquendal.dxyz.part-4242\tquendal.dxyz\n"
        << "rename\tquendal.json.part-4242\tquendal.json\n"
        << (complete ? "end\n" : "");
    EXPECT_EQ(f.run_here("absent-in.csv\n"), 1);
    EXPECT_EQ(f.leftovers(), "");
    EXPECT_EQ(slurp(f.dir / "quendal.dxyz"), complete ? "new result\n" : f.set["quendal.dxyz"]);
    EXPECT_EQ(slurp(f.dir / "quendal.json"),
              complete ? "new description\n" : f.set["quendal.json"]);
  }
}

// While a run holds the folder, a second run there stops at once, names the process holding
// it and writes nothing.
TEST(FileSet, OneRunPerFolder) {
  Folder f;
  const io::FileSet holder(f.dir);
  EXPECT_EQ(f.run_here("halfspace-in.csv\n1\n1\n"), 4);
  EXPECT_NE(f.err.find("another run (process " + std::to_string(::getpid()) + ")"),
            std::string::npos)
      << f.err;
  EXPECT_FALSE(fs::exists(f.dir / "check-Mirox-failed.csv"));
  for (const char* name : kSet) EXPECT_EQ(slurp(f.dir / name), f.set[name]) << name;
}

// Input that would take unbounded work or memory is refused before it is read whole: an
// endless device as the input data file or as a phase-velocity file, a file far larger than
// any input data file.
TEST(FileSet, InputWithoutBoundIsRefusedEarly) {
  const struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* answers;
    const char* says;
  } cases[] = {
      {"/dev/zero as the input file", [](const fs::path&) {}, "/dev/zero\n1\n1\n",
       "rudav: \"/dev/zero\", line 1: the line is longer than 1048576 characters"},
      {"/dev/zero as mdr_dat",
       [](const fs::path& d) {
         fs::remove(d / "mdr_dat");
         fs::create_symlink("/dev/zero", d / "mdr_dat");
       },
       "halfspace-in.csv\n0\n0\n0\n0\n1\n", "rudav: \"mdr_dat\", line 1: the line is longer"},
      {"a 300 MB input file",
       [](const fs::path& d) {
         std::ofstream(d / "big-in.csv") << "a sparse file\n";
         fs::resize_file(d / "big-in.csv", std::uintmax_t{300} << 20);
       },
       "big-in.csv\n1\n1\n", "more than an input data file can (at most 268435456 bytes)"},
      {"no mdr_dat", [](const fs::path& d) { fs::remove(d / "mdr_dat"); },
       "halfspace-in.csv\n0\n0\n0\n0\n1\n",
       "rudav: \"mdr_dat\": phase-velocity file not found (run rudav-modes first)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    c.spoil(f.dir);
    EXPECT_EQ(f.run_here(c.answers), 1);
    EXPECT_NE(f.err.find(c.says), std::string::npos) << f.err;
  }
}

}  // namespace
}  // namespace rudav
