// The ranks of a build with MPI: MPI_COMM_WORLD, its main threads the only ones calling MPI.
#include <mpi.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "parallel/ranks.hpp"

namespace rudav::ranks {
namespace {

// Whether MPI is running in this process (tests and tools that link the library never start it).
bool running() {
  int started = 0, finished = 0;
  MPI_Initialized(&started);
  MPI_Finalized(&finished);
  return started != 0 && finished == 0;
}

}  // namespace

int rank() {
  if (!running()) return 0;
  int r = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &r);
  return r;
}

int count() {
  if (!running()) return 1;
  int n = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &n);
  return n;
}

Session::Session(int& argc, char**& argv) {
  // Only the main thread of each rank talks to the others; the computing threads never do.
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  if (provided < MPI_THREAD_FUNNELED) {
    std::fputs("rudav: the MPI library cannot be used beside computing threads\n", stderr);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

Session::~Session() {
  if (running()) MPI_Finalize();
}

void announce(Job job) {
  int j = static_cast<int>(job);
  MPI_Bcast(&j, 1, MPI_INT, 0, MPI_COMM_WORLD);
}

Job next_job() {
  int j = 0;
  MPI_Bcast(&j, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return static_cast<Job>(j);
}

void abort_all(int status) {
  MPI_Abort(MPI_COMM_WORLD, status);
  std::abort();  // MPI_Abort does not return
}

void broadcast(std::vector<std::byte>& bytes) {
  // The length first, then the bytes in pieces an int count can hold.
  unsigned long long n = bytes.size();
  MPI_Bcast(&n, 1, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
  bytes.resize(n);
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  for (std::size_t at = 0; at < n; at += kPiece) {
    const int len = static_cast<int>(std::min<std::size_t>(kPiece, n - at));
    MPI_Bcast(bytes.data() + at, len, MPI_BYTE, 0, MPI_COMM_WORLD);
  }
}

void send(int to, int tag, const std::vector<std::byte>& bytes) {
  MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

std::vector<std::byte> receive(int from, int& tag) {
  MPI_Status st;
  MPI_Probe(from, tag < 0 ? MPI_ANY_TAG : tag, MPI_COMM_WORLD, &st);
  int n = 0;
  MPI_Get_count(&st, MPI_BYTE, &n);
  std::vector<std::byte> bytes(static_cast<std::size_t>(n));
  MPI_Recv(bytes.data(), n, MPI_BYTE, from, st.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  tag = st.MPI_TAG;
  return bytes;
}

bool waiting(int from, int tag) {
  int flag = 0;
  MPI_Iprobe(from, tag, MPI_COMM_WORLD, &flag, MPI_STATUS_IGNORE);
  return flag != 0;
}

Posted post(int to, int tag, std::vector<std::byte> bytes) {
  // The bytes live with the request until the send has completed.
  struct Note {
    std::vector<std::byte> bytes;
    MPI_Request req = MPI_REQUEST_NULL;
  };
  auto* note = new Note{std::move(bytes)};
  MPI_Isend(note->bytes.data(), static_cast<int>(note->bytes.size()), MPI_BYTE, to, tag,
            MPI_COMM_WORLD, &note->req);
  return Posted(note, [](void* p) {
    auto* n = static_cast<Note*>(p);
    MPI_Wait(&n->req, MPI_STATUS_IGNORE);
    delete n;
  });
}

}  // namespace rudav::ranks
