#!/usr/bin/env bash
# Builds rudav, its companions and its tests with sanitizers, each kind in its own build folder,
# and runs them; any sanitizer report fails the script.
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer: the whole test suite, and both
#                examples on 1 and 4 threads (the result files must be the same bytes).
#   build-tsan/  ThreadSanitizer: the tests of the threaded frequency loop, and both examples
#                on 4 threads.
# SANITIZE=address or SANITIZE=thread runs one kind only; JOBS sets the build and test jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
kinds=${SANITIZE:-"address thread"}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# Runs one bundled example with the binaries of build folder $1 on $3 threads in out-$2/;
# a fourth argument runs rudav-modes first.
run_example() {
  local bin=$1 kind=$2 threads=$3 name=$4 modes=${5:-}
  local out="$root/out-$kind/$name-$threads"
  rm -rf "$out"
  mkdir -p "$out"
  cp "examples/$name"/* "$out/"
  (
    cd "$out"
    if [ -n "$modes" ]; then "$bin/tools/modes/rudav-modes" "$name-in.csv" >modes.txt; fi
    RUDAV_THREADS=$threads "$bin/rudav" <answers.txt >console.txt 2>stderr.txt
    "$bin/tools/time/rudav-time" --input "$name-in.csv" --lowpass 1 --shift 5 >time.txt
  ) || {
    echo "sanitize: the $name example ($kind, $threads threads) failed; see $out" >&2
    tail -30 "$out/stderr.txt" >&2 || true
    exit 1
  }
  echo "sanitize: $name example, $kind, $threads threads: clean"
}

for kind in $kinds; do
  case $kind in
    address) dir=build-asan ;;
    thread) dir=build-tsan ;;
    *) echo "sanitize: unknown kind $kind (address or thread)" >&2; exit 2 ;;
  esac
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUDAV_SANITIZE="$kind" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  if [ "$kind" = address ]; then
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
    for name in halfspace layered; do
      modes=""
      [ "$name" = layered ] && modes=modes
      run_example "$root/$dir" asan 1 "$name" $modes
      run_example "$root/$dir" asan 4 "$name" $modes
      cmp "out-asan/$name-1/quendal.dxyz" "out-asan/$name-4/quendal.dxyz"
    done
  else
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure -R 'Threads\.|Parallel\.'
    run_example "$root/$dir" tsan 4 halfspace
    run_example "$root/$dir" tsan 4 layered modes
  fi
done
echo "sanitize: every run clean"
