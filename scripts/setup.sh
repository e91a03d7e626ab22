#!/usr/bin/env bash
# Installs the Debian packages the build, the examples and the tests need, when they are missing
# (run as root or through sudo): the compiler and CMake, GoogleTest, matplotlib for the
# time-history pictures, the SAC/miniSEED converters the SAC files are checked with, and
# GNU time for the benchmark's peak-memory figures.
set -euo pipefail
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1 || need+=(python3-matplotlib)
command -v sac2mseed >/dev/null 2>&1 || need+=(sac2mseed)
command -v mseed2sac >/dev/null 2>&1 || need+=(mseed2sac)
[ -x /usr/bin/time ] || need+=(time)
if [ "${#need[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi
