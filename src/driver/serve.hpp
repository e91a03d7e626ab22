// The run of a rank other than 0 in an MPI run.
#pragma once

namespace rudav {

// Computes the jobs rank 0 deals this rank until rank 0 ends the run, writing no file and no
// console text; returns the exit status 0. A failure that leaves this rank unable to take part
// (no memory for its tables, threads that cannot start) is reported on standard error and ends
// every rank.
int serve();

}  // namespace rudav
