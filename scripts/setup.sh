#!/usr/bin/env bash
# Installs the Debian packages the build, the examples and the tests need, when they are missing
# (run as root or through sudo): the compiler and CMake, GoogleTest, CLI11 for the command lines,
# nlohmann-json for the description file, PROJ for station files, matplotlib for the time-history pictures, numpy
# for the Python reader of result files (and the benchmark's accuracy figure), the
# SAC/miniSEED converters the SAC files are checked with, GNU time for the benchmark's
# peak-memory figures, and HDF5 (the C library and h5py) for the response stores.
# With --fuzz it also installs clang and its sanitizer and libFuzzer runtimes, which only the
# fuzz harnesses (scripts/fuzz.sh) need; with --mpi Open MPI for the MPI build. The normal
# build and tests need neither.
set -euo pipefail
need=()
if [ "${1:-}" = "--fuzz" ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    need+=(libclang-rt-14-dev)
fi
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
[ -f /usr/include/proj.h ] || need+=(libproj-dev)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1 || need+=(python3-matplotlib)
/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1 || need+=(python3-numpy)
command -v sac2mseed >/dev/null 2>&1 || need+=(sac2mseed)
command -v mseed2sac >/dev/null 2>&1 || need+=(mseed2sac)
[ -x /usr/bin/time ] || need+=(time)
[ -f /usr/include/hdf5/serial/hdf5.h ] || need+=(libhdf5-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
/usr/bin/python3 -c 'import h5py' >/dev/null 2>&1 || need+=(python3-h5py)
# The kill harness (scripts/kill_harness.py) slows the renames of the runs it kills with strace.
command -v strace >/dev/null 2>&1 || need+=(strace)
# The MPI build (cmake -DRUDAV_MPI=ON, scripts/mpi_test.sh) needs Open MPI: setup.sh --mpi.
if [ "${1:-}" = "--mpi" ]; then
  command -v mpicxx >/dev/null 2>&1 || need+=(libopenmpi-dev)
  command -v mpirun >/dev/null 2>&1 || need+=(openmpi-bin)
fi
if [ "${#need[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi
