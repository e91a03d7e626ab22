// Entry point of rudav: reads the command line, then runs the whole computation once in the
// current directory.
#include <unistd.h>

#include <iostream>

#include "driver/command_line.hpp"
#include "driver/run.hpp"

int main(int argc, char** argv) {
  const rudav::CommandLine c =
      rudav::read_command_line(argc, argv, std::cout, std::cerr, isatty(2) != 0, isatty(1) != 0);
  if (!c.run) return c.status;
  return rudav::run(std::cin, std::cout, {}, std::cerr, *c.run);
}
