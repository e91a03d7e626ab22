// Entry point of rudav: reads the command line, then runs the whole computation once in the
// current directory.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <sstream>

#include "driver/command_line.hpp"
#include "driver/run.hpp"
#include "parallel/ranks.hpp"

int main(int argc, char** argv) {
  // A write past the file-size limit then fails and is reported, instead of killing the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const rudav::ranks::Session mpi(argc, argv);  // MPI for the run in an MPI build
  // Every rank reads the same command line (and so stops with the same status); only rank 0
  // prints.
  const bool lead = rudav::ranks::rank() == 0;
  std::ostringstream elsewhere;
  const rudav::CommandLine c =
      rudav::read_command_line(argc, argv, lead ? std::cout : elsewhere,
                               lead ? std::cerr : elsewhere, isatty(2) != 0, isatty(1) != 0);
  if (!c.run) return c.status;
  return rudav::run(std::cin, std::cout, {}, std::cerr, *c.run);
}
