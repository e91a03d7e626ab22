// Whole-file writes: the new text replaces the old only when it was written completely.
#include "io/whole_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/errors.hpp"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string here, not an error, so the tests compare
// against non-empty text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Empties the folder before use, so files left by an earlier run cannot affect a test. Each test
// needs its own name, since a second call with the same one deletes the first caller's files.
fs::path scratch(const char* name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(WholeFile, ReplacesThePreviousFileAndLeavesNoTemporary) {
  const fs::path dir = scratch("rudav_whole_file_ok");
  const fs::path f = dir / "quendal.dxyz";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the old
  // file before the replacement starts.
  std::ofstream(f) << "old\n";
  rudav::io::write_whole_file(f, "result file", [](std::ostream& o) { o << "new\n"; });
  EXPECT_EQ(slurp(f), "new\n");
  EXPECT_FALSE(fs::exists(rudav::io::temporary_name(f)));
}

TEST(WholeFile, AWriteThatFailsPartWayKeepsThePreviousFile) {
  const fs::path dir = scratch("rudav_whole_file_fail");
  const fs::path f = dir / "quendal.dxyz";
  std::ofstream(f) << "previous result\n";
  // The writer dies after half of its text, as a run killed during the write would.
  const auto dies = [](std::ostream& o) {
    // Some text is written before the throw, so the old content must survive a started write, not
    // just one that never began.
    o << "half of the new";
    throw std::runtime_error("killed");
  };
  EXPECT_THROW(rudav::io::write_whole_file(f, "result file", dies), std::runtime_error);
  EXPECT_EQ(slurp(f), "previous result\n");
  EXPECT_FALSE(fs::exists(rudav::io::temporary_name(f)));
}

TEST(WholeFile, AFolderThatDoesNotExistIsAnErrorNamingTheFile) {
  // Only the parent folder is created; "missing" is not, so the output has nowhere to go.
  const fs::path f = scratch("rudav_whole_file_nodir") / "missing" / "out.csv";
  try {
    rudav::io::write_whole_file(f, "table", [](std::ostream& o) { o << "x\n"; });
    FAIL() << "no error";
  } catch (const rudav::InputError& e) {
    EXPECT_EQ(e.file(), f.string());
    EXPECT_NE(std::string(e.what()).find("table cannot be created"), std::string::npos);
  }
}
