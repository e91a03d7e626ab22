// Benchmark of the mode computation: a 20-layer crustal model, 1000 frequencies, all modes.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "modes.hpp"

// run: times phsmod on the model for the scan settings given as arguments (steps per pi and
// minimum steps), and prints the time and the largest mode counts.
int main(int argc, char** argv) {
  using namespace rudav;
  modes::ModeInput inp;
  Strc& s = inp.strc;
  s.NL = 20;
  for (int l = 1; l <= 20; ++l) {
    // Velocities rise with depth with two slow layers (7 and 13) between faster ones.
    double vs = 800.0 + 150.0 * l;
    if (l == 7 || l == 13) vs *= 0.7;
    if (l == 20) vs = 4600;
    s.vs(l) = vs;
    s.vp(l) = vs * (l < 5 ? 2.1 : 1.75);
    s.ro(l) = 1.9 + 0.05 * l;
    s.thk(l) = 250.0 + 60.0 * l;
  }
  inp.freqf.NOM = 999;                            // 1000 frequencies
  inp.freqf.dOM = 2 * 3.141592653589793 * 0.005;  // up to 5 Hz
  modes::ScanOpts opt;
  if (argc > 1) opt.steps_per_pi = std::atof(argv[1]);
  if (argc > 2) opt.min_steps = std::atoi(argv[2]);
  std::ostringstream none;
  Log log(std::cout, none);
  modes::ModeTables tab;
  const auto t0 = std::chrono::steady_clock::now();
  modes::phsmod(inp, opt, log, tab);
  const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  long total = 0;
  for (int io = 0; io < tab.nf; ++io) total += tab.mdl[io] + tab.mdr[io] + 2;
  std::cout << "20 layers, " << tab.nf << " frequencies, " << total << " mode velocities: " << sec
            << " s\n";
  return 0;
}
