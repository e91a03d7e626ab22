// libFuzzer harness of the phase-velocity reader: the fuzzer's bytes, cut at the first three
// NUL bytes, are the four files mdl_dat, mdr_dat, phsl1_dat and phsr1_dat that phsbrc reads
// for the model of the layered example (five layers, frequency numbers 1 to 65). Every input
// must end in a filled pole table, a limit stop (RunStop) or one input error line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/errors.hpp"
#include "dynamics/poles.hpp"
#include "fuzz_support.hpp"
#include "input/indat.hpp"
#include "io/record_reader.hpp"

namespace {

// The model of the layered example, read once.
rudav::Model& layered_model() {
  static const auto m = [] {
    auto model = std::make_unique<rudav::Model>();
    std::ifstream in(RUDAV_LAYERED_INPUT);
    rudav::io::RecordReader rd(in, RUDAV_LAYERED_INPUT);
    rudav::fuzz::NullBuf sink;
    std::ostream con(&sink), chk(&sink);
    rudav::Log log(con, chk);
    rudav::indat_records(*model, log, rd);
    return model;
  }();
  return *m;
}

}  // namespace

// Reads one fuzzer input as the four phase-velocity files.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rudav;
  static const auto ws = std::make_unique<Workspace>();
  Model& m = layered_model();
  const std::array<const char*, 4> names = {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"};
  std::size_t from = 0;
  for (std::size_t f = 0; f < names.size(); ++f) {
    std::size_t to = from;
    while (to < size && (data[to] != 0 || f == names.size() - 1)) ++to;
    fuzz::put_file(fuzz::scratch() / names[f], data + from, to - from);
    from = to < size ? to + 1 : size;
  }
  fuzz::NullBuf sink;
  std::ostream con(&sink), chk(&sink);
  Log log(con, chk);
  try {
    phsbrc(m, *ws, log, fuzz::scratch());
  } catch (const RunStop&) {
  } catch (const InputError&) {
  }
  return 0;
}
