// Entry point of rudav: runs the whole computation once in the current directory.
#include <iostream>

#include "driver/run.hpp"

int main() {
  return rudav::run(std::cin, std::cout);
}
