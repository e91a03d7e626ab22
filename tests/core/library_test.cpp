// Libraries loaded on first use: the functions and variables of one that loads, and the words of
// the failure when a library or one of its names is missing.
#include "core/library.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rudav {
namespace {

TEST(Library, LoadsFunctionsAndNamesWhatIsMissing) {
  const Library m("libm.so.6");
  EXPECT_EQ(m.get<double (*)(double)>("cos")(0.0), 1.0);
  EXPECT_NE(m.variable<int>("signgam"), nullptr);
  const struct {
    const char* soname;
    const char* name;
    const char* said;
  } cases[] = {{"libm.so.6", "no_such_function", "libm.so.6 has no no_such_function"},
               {"libno-such-library.so.7", "cos", "libno-such-library.so.7 could not be loaded"}};
  for (const auto& c : cases) {
    const Library lib(c.soname);
    try {
      lib.get<void (*)()>(c.name);
      ADD_FAILURE() << c.soname << " " << c.name;
    } catch (const LibraryError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rudav
