// The ranks of a build without MPI: one process, rank 0 of 1, with no one to send to.
#include <stdexcept>

#include "parallel/ranks.hpp"

namespace rudav::ranks {
namespace {

// Messages and jobs exist only between ranks, and a build without MPI has one.
[[noreturn]] void no_other_ranks() {
  throw std::logic_error("this build of rudav has no MPI: there is no other rank");
}

}  // namespace

int rank() {
  return 0;
}
int count() {
  return 1;
}
Session::Session(int&, char**&) {}
Session::~Session() = default;
void announce(Job) {
  no_other_ranks();
}
Job next_job() {
  no_other_ranks();
}
void abort_all(int) {
  no_other_ranks();
}
void broadcast(std::vector<std::byte>&) {}
void send(int, int, const std::vector<std::byte>&) {
  no_other_ranks();
}
std::vector<std::byte> receive(int, int&) {
  no_other_ranks();
}
bool waiting(int, int) {
  no_other_ranks();
}
Posted post(int, int, std::vector<std::byte>) {
  no_other_ranks();
}

}  // namespace rudav::ranks
