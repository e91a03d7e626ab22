// libFuzzer harness of the input data file reader: the fuzzer's bytes are the input file that
// indat opens. Every input must end in a filled model, a limit
// stop (RunStop) or one input error line; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>

#include "core/errors.hpp"
#include "fuzz_support.hpp"
#include "input/indat.hpp"

// Reads one fuzzer input as an input data file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rudav;
  // A fresh model for every input, copied from an untouched one (cheaper than building it).
  static const auto fresh = std::make_unique<const Model>();
  static const auto m = std::make_unique<Model>();
  *m = *fresh;
  const auto path = fuzz::scratch() / "fuzz-in.csv";
  fuzz::put_file(path, data, size);
  fuzz::NullBuf sink;
  std::ostream con(&sink), chk(&sink);
  Log log(con, chk);
  try {
    indat(*m, path.string(), log);
  } catch (const RunStop&) {
  } catch (const InputError&) {
  }
  return 0;
}
