// rudav-time: turns the spectra of "quendal.dxyz" into time histories, SAC files and a plot.
#include <iostream>
#include <string>
#include <vector>

#include "timerun.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return rudav::timeh::timerun(args, std::cout, std::cerr);
}
