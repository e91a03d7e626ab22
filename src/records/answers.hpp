// The answers of a run: what the dialogue asks, filled by the command line or by typed answers.
#pragma once

#include <optional>
#include <string>

namespace rudav {

// A point of the medium, m (x, y horizontal, z depth, positive downwards).
struct Xyz {
  double x = 0, y = 0, z = 0;
};

// Every answer of the dialogue in the order it is asked; an empty field is not answered yet.
// Options fill fields before the run, the dialogue fills the rest as it reaches them.
struct Answers {
  std::optional<std::string> infile;  // the input data file name
  std::optional<int> iskips;          // skip the static terms (non-zero = skip)
  std::optional<int> iouts;           // static integrand output (1 = dump one source point)
  std::optional<int> nsgauss;         // 0 = extended source with elements, 1 = point sources
  std::optional<int> ivgauss;         // 0 = variable number of Gauss points, 1 = fixed ngauss
  std::optional<Xyz> sot;             // the source point of the static integrand output
  std::optional<int> iskipd;          // skip the dynamic terms (non-zero = skip)
  std::optional<int> icomb;           // 0 regular, 1 dynamic, 2 static integrand combination
  std::optional<int> ioutd;           // dynamic integrand output (1 = dump one source point)
  std::optional<Xyz> dot;             // the source point of the dynamic integrand output
  std::optional<double> ofreq;        // the output frequency of the dynamic integrand, Hz
  std::optional<int> igs;             // 0 = fixed Gauss points, 1 = distribution by wavelength
};

// The static-term driver's settings, complete.
struct StaticChoices {
  int iout = 0;                      // 1 = integrand-output mode
  int nsgauss = 0;                   // 0 = extended source with elements, 1 = point sources
  int ivgauss = 0;                   // 0 = variable number of Gauss points, 1 = fixed ngauss
  double xot = 0, yot = 0, zot = 0;  // the source point of integrand-output mode, m
};

// The dynamic-term driver's settings, complete.
struct DynamicChoices {
  int icomb = 0;                     // integrand combination 0, 1 or 2
  int iout = 0;                      // 1 = integrand-output mode
  int igs = 0;                       // 0 = fixed Gauss points, other = distribution by wavelength
  int ioutom = 0;                    // the frequency number of integrand-output mode
  double xot = 0, yot = 0, zot = 0;  // the source point of integrand-output mode, m
};

}  // namespace rudav
