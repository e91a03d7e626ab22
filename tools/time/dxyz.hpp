// The result file "quendal.dxyz": complex spectra of x, y, z per observation point and frequency.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.hpp"

namespace rudav::timeh {

// The contents of a result file. Frequency number k (1 to NOM+1) has the angular frequency
// (k-1)*dOM + i*omi; g[c] holds component c (0 x, 1 y, 2 z) of point p at (p-1)*(NOM+1)+(k-1).
struct Dxyz {
  double dOM = 0;
  int nom1 = 1;
  int NOM = 0;
  double omi = 0;
  int NOB = 0;
  std::vector<cplx> g[3];

  void resize();
  cplx& at(int c, int k, int p) { return g[c][idx(k, p)]; }
  const cplx& at(int c, int k, int p) const { return g[c][idx(k, p)]; }

 private:
  size_t idx(int k, int p) const {
    return static_cast<size_t>(p - 1) * static_cast<size_t>(NOM + 1) + static_cast<size_t>(k - 1);
  }
};

// Reads a result file. The spectra lines may use any field width (the program writes 12
// columns, "(1X,6E12.5)"), the same on every line. Before anything is allocated, the number of
// lines is checked against the header's NOB*(NOM+1), so a cut file or a header that does not
// match the data is refused; so is a line that is cut or lacks a field, a field of asterisks,
// a value that is not a finite number or unreadable text: InputError names the file and the
// line. nom1 must be 1: the time histories need the spectrum from zero frequency on.
Dxyz rddxyz(std::string_view text, const std::string& name);
Dxyz rddxyz(std::istream& in, const std::string& name);
Dxyz rddxyz(const std::filesystem::path& path);

// The largest result file (91 points of 8,211 frequencies hold 55.3 MB) and description file
// that are read.
inline constexpr std::uintmax_t kMaxResultBytes = std::uintmax_t{64} << 20;
inline constexpr std::uintmax_t kMaxDescriptionBytes = std::uintmax_t{1} << 20;

// The bytes of a whole file of at most `limit` bytes; a missing file, a folder or a larger file
// (checked before it is read, or as a device is read) is an InputError naming the file and
// `what` it should be ("result file"); no memory for the bytes is a WriteError naming it.
std::string slurp(const std::filesystem::path& path, const std::string& what, std::uintmax_t limit);

// Writes a result file in the program's layout, the spectra as Ew.d fields with d digits
// (d = 5 gives the program's own "(1X,6E12.5)"; more digits for exact round trips).
void wrdxyz(std::ostream& out, const Dxyz& d, int digits = 5);

}  // namespace rudav::timeh
