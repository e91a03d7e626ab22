#!/usr/bin/env bash
# Final-offset measurements (bench/offsets/README.md): the controlled buried thrust against
# the analytic offsets of the rectangular dislocation, the new-user strike-slip scenario
# against the static displacements rudav writes into the description, and the damping
# warning for omi 0.2 on the 64 s record.
#
#   bench/offsets/run.sh [build-dir] [out-dir]   (defaults: build/ at the top, a new temporary folder)
#
# The build folder must hold rudav, tools/modes/rudav-modes and tools/time/rudav-time
# (scripts/test.sh or scripts/example.sh make them). THREADS=n sets rudav's threads.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
out="${2:-$(mktemp -d)}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
py=/usr/bin/python3
here="$top/bench/offsets"
threads="${THREADS:-$(nproc 2>/dev/null || echo 1)}"
"${CXX:-g++}" -O2 -std=c++20 -o "$out/okada_points" "$here/okada_points.cpp" \
  "$top/tests/statics/okada.cpp"

# run_case NAME CASE [setting=value ...] [-- rudav options]: the input file, the phase-velocity
# files and the run in $out/NAME.
run_case() {
  local name=$1 kind=$2
  shift 2
  local settings=() opts=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do settings+=("$1"); shift; done
  [ $# -gt 0 ] && shift && opts=("$@")
  mkdir -p "$out/$name"
  "$py" "$here/cases.py" "$kind" "${settings[@]}" > "$out/$name/in.csv"
  (cd "$out/$name" && "$build/tools/modes/rudav-modes" in.csv > modes.txt &&
    "$build/rudav" in.csv --quiet --threads "$threads" "${opts[@]}" > console.txt 2> rudav.err)
}

echo "== controlled case: buried 45-degree thrust 4 x 2 km, 2 s triangles, omi 0.1, 64 s"
start=$(date +%s)
run_case thrust thrust
(cd "$out/thrust" && "$build/tools/time/rudav-time" --lowpass 0.5 --shift 5 --components xyz \
  --no-plot --out time > time.txt 2> time.err)
echo "rudav and rudav-time: $(($(date +%s) - start)) s"
"$py" "$here/measure.py" thrust "$out/thrust" "$out/thrust/time" --shift 5 \
  --okada "$out/okada_points" --summary "$out/thrust/time.txt" --csv "$out/thrust/curve.csv"

echo "== new user: M6 strike-slip 20 x 10 km, three-layer crust, 15 stations, omi 0.08, 64 s"
start=$(date +%s)
run_case newuser newuser
(cd "$out/newuser" && "$build/tools/time/rudav-time" --lowpass 0.5 --shift 10 --no-plot \
  --out time > time.txt 2> time.err)
echo "rudav and rudav-time: $(($(date +%s) - start)) s"
"$py" "$here/measure.py" newuser "$out/newuser" "$out/newuser/time" \
  --summary "$out/newuser/time.txt" --neu
echo "rudav-time warnings: $(grep -c 'warning' "$out/newuser/time.err" || true)"
grep 'static offset' "$out/newuser/time.err" || true

# The same crust with every Q doubled and with Q 1e5: what is left of the error is the
# attenuation model's (its velocities follow Re(omega) only; a Q without dispersion is not causal).
for q in 2 1e5; do
  if [ "$q" = 2 ]; then
    layers="[(2.4,4000.,400.,0.,2300.,200.,0.,2000.),(2.7,5800.,800.,0.,3350.,400.,0.,13000.),(2.9,6800.,1600.,0.,3900.,800.,0.,0.)]"
    echo "== new user, every Q doubled"
  else
    layers="[(2.4,4000.,1e5,0.,2300.,1e5,0.,2000.),(2.7,5800.,1e5,0.,3350.,1e5,0.,13000.),(2.9,6800.,1e5,0.,3900.,1e5,0.,0.)]"
    echo "== new user, Q 1e5"
  fi
  run_case "newuser-q$q" newuser "layers=$layers"
  (cd "$out/newuser-q$q" && "$build/tools/time/rudav-time" --lowpass 0.5 --shift 10 --no-plot \
    --out time > time.txt 2> time.err)
  "$py" "$here/measure.py" newuser "$out/newuser-q$q" "$out/newuser-q$q/time" \
    --summary "$out/newuser-q$q/time.txt" --neu | tail -n 1
done

# A record of 128 s at omi 0.04 (omi*T = 5.1): the motion 50 km away ends inside it.
echo "== new user, 128 s record, omi 0.04"
run_case newuser-128s newuser nt=1024 omi=0.04
(cd "$out/newuser-128s" && "$build/tools/time/rudav-time" --lowpass 0.5 --shift 10 --no-plot \
  --out time > time.txt 2> time.err)
"$py" "$here/measure.py" newuser "$out/newuser-128s" "$out/newuser-128s/time" \
  --summary "$out/newuser-128s/time.txt" --neu | tail -n 1

echo "== the same with omi 0.2 (omi*T = 12.8): rudav's warning"
run_case newuser-omi0.2 newuser omi=0.2 -- --no-static --no-dynamic
grep 'omi\*T' "$out/newuser-omi0.2/rudav.err" || echo "no warning"
echo "outputs in $out"
