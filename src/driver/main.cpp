// Entry point of rudav: runs the whole computation once in the current directory.
#include <iostream>

#include "driver/run.hpp"
#include "parallel/ranks.hpp"

int main(int argc, char** argv) {
  const rudav::ranks::Session mpi(argc, argv);  // MPI for the run in an MPI build
  return rudav::run(std::cin, std::cout);
}
