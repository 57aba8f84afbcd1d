#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release (build-bench, or the
# folder given as $BENCH_BUILD_DIR) and runs them all: the work on the user-interface
# thread with a full-size measurement, the program's start, the full download and
# the collection of three instruments behind the adapter through a pseudo-terminal
# against talvik-sim, and the dose register's scan and report. Ends with a table of
# every figure, its reference, its goal and the verdict; exits 1 when a goal was missed.
#   BENCH_REPETITIONS  repetitions of each in-process case (default 3; the fastest counts)
#   BENCH_STARTS       starts of the program (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build-bench}

scripts/install-deps.sh libbenchmark-dev wrk
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVIK_BENCHMARKS=ON >/dev/null
ninja -C "$build" -j2 bench_display bench_download bench_collect bench_startup bench_register talvik talvik-sim \
  talvik-register

export QT_QPA_PLATFORM=offscreen
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
load_before=$(cut -d' ' -f1 /proc/loadavg)

# Each program prints its figures, then tab-separated ROW lines for the table; one
# that prints none has failed to run, and the table says so.
run() {
  local name=$1
  shift
  echo
  echo "== $name"
  local out status=0
  out=$(mktemp)
  "$@" 2>&1 | tee "$out" || status=$?
  if grep '^ROW' "$out" >>"$rows"; then :; else
    printf 'ROW\t%s\tfailed to run (exit %d)\t\t\tMISSED\n' "$name" "$status" >>"$rows"
  fi
  rm -f "$out"
}
run "display and evaluation (2048 intervals)" "$build/bench/bench_display" \
  --benchmark_repetitions="${BENCH_REPETITIONS:-3}"
run "start" "$build/bench/bench_startup" --runs "${BENCH_STARTS:-7}"
run "download (2048 intervals, about 8 s)" "$build/bench/bench_download"
run "collect (3 instruments of 2048 intervals behind the adapter, about 25 s)" "$build/bench/bench_collect"
# The register's scan also into a PostgreSQL server of its own, over loopback, beside SQLite's.
run "dose register (10,000 files, 1,000,000 measurements; about two minutes)" tests/with-postgresql.sh \
  "$build/bench/bench_register" --repetitions "${BENCH_REPETITIONS:-3}"
run "register on the web (wrk, 50 connections, 1,000,000 measurements; about two minutes)" \
  scripts/bench-web.sh "$build"

echo
echo "Summary ($(nproc) cores; load average $load_before before the run: other work on the machine stretches real times)"
awk -F'\t' 'BEGIN { printf "%-26s | %-58s | %-34s | %-26s | %s\n", "figure", "measured", "reference", "goal", "verdict" }
            { printf "%-26s | %-58s | %-34s | %-26s | %s\n", $2, $3, $4, $5, $6 }' "$rows"
! grep -q $'\tMISSED$' "$rows"
