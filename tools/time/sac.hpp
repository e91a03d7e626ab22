// SAC binary files (header version 6, little-endian) of evenly sampled time series.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "io/file_set.hpp"

namespace rudav::timeh {

constexpr float kSacUndef = -12345.0f;

// SAC's codes of the dependent variable.
enum SacIdep { kIdisp = 6, kIvel = 7, kIacc = 8 };

// The header fields this package fills; everything else is written undefined.
struct SacTrace {
  float delta = 0;
  float b = 0;
  int idep = 5;  // IUNKN
  std::string kstnm, kcmpnm, kuser0, kevnm, knetwk;
  float cmpaz = kSacUndef, cmpinc = kSacUndef;
  float user[3] = {kSacUndef, kSacUndef, kSacUndef};
  float stla = kSacUndef, stlo = kSacUndef, stdp = kSacUndef;  // degrees, degrees, m
  float evla = kSacUndef, evlo = kSacUndef, evdp = kSacUndef;  // degrees, degrees, km
  float dist = kSacUndef, az = kSacUndef, baz = kSacUndef, gcarc = kSacUndef;  // km, degrees
};

// Writes the SAC file `name` of the set `files` (under its temporary name until the set is
// made current): the 632-byte header (delta,
// depmin, depmax, b, e, o = 0, depmen, cmpaz, cmpinc, user0-2, stla, stlo, stdp, evla, evlo,
// evdp, dist, az, baz, gcarc, reference time 1970-001 00:00:00.000 standing for time zero,
// knetwk when given,
// npts, nvhdr = 6, iftype = 1 (time series), idep, iztype = 11 (origin time), leven = 1,
// lcalda = 0 (dist, az, baz, gcarc are kept as written), kstnm, kevnm, kuser0, kcmpnm) and the
// samples as 32-bit floats. Throws a WriteError naming the file when it cannot be written.
void wrsac(io::FileSet& files, const std::string& name, const SacTrace& t,
           std::span<const double> y);

}  // namespace rudav::timeh
