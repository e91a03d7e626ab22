// The response store: the medium's responses to unit slip of one run, per Gauss point, station
// and frequency, with the static terms' fields, in an HDF5 file (chunked, compressed, each
// chunk with its checksum), described by the run's medium, fault geometry, Gauss points,
// frequency grid and stations.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "records/answers.hpp"
#include "records/model.hpp"
#include "records/units.hpp"

namespace rudav::store {

// The file name of the store inside the folder given to the run.
inline constexpr const char* kFileName = "store.h5";

// The layout version this program writes and reads.
inline constexpr int kFormatVersion = 1;

// One named list of numbers of the run a store describes, "group/name" (medium/vs, fault/NSTR).
struct Field {
  std::string name;
  std::vector<double> v;
};

// The numbers of model m that fix the medium's responses: medium, fault geometry and Gauss
// points, frequency grid and omi, wavenumber integration settings and stations.
std::vector<Field> fields_of(const Model& m);

// The answers of the run that made a store: which terms it has and how they were formed.
struct StoreRun {
  bool statics = true, dynamics = true;
  StaticChoices k;
  DynamicChoices d;
  bool legacy_spectra = false;
  double tolerance = 0;   // the error tolerance of the dynamic integrals (0: the laid grid alone)
  bool causal_q = false;  // the constant-Q velocities at the complex frequency (--causal-q)
  bool uniform =
      false;  // the trapezoidal rule on a uniform wavenumber grid (--uniform-wavenumbers)
  bool with_u0() const { return statics && !legacy_spectra; }  // the dynamic zero sample
};

// The answers record a run with these choices would describe.
Answers answers_of(const StoreRun& run);

// Writes a store to dir/kFileName: through a temporary name, renamed by finish().
class Writer {
 public:
  Writer(const std::filesystem::path& dir, const Model& m, const StoreRun& run,
         const std::string& input_file);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // The static terms' fields, in the order of the run.
  void statics(const std::vector<UnitStatic>& terms);
  // The dynamic responses of frequency number io (ascending, each once).
  void frequency(int io, const UnitDynamic& d);
  // Checks that every frequency was written, closes the file and gives it its name.
  void finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> p_;
};

// Reads a store, checking its kind, version, completeness and checksums.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& path);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  const std::filesystem::path& path() const;
  const std::vector<Field>& fields() const;
  const StoreRun& run() const;
  const std::string& input_file() const;
  // The static terms (empty without static terms).
  std::vector<UnitStatic> statics() const;
  // The Gauss points of the dynamic terms (x, y, depth) and their count.
  const std::vector<std::array<double, 3>>& dynamic_points() const;
  // Frequency numbers first..last of the dynamic responses (last < first without them).
  int first_frequency() const;
  int last_frequency() const;
  // The dynamic responses of frequency number io, laid out as UnitDynamic::g; safe to call
  // from several threads: the stored chunks are read in turns and decoded (and their
  // checksums checked) on the calling thread. A chunk that fails is read again through the
  // library, whose refusal names the frequency.
  void frequency(int io, std::vector<cplx>& g) const;

 private:
  // Reads the chunk of frequency number io and station iob (from 0) through the library.
  void read_chunk(int io, int iob, cplx* g) const;
  struct Impl;
  std::unique_ptr<Impl> p_;
};

// The store file of a path: the path itself, or the store file inside a folder.
std::filesystem::path store_file(const std::filesystem::path& path);

}  // namespace rudav::store
