// The three programs as a script sees them: every stop has a non-zero exit status and a line
// on standard error, a file-size limit is reported as such and replaces no file, input
// without bound is refused at once, and a description that cannot describe its result is
// refused naming the field.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kBin = RUDAV_BINARY_DIR;
const fs::path kExamples = fs::path(RUDAV_FIXTURES) / ".." / "examples";
const std::string kRudav = (kBin / "rudav").string();
const std::string kModes = (kBin / "tools" / "modes" / "rudav-modes").string();
const std::string kTime = (kBin / "tools" / "time" / "rudav-time").string();

// A sanitizer build reserves far more address space than any limit below leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder holding the half-space example, removed at the end.
struct Folder {
  fs::path dir;
  explicit Folder(const std::string& name) : dir(fs::temp_directory_path() / name) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(kExamples / "halfspace")) fs::copy(e.path(), dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the shell command `cmd` in the folder (standard error to err.txt); its exit status,
  // or 128 plus the signal that ended it.
  int sh(const std::string& cmd) const {
    const std::string line = "cd '" + dir.string() + "' && sh -c '" + cmd + "' >out.txt 2>err.txt";
    const int st = std::system(line.c_str());
    if (!WIFEXITED(st)) return -1;
    return WEXITSTATUS(st);
  }
  std::string err() const { return slurp(dir / "err.txt"); }
  // Replaces line n (from 1) of the input data file.
  void line(int n, const std::string& text) const {
    std::string t = slurp(dir / "halfspace-in.csv");
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = t.find('\n', at) + 1;
    t.replace(at, t.find('\n', at) - at, text);
    std::ofstream(dir / "halfspace-in.csv") << t;
  }
};

// The stops of the computation, including those that write only to the check file and one
// raised on a computing thread, end rudav with status 3 and their message on standard error.
TEST(Reliability, EveryStopHasStatusThreeAndItsMessage) {
  const struct Case {
    const char* name;
    std::function<void(const Folder&)> change;
    const char* says;
  } cases[] = {
      {"NOM+1 > MOM (check file only)",
       [](const Folder& f) { f.line(3, "1, 8211"), f.line(5, "1, 0.1"); }, "NOM+1 > MOM"},
      {"NWN > 9913 (check file only, on a computing thread)",
       [](const Folder& f) { f.line(50, "5000"); }, "NWN > 9913"},
      {"NW.GE.NC (too many modes, check file only)",
       [](const Folder& f) {
         // Two layers (a half-space alone takes one mode), 200 Rayleigh modes at frequency 2.
         f.line(8, "2, 0, 1.0");
         f.line(10,
                "1, 2.7, 6000., 10000., 0., 3464., 10000., 0., 1000.\n"
                "2, 2.7, 6000., 10000., 0., 3464., 10000., 0., 0.");
         std::string mdr = "0\n", phs = "3.2e3\n";
         for (int v = 0; v < 200; ++v) phs += std::to_string(1000 + v) + ".\n";
         mdr += "199\n";
         for (int io = 3; io <= 65; ++io) mdr += "0\n", phs += "3.2e3\n";
         std::ofstream(f.dir / "mdr_dat") << mdr;
         std::ofstream(f.dir / "phsr1_dat") << phs;
       },
       "PHSBRC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f("rudav_reliability_stop");
    c.change(f);
    EXPECT_EQ(f.sh(kRudav + " halfspace-in.csv --quiet --threads 4"), 3) << f.err();
    EXPECT_NE(f.err().find("rudav: the run stopped: "), std::string::npos) << f.err();
    EXPECT_NE(f.err().find(c.says), std::string::npos) << f.err();
    EXPECT_NE(slurp(f.dir / "check-Mirox-failed.csv").find(c.says), std::string::npos);
    EXPECT_FALSE(fs::exists(f.dir / "quendal.dxyz"));
  }
}

// At the file-size limit each program reports the file it could not write and the cause, ends
// with status 5 (it is not killed by the limit's signal) and leaves the previous files.
TEST(Reliability, TheFileSizeLimitIsReportedAndReplacesNothing) {
  const struct Case {
    const char* program;
    std::string prepare;  // a first run that leaves the previous files
    std::string run;      // the run at the limit
    int kb;               // the limit, in kB
    std::vector<const char*> kept;
  } cases[] = {
      {"rudav",
       kRudav + " halfspace-in.csv --quiet --no-static --no-dynamic",
       kRudav + " halfspace-in.csv --quiet --no-static --no-dynamic",
       8,
       {"quendal.dxyz", "quendal.json", "check-Mirox.csv"}},
      {"rudav-modes",
       kModes + " halfspace-in.csv",
       kModes + " halfspace-in.csv",
       1,
       {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"}},
      {"rudav-time",
       kRudav + " halfspace-in.csv --quiet --no-static --no-dynamic && " + kTime + " --no-plot",
       kTime + " --no-plot",
       20,
       {"p001_disp.csv", "p003_n_acc.sac", "quendal.dxyz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Folder f("rudav_reliability_fsize");
    ASSERT_EQ(f.sh(c.prepare), 0) << f.err();
    std::map<std::string, std::string> before;
    for (const char* k : c.kept) before[k] = slurp(f.dir / k);
    EXPECT_EQ(f.sh("ulimit -f " + std::to_string(c.kb) + "; exec " + c.run), 5) << f.err();
    EXPECT_NE(f.err().find("the file-size limit (ulimit -f) is reached"), std::string::npos)
        << f.err();
    for (const char* k : c.kept) EXPECT_EQ(slurp(f.dir / k), before[k]) << k;
  }
}

// Short of memory (a limit on the address space, swept over the range where the result's text
// of 55 MB, 91 points of 8,211 frequencies, no longer fits) a run either completes with the
// whole result or fails with status 5 and leaves the previous set: never a cut result with
// status 0.
TEST(Reliability, ShortOfMemoryTheResultIsWholeOrNotWritten) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";
  Folder f("rudav_reliability_memory");
  std::string t = slurp(f.dir / "halfspace-in.csv");
  t = t.substr(0, t.find("\n3\nPoint")) + "\n91\nPoint, x (m), y (m), z (m)\n";
  for (int p = 1; p <= 91; ++p)
    t += std::to_string(p) + ", " + std::to_string(1500 + 100 * p) + ", " +
         std::to_string(2000 + 50 * p) + ", 0.\n";
  std::ofstream(f.dir / "halfspace-in.csv") << t;
  f.line(3, "1, 8210");
  f.line(5, "1, 0.1");
  std::string count, love, rayleigh;
  for (int io = 1; io <= 8211; ++io)
    count += "     0\n", love += "  0.0000000000000000E+00\n", rayleigh += "  3.1848200E+03\n";
  for (const char* n : {"mdl_dat", "mdr_dat"}) std::ofstream(f.dir / n) << count;
  std::ofstream(f.dir / "phsl1_dat") << love;
  std::ofstream(f.dir / "phsr1_dat") << rayleigh;
  const std::string run = kRudav + " halfspace-in.csv --quiet --no-static --no-dynamic --threads 1";
  ASSERT_EQ(f.sh(run), 0) << f.err();
  const std::string whole = slurp(f.dir / "quendal.dxyz"), desc = slurp(f.dir / "quendal.json");
  ASSERT_EQ(whole.size(), 55292931u);
  for (const int kb : {120000, 150000, 180000, 210000}) {
    SCOPED_TRACE(kb);
    const int status = f.sh("ulimit -v " + std::to_string(kb) + "; exec " + run);
    const std::string now = slurp(f.dir / "quendal.dxyz");  // 55 MB: compared, not printed
    EXPECT_TRUE(now == whole) << "status " << status << ", " << now.size() << " bytes";
    EXPECT_EQ(slurp(f.dir / "quendal.json"), desc);
    if (status != 0) {
      EXPECT_NE(f.err().find("not enough memory"), std::string::npos) << f.err();
    }
  }
}

// Endless or oversized input is refused before it is read whole, by each program.
TEST(Reliability, InputWithoutBoundIsRefusedAtOnce) {
  const struct Case {
    const char* name;
    std::string run;
    const char* says;
  } cases[] = {
      {"rudav-modes on /dev/zero", kModes + " /dev/zero", "the line is longer than 1048576"},
      {"rudav-time on /dev/zero", kTime + " /dev/zero --no-description --isgn 0 --no-plot",
       "larger than any result file"},
      {"rudav-time on a 100 MB file",
       "truncate -s 100M big.dxyz && " + kTime + " big.dxyz --no-description --isgn 0 --no-plot",
       "larger than any result file (at most 67108864 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f("rudav_reliability_bound");
    // The address-space limit keeps a reader without bound from taking the machine's memory.
    EXPECT_EQ(f.sh((kSanitized ? "" : "ulimit -v 2000000; ") + c.run), 1) << f.err();
    EXPECT_NE(f.err().find(c.says), std::string::npos) << f.err();
  }
}

// A description whose sampling cannot hold the result's frequencies is refused naming the
// description and its field, never an option that was not given.
TEST(Reliability, ADescriptionThatCannotHoldTheResultIsRefused) {
  const struct Case {
    const char* name;
    const char* nt;
    const char* dt;
    const char* says;
  } cases[] = {
      {"nt 2", "2", "16", "\"quendal.json\": \"nt\": 2 samples cannot hold the result's 64"},
      {"nt 1", "1", "32", "\"quendal.json\": \"nt\": 1 samples cannot hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f("rudav_reliability_desc");
    ASSERT_EQ(f.sh(kRudav + " halfspace-in.csv --quiet --no-static --no-dynamic"), 0);
    std::string d = slurp(f.dir / "quendal.json");
    d.replace(d.find("\"nt\": 512"), 9, std::string("\"nt\": ") + c.nt);
    d.replace(d.find("\"dt\": 0.0625"), 12, std::string("\"dt\": ") + c.dt);
    std::ofstream(f.dir / "quendal.json") << d;
    EXPECT_EQ(f.sh(kTime + " --no-plot"), 1) << f.err();
    EXPECT_NE(f.err().find(c.says), std::string::npos) << f.err();
    EXPECT_EQ(f.err().find("--dt"), std::string::npos) << f.err();
  }
}

}  // namespace
