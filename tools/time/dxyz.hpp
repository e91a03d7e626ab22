// The result file "quendal.dxyz": complex spectra of x, y, z per observation point and frequency.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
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
// columns, "(1X,6E12.5)"); a field of asterisks, a missing line or unreadable text throws
// InputError naming the file and the line. nom1 must be 1: the time histories need the
// spectrum from zero frequency on.
Dxyz rddxyz(const std::filesystem::path& path);
Dxyz rddxyz(std::istream& in, const std::string& name);

// Writes a result file in the program's layout, the spectra as Ew.d fields with d digits
// (d = 5 gives the program's own "(1X,6E12.5)"; more digits for exact round trips).
void wrdxyz(std::ostream& out, const Dxyz& d, int digits = 5);

}  // namespace rudav::timeh
