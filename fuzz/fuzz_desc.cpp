// libFuzzer harness of rudav-time's description file reader: the fuzzer's bytes are the
// description of a fixed result file (the half-space example's), so that a mutation that
// keeps its size and checksum reaches the values behind them. Every input must end in the
// run's values or one input error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/errors.hpp"
#include "description.hpp"
#include "dxyz.hpp"
#include "fuzz_support.hpp"

// Reads one fuzzer input as the description of the fixed result file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rudav::timeh;
  static const std::string bytes = slurp(RUDAV_FUZZ_RESULT, "result file", kMaxResultBytes);
  static const Dxyz d = rddxyz(bytes, RUDAV_FUZZ_RESULT);
  const auto path = rudav::fuzz::scratch() / "quendal.json";
  rudav::fuzz::put_file(path, data, size);
  try {
    rddesc(path, RUDAV_FUZZ_RESULT, bytes, d);
  } catch (const rudav::InputError&) {
  }
  return 0;
}
