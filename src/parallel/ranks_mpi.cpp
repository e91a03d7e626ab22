// The ranks of a build with MPI: MPI_COMM_WORLD, its main threads the only ones calling MPI.
#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

// Waits for a request without keeping a core busy: a rank's main thread waits beside its
// computing threads, and a frequency takes far longer than the pause.
void wait_gently(MPI_Request& req) {
  for (;;) {
    int done = 0;
    MPI_Test(&req, &done, MPI_STATUS_IGNORE);
    if (done != 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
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
  // Non-blocking like the wait of next_job, which a blocking broadcast would not match.
  int j = static_cast<int>(job);
  MPI_Request req;
  MPI_Ibcast(&j, 1, MPI_INT, 0, MPI_COMM_WORLD, &req);
  wait_gently(req);
}

Job next_job() {
  // Rank 0 may read input or compute alone for a long time before the next job.
  int j = 0;
  MPI_Request req;
  MPI_Ibcast(&j, 1, MPI_INT, 0, MPI_COMM_WORLD, &req);
  wait_gently(req);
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
  MPI_Request req;
  MPI_Isend(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD, &req);
  wait_gently(req);
}

std::vector<std::byte> receive(int from, int& tag) {
  MPI_Status st;
  for (int here = 0; here == 0;) {
    MPI_Iprobe(from, tag < 0 ? MPI_ANY_TAG : tag, MPI_COMM_WORLD, &here, &st);
    if (here == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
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
    wait_gently(n->req);
    delete n;
  });
}

}  // namespace rudav::ranks
