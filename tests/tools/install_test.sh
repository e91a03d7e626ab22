#!/usr/bin/env bash
# cmake --install of a build into a scratch prefix; the installed rudav runs the half-space
# example in batch mode with its results in another folder, the installed rudav-time makes its
# tables and pictures there (its plot script found beside the installed program's share/rudav),
# the installed Python reader reads the result; a run with a response store, the installed
# rudav-scenario on it and the installed store reader.
# Usage: install_test.sh BUILD_DIR EXAMPLE_DIR WORK_DIR
set -euo pipefail
build=$1 example=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cp -r "$example" "$work/case"
cd "$work/case"
"$work/prefix/bin/rudav" halfspace-in.csv --quiet --out ../results >"$work/summary.txt"
grep -q "^rudav: files written in ../results: quendal.dxyz, quendal.json" "$work/summary.txt"
[ ! -e quendal.dxyz ] && [ -s ../results/quendal.log ]
cd "$work/results"
"$work/prefix/bin/rudav-time" --out time --lowpass 1 --shift 5 >"$work/time.txt"
for f in time_histories_disp.png time_section_disp.png p001_psa.png p003_fas.png \
  ground_motion.csv response_spectra.csv; do
  [ -s "time/$f" ] || { echo "missing time/$f" >&2; exit 1; }
done
"$work/prefix/bin/rudav-modes" --version >/dev/null
PYTHONPATH="$work/prefix/share/rudav/python" /usr/bin/python3 -c \
  'import rudav_result; assert rudav_result.read("quendal.dxyz").spectra.shape == (3, 3, 65)'
cd "$work/case"
"$work/prefix/bin/rudav" halfspace-in.csv --quiet --out ../stored --store ../st >/dev/null
"$work/prefix/bin/rudav-scenario" ../st halfspace-in.csv --out ../scenario
[ -s ../scenario/quendal.dxyz ] && [ -s ../scenario/quendal.json ]
PYTHONPATH="$work/prefix/share/rudav/python" /usr/bin/python3 -c \
  'import rudav_store; assert rudav_store.Store("../st").dynamic(2).shape == (3, 24, 2, 3)'
echo "installed programs ran the example"
