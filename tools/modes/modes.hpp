// Surface-wave modes of a layered elastic half-space: the Love and Rayleigh phase velocities
// that rudav reads as poles from "mdl_dat", "mdr_dat", "phsl1_dat" and "phsr1_dat".
#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

#include "core/capacities.hpp"
#include "core/log.hpp"
#include "core/numbers.hpp"
#include "io/file_set.hpp"
#include "io/record_reader.hpp"
#include "records/input.hpp"

namespace rudav::modes {

// Mode velocities per frequency and wave type: indices 0..kMaxModeIndex, so 202 values.
inline constexpr int kMaxModes = kMaxModeIndex + 1;

// Settings of the root search (defaults are what rudav-modes uses).
struct ScanOpts {
  double steps_per_pi = 16;  // scan steps per pi of the vertical phase integral of the layers
  int min_steps = 256;       // at least this many steps over the velocity interval
  double rtol = 1e-12;       // relative tolerance of the polished roots
};

// The medium and the frequency grid read from the input data file.
struct ModeInput {
  Strc strc;
  Freqf freqf;
  Dtntsm dtntsm;
  Ntime ntime;
};

// Roots of one wave type at one frequency (ascending, at most kMaxModes).
struct ModeRoots {
  Vec1<double, kMaxModes> c;  // phase velocities, m/s
  int n = 0;                  // number of roots found
  bool truncated = false;     // more roots exist above c(kMaxModes)
};

// Velocity bounds of the trapped modes and the scan, derived once from the medium.
struct ModeBounds {
  double bmin = 0;    // smallest S velocity of all layers (lower bound of Love modes)
  double bhs = 0;     // S velocity of the half-space (upper bound of all trapped modes)
  double crlo = 0;    // lower end of the Rayleigh scan, below every possible Rayleigh root
  double crhs = 0;    // Rayleigh velocity of the half-space (zero-frequency limit)
  bool love = false;  // Love modes exist (some layer slower than the half-space)
};

// The four tables written to the phase-velocity files, for frequency numbers 1..nf.
struct ModeTables {
  int nf = 0;
  Mat1<double> cl, cr;        // cl(m+1, io): Love velocity of mode m at frequency io (0 = none)
  std::vector<int> mdl, mdr;  // highest mode index written per frequency (index io-1)
  int ntrunc = 0;             // frequencies where a wave type had more than kMaxModes roots
  int nempty = 0;             // non-zero frequencies without any trapped mode
  int npole = 0;              // frequencies whose pole list exceeds what rudav accepts
  int maxl = 0, maxr = 0;     // largest numbers of Love and Rayleigh roots at one frequency
};

// mdinp: reads the sampling records and the layers of the input data file and derives the
// frequency grid (dOM, nom1, NOM); stops the run on a capacity violation or unusable layers.
void mdinp(io::RecordReader& in, Log& log, ModeInput& inp);

// crayl: exact Rayleigh velocity of a homogeneous half-space (bisection on the Rayleigh
// function), m/s.
double crayl(double vp, double vs);

// mdbnds: velocity bounds of the trapped modes of the medium.
ModeBounds mdbnds(const Strc& strc);

// fsecl: Love secular function at angular frequency om and phase velocity c, from the SH
// propagator with hyperbolic terms scaled by their growth; only its sign and zeros matter.
double fsecl(const Strc& strc, double om, double c);

// nlove: the number of Love modes with phase velocity below c at angular frequency om (a
// Sturm count of the zeros of the SH displacement), exact whatever the spacing of the roots.
int nlove(const Strc& strc, double om, double c);

// fsecr: Rayleigh secular function by the fast delta matrix recursion (Buchen & Ben-Hador,
// 1996), with hyperbolic terms scaled by their growth; only its sign and zeros matter.
double fsecr(const Strc& strc, double om, double c);

// phint: vertical phase integral of the layers above the half-space at slowness 1/c (S waves,
// plus P waves when withp), in radians; a measure of how many modes lie below c.
double phint(const Strc& strc, double om, double c, bool withp);

// Wave type of a root search.
enum class Wave { love, rayleigh };

// rtmode: every root of the secular function of one wave type at one non-zero frequency, in
// ascending velocity, scanning the whole trapped interval independently of other frequencies.
void rtmode(const Strc& strc, const ModeBounds& bnd, Wave w, double om, const ScanOpts& opt,
            ModeRoots& out);

// phsmod: the mode tables of every frequency number 1..NOM+1 (zero frequency and frequencies
// without modes get the values that keep the pole lists of rudav valid).
void phsmod(const ModeInput& inp, const ScanOpts& opt, Log& log, ModeTables& tab);

// wrphs: writes the tables in the layout of "mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat".
void wrphs(const ModeTables& tab, std::ostream& mdl, std::ostream& mdr, std::ostream& phsl,
           std::ostream& phsr);

// wrfiles: writes the four files into the folder of the file set `files` as one set, made
// current together: a failure (a full disk) or a crash leaves all four previous files in
// place; a failure is a WriteError naming the file that could not be written and the cause.
void wrfiles(const ModeTables& tab, io::FileSet& files);

}  // namespace rudav::modes
