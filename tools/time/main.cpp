// rudav-time: turns the spectra of "quendal.dxyz" into time histories, SAC files and a plot.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "timerun.hpp"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails and is reported, instead of killing the run.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return rudav::timeh::timerun(args, std::cout, std::cerr);
}
