// The command lines of rudav, rudav-modes and rudav-scenario as a user meets them: help and version
// print and end without going on to the dialogue; an unknown option or argument is one error line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/deck.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;

TEST(Programs, HelpVersionAndUnknownOptions) {
  const fs::path bin(RUDAV_BINARY_DIR);
  const fs::path dir = testing::scratch_dir("programs");
  const struct {
    fs::path exe;
    const char* args;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // the start of standard error
  } cases[] = {
      {bin / "rudav", "--help", 0, "rudav computes the complex spectra", ""},
      {bin / "rudav", "--version", 0, "rudav " RUDAV_VERSION "\n", ""},
      {bin / "rudav", "--bogus", 1, "", "rudav: The following argument was not expected: --bogus"},
      {bin / "rudav", "--threads two", 1, "", "rudav: --threads: "},
      {bin / "tools" / "modes" / "rudav-modes", "--help", 0,
       "rudav-modes writes the Love and Rayleigh", ""},
      {bin / "tools" / "modes" / "rudav-modes", "--version", 0, "rudav-modes " RUDAV_VERSION "\n",
       ""},
      {bin / "tools" / "modes" / "rudav-modes", "--bogus", 1, "",
       "rudav-modes: The following argument was not expected: --bogus"},
      {bin / "tools" / "modes" / "rudav-modes", "a.csv b.csv", 1, "",
       "rudav-modes: The following argument was not expected: b.csv"},
      {bin / "tools" / "rudav-scenario", "--help", 0, "rudav-scenario writes the quendal.dxyz", ""},
      {bin / "tools" / "rudav-scenario", "--version", 0, "rudav-scenario " RUDAV_VERSION "\n", ""},
      {bin / "tools" / "rudav-scenario", "st", 1, "", "rudav-scenario: SLIP is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe.filename().string() + " " + c.args);
    // With an empty standard input a program that went on to its dialogue would print its
    // prompts instead of the help.
    const std::string cmd = "cd '" + dir.string() + "' && '" + c.exe.string() + "' " + c.args +
                            " < /dev/null > out.txt 2> err.txt";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), c.status);
    const std::string out = testing::slurp(dir / "out.txt"), err = testing::slurp(dir / "err.txt");
    EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    EXPECT_LE(testing::lines_of(err).size(), 1u) << err;
    for (const char* f : {"check-Mirox.csv", "mdl_dat"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rudav
