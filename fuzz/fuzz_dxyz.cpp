// libFuzzer harness of rudav-time's result file reader: the fuzzer's bytes are a result file.
// Every input must end in the file's tables or one input error; anything else (a crash, a
// sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/errors.hpp"
#include "dxyz.hpp"

// Reads one fuzzer input as a result file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    rudav::timeh::rddxyz(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.dxyz");
  } catch (const rudav::InputError&) {
  }
  return 0;
}
