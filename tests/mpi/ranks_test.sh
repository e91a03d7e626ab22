#!/usr/bin/env bash
# The MPI build on several ranks writes the same bytes as on one process: every file of the run
# directory, the console text, standard error and the exit status, for a complete run and for
# runs that a limit stops part-way through the frequencies or the observation points, and for
# integrand output.
#
#   tests/mpi/ranks_test.sh <rudav built with MPI> <rudav-modes> <examples folder>
set -euo pipefail
rudav="$1"
modes="$2"
examples="$3"
# The test machine may run everything as root, which Open MPI refuses unless told.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# One machine, more ranks than cores allowed; no network interfaces needed between ranks.
export OMPI_MCA_btl=self,vader OMPI_MCA_rmaps_base_oversubscribe=1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# Runs the case in $1 (a folder with the input, the phase-velocity files and the answers) in
# the fresh folder $2 on $3 ranks (0: one process without mpirun) and $4 threads; no progress
# reports, whose timings differ from run to run; mpirun --quiet, so that its own notice of a
# rank that ended with a non-zero status (every stop does) does not enter standard error.
run_case() {
  local from="$1" to="$2" np="$3" threads="$4" status=0
  mkdir -p "$to"
  cp "$from"/* "$to"/
  if [[ "$np" == 0 ]]; then
    (cd "$to" && RUDAV_THREADS="$threads" "$rudav" --quiet <answers.txt >console.out 2>stderr.out) ||
      status=$?
  else
    (cd "$to" && timeout 600 mpirun --quiet -np "$np" --oversubscribe --bind-to none -x RUDAV_THREADS="$threads" \
      "$rudav" --quiet <answers.txt >console.out 2>stderr.out) || status=$?
  fi
  echo "$status" >"$to/status.out"
  rm -f "$to/.rudav.lock"  # the folder's lock holds the process id of the run
}

# Compares every file of two run folders byte for byte.
same_files() {
  local a="$1" b="$2" what="$3"
  if ! diff -rq "$a" "$b" >/dev/null; then
    echo "FAIL: $what differs from the one-process run:"
    diff -rq "$a" "$b" || true
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

# The layered example with its phase-velocity files, and the same with grids so fine that the
# frequencies from some number on exceed the wavenumber capacity: the 37th of the 65 frequencies
# (dealt to rank 0) and the 54th (dealt to rank 1 of 2 and of 3); every grid is laid before the
# dynamic terms start, so the run stops there with the same text on any rank count.
base="$work/layered"
mkdir -p "$base"
cp "$examples/layered/layered-in.csv" "$examples/layered/answers.txt" "$base/"
(cd "$base" && "$modes" layered-in.csv >/dev/null)
for c in stop_at_37:4600 stop_at_54:4560; do
  cp -r "$base" "$work/${c%%:*}"
  sed -i "/^N2: intervals/{n;s/.*/${c##*:}/}" "$work/${c%%:*}/layered-in.csv"
done

# The second of the three observation points on the fault plane: a limit stop in the static
# terms at a point dealt to rank 1.
cp -r "$base" "$work/point_on_fault"
sed -i 's/^2, 1500., -4000., 0.$/2, 1500., 0., 3000./' "$work/point_on_fault/layered-in.csv"

# Integrand output at 1 Hz, which rank 0 computes alone while the other ranks wait.
cp -r "$base" "$work/integrand_output"
printf 'layered-in.csv\n0\n0\n0\n0\n0\n0\n1\n1500 100 3000\n1.0\n0\n' \
  >"$work/integrand_output/answers.txt"

for c in layered stop_at_37 stop_at_54 point_on_fault integrand_output; do
  run_case "$work/$c" "$work/$c-1" 0 1
  if [[ "$c" == stop_* ]] && ! grep -q "NWN > 9913" "$work/$c-1/check-Mirox-failed.csv"; then
    echo "FAIL: $c did not stop"
    failures=$((failures + 1))
  fi
  if [[ "$c" == point_on_fault ]] && ! grep -q "lies on the fault plane!: IOB= 2" "$work/$c-1/console.out"; then
    echo "FAIL: $c did not stop at point 2"
    failures=$((failures + 1))
  fi
  if [[ "$c" == integrand_output && ! -s "$work/$c-1/dint_d" ]]; then
    echo "FAIL: $c dumped no integrands"
    failures=$((failures + 1))
  fi
  for np in 2 3; do
    for threads in 1 2; do
      run_case "$work/$c" "$work/$c-$np-$threads" "$np" "$threads"
      same_files "$work/$c-1" "$work/$c-$np-$threads" "$c on $np ranks x $threads threads"
    done
  done
done

if ((failures > 0)); then
  echo "$failures comparison(s) failed"
  exit 1
fi
