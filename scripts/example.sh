#!/usr/bin/env bash
# Builds rudav (Release, in build/) and runs the bundled half-space example in out/halfspace/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target rudav
out="$root/out/halfspace"
rm -rf "$out"
mkdir -p "$out"
cp examples/halfspace/* "$out/"
cd "$out"
status=0
"$root/build/rudav" < answers.txt > console.txt || status=$?
if [ "$status" -ne 0 ]; then
  echo "rudav stopped with status $status; see $out/console.txt and $out/check-Mirox.csv" >&2
  exit "$status"
fi
echo "The example ran in $out:"
echo "  console.txt      what the program printed (the answers came from answers.txt)"
echo "  check-Mirox.csv  echo of all input and derived values"
echo "  quendal.dxyz     displacement spectra per observation point and frequency"
