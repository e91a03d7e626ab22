#!/usr/bin/env bash
# Builds rudav and its companion tools (Release, in build/) and runs the bundled examples:
# out/halfspace/ (homogeneous half-space), out/layered/ (four layers over a half-space, its
# phase-velocity files made by rudav-modes first) and out/strike-slip/ (an M 6 strike-slip fault
# in a three-layer crust with 15 named stations of a station list). Each run computes the static
# and the dynamic terms, and rudav-time turns its spectra into seismograms, SAC files,
# ground-motion tables and pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target rudav rudav-modes rudav-time
bin="$root/build"

# Runs one example folder in out/<name>/; a third argument runs rudav-modes first, the rest are
# options of rudav.
run_example() {
  local name=$1 input=$2 modes=${3:-}
  shift 3 || shift $#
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
    # of answers.txt); progress reports go to the terminal, the console text to quendal.log and
    # the summary to summary.txt.
    "$bin/rudav" "$input" "$@" > summary.txt || status=$?
    if [ "$status" -ne 0 ] || [ ! -f quendal.dxyz ]; then
      echo "rudav stopped (status $status); see $out/quendal.log and $out/check-Mirox-failed.csv" >&2
      exit 1
    fi
    "$bin/tools/time/rudav-time" --lowpass 1 --shift 5 > time.txt
  )
  echo "The $name example ran in $out:"
  echo "  summary.txt               rudav's summary: moment, magnitude, stage times, warnings"
  echo "  quendal.log               the console text (the default answers, as in answers.txt)"
  echo "  check-Mirox.csv           echo of all input and derived values"
  echo "  quendal.dxyz              velocity spectra per observation point and frequency"
  echo "  quendal.json              description of quendal.dxyz (exact sampling, points, answers)"
  echo "  time_histories_disp.png   displacement seismograms of every point"
  echo "  time_section_disp.png     record section: the seismograms at their distances"
  echo "  p*_*.sac, p*_*.csv        seismograms per point (SAC files and CSV tables)"
  echo "  ground_motion.csv         PGA, PGV, PGD per point and component"
  echo "  response_spectra.csv      5 % damped response spectra, 0.01 to 10 s"
  echo "  p*_psa.png, p*_fas.png    response spectra and Fourier amplitude spectra per point"
  if [ -n "$modes" ]; then
    echo "  mdl_dat ... phsr1_dat     Love and Rayleigh phase velocities from rudav-modes"
  fi
}

run_example halfspace halfspace-in.csv ""
run_example layered layered-in.csv modes
run_example strike-slip strike-slip-in.csv modes --stations stations.txt --origin 42,13
