#!/usr/bin/env bash
# Builds rudav with its tests in build/, runs each fuzz harness for a few seconds when clang++
# is there (scripts/fuzz.sh; FUZZ_SECONDS=0 leaves them out), the MPI comparison when Open MPI
# is there (scripts/mpi_test.sh; MPI_TEST=0 leaves it out), then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRUDAV_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
fuzz_seconds=${FUZZ_SECONDS:-3}
if [ "$fuzz_seconds" -gt 0 ]; then
  JOBS=$jobs FUZZ_SECONDS=$fuzz_seconds scripts/fuzz.sh
fi
if [ "${MPI_TEST:-1}" != 0 ]; then
  JOBS=$jobs scripts/mpi_test.sh
fi
ctest --test-dir build -j "$jobs" --output-on-failure
