#!/usr/bin/env bash
# Builds rudav and its companion tools (Release, in build/) and runs the bundled examples:
# out/halfspace/ (homogeneous half-space) and out/layered/ (four layers over a half-space, its
# phase-velocity files made by rudav-modes first). Each run computes the static and the dynamic
# terms, and rudav-time turns its spectra into seismograms, SAC files and a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target rudav rudav-modes rudav-time
bin="$root/build"

# Runs one example folder in out/<name>/; a second argument runs rudav-modes first.
run_example() {
  local name=$1 input=$2 modes=${3:-}
  local out="$root/out/$name"
  rm -rf "$out"
  mkdir -p "$out"
  cp "examples/$name"/* "$out/"
  (
    cd "$out"
    if [ -n "$modes" ]; then
      "$bin/tools/modes/rudav-modes" "$input" > modes.txt
    fi
    status=0
    # The input file on the command line: every question takes its default answer (the answers
    # of answers.txt); progress reports go to the terminal, the console text to console.txt.
    "$bin/rudav" "$input" > console.txt || status=$?
    if [ "$status" -ne 0 ] || [ ! -f quendal.dxyz ]; then
      echo "rudav stopped (status $status); see $out/console.txt and $out/check-Mirox-failed.csv" >&2
      exit 1
    fi
    "$bin/tools/time/rudav-time" --input "$input" --lowpass 1 --shift 5 > time.txt
  )
  echo "The $name example ran in $out:"
  echo "  console.txt               what rudav printed (the default answers, as in answers.txt)"
  echo "  check-Mirox.csv           echo of all input and derived values"
  echo "  quendal.dxyz              velocity spectra per observation point and frequency"
  echo "  quendal.json              description of quendal.dxyz (exact sampling, points, answers)"
  echo "  time_histories_disp.png   displacement seismograms of every point"
  echo "  time_section_disp.png     record section: the seismograms at their distances"
  echo "  p*_*.sac, p*_*.csv        seismograms per point (SAC files and CSV tables)"
  if [ -n "$modes" ]; then
    echo "  mdl_dat ... phsr1_dat     Love and Rayleigh phase velocities from rudav-modes"
  fi
}

run_example halfspace halfspace-in.csv
run_example layered layered-in.csv modes
