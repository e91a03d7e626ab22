#!/usr/bin/env bash
# Builds the libFuzzer harnesses of the input data file reader, the phase-velocity reader and
# rudav-time's result and description readers with clang in build-fuzz/ (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time: FUZZ_SECONDS per harness
# (default 5; FUZZ_HARNESSES names a subset, e.g. "dxyz desc"). The seeds are fuzz/corpus/<name>/;
# what a run learns is kept in build-fuzz/corpus/<name>/ for the next run. A finding stops the
# harness, leaves its input as build-fuzz/crash-* (or leak-*, timeout-*) and fails the script.
# Without clang++ (or its libFuzzer runtime) the script says so and succeeds, so that the normal
# tests need no clang.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-5}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, the fuzz harnesses are skipped (scripts/setup.sh --fuzz installs it)"
  exit 0
fi
runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
if [ ! -f "$runtime" ]; then
  echo "fuzz: the libFuzzer runtime of clang is missing, the fuzz harnesses are skipped" \
    "(scripts/setup.sh --fuzz installs it)"
  exit 0
fi
jobs=${JOBS:-4}
out="$root/build-fuzz"
CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUDAV_FUZZ=ON \
  -DRUDAV_TESTS=OFF >/dev/null
cmake --build "$out" -j "$jobs" --target fuzz_indat fuzz_phsbrc fuzz_dxyz fuzz_desc >/dev/null
for name in ${FUZZ_HARNESSES:-indat phsbrc dxyz desc}; do
  corpus="$out/corpus/$name"
  mkdir -p "$corpus"
  log="$out/fuzz_$name.log"
  echo "fuzz: $name for $seconds s"
  status=0
  (cd "$out" && "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
    -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$name") \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    tail -40 "$log" >&2
    echo "fuzz: $name found a fault after ${runs:-?} executions (log: $log)" >&2
    exit 1
  fi
  echo "fuzz: $name clean, ${runs:-?} executions (log: $log)"
done
