// Steps shared by the tabulating routines ramp, yoffe and miyatake: the finer grid, the headers,
// the slip table rows and the transform into the spectrum table.
#pragma once

#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>

#include "core/log.hpp"
#include "records/model.hpp"
#include "source/tabulate.hpp"

namespace rudav::tab {

// The finer time grid of the tabulation.
struct Grid {
  long nn = 0;     // finer steps per input step, dt/fdt truncated
  long ntn = 0;    // samples nt*nn at t_i = (i-1)*fdt
  double dur = 0;  // ntn*fdt, s
  long nomn = 0;   // NOM*nn, the last spectrum entry is nomn+1
  long nfast = 0;  // transform length 2*nomn
};

// Two empty lines and "From SUBROUTINE <name>:" to the check file, then to the console.
void header(Log& log, std::string_view name);

// Computes the grid and writes its four lines to the check file (and then to the console).
Grid grid(const Model& m, Log& log, std::string_view label, bool console);

// Stops the run when the samples do not fit a table of `cap` entries (ntn must be 1..cap).
void check_samples(Log& log, std::string_view name, const Grid& g, long cap, long shown);

// A CSV table being written, with its path for the error of a write that fails.
class TableFile {
 public:
  TableFile(std::filesystem::path path, std::filesystem::path at, std::ofstream f)
      : path_(std::move(path)), at_(std::move(at)), f_(std::move(f)) {}
  std::ostream& out() { return f_; }
  // Closes the table; one that could not be written completely (a full disk) is an InputError
  // naming it.
  void close();

 private:
  std::filesystem::path path_, at_;  // the table's name, and the name it is written at
  std::ofstream f_;
};

// Opens a CSV table in the output directory (created or replaced) and writes its header; one
// that cannot be created is an InputError naming it.
TableFile open_table(Log& log, const TabOut& out, std::string_view file, std::string_view head);

// One row of the slip table: time, velocity, slip, acceleration.
void slip_row(TableFile& f, double t, double v, double d, double a);

// Divides the samples v[0..ntn-1] by their area fdt*sum v_i (unit slip), unless the model asks
// for the replaced program's spectra; stops the run when the area is not positive.
void unit_area(const Model& m, Log& log, std::string_view name, const Grid& g, std::span<double> v);

// Checks nfast, writes the spectrum table `file` (frequency column omega/twopi, the modulus of
// fdt*sum v_i exp(+i w t_i) at the real w = (k-1)*dOM, k = 1..nomn+1) and puts into
// m.slipvel.svf the damped spectrum fdt*sum v_i exp(+i (w + i*omi) t_i) at these w, or with
// legacy_spectra the real-frequency one (by the transform when its grid holds these
// frequencies, by the direct sum otherwise).
void spectrum(Model& m, Log& log, const TabOut& out, std::string_view name, std::string_view file,
              const Grid& g, std::span<const double> v, double twopi);

}  // namespace rudav::tab
