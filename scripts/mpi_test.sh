#!/usr/bin/env bash
# Builds rudav with MPI in build-mpi/ and runs the test that compares runs on several ranks
# with one process; says so and does nothing when Open MPI is not installed
# (scripts/setup.sh --mpi installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v mpicxx >/dev/null 2>&1 || ! command -v mpirun >/dev/null 2>&1; then
  echo "mpi_test: skipped, Open MPI is not installed (scripts/setup.sh --mpi installs it)"
  exit 0
fi
jobs="${JOBS:-4}"
cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DRUDAV_MPI=ON >/dev/null
cmake --build build-mpi -j "$jobs" --target rudav rudav-modes
ctest --test-dir build-mpi -R '^Ranks\.' --output-on-failure
