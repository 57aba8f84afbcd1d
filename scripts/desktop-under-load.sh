#!/usr/bin/env bash
# Runs the tests that drive the programs on a virtual desktop (Xvfb with openbox) several
# times in a row with processes beside them that keep the processors busy, as a slow
# machine or a parallel build would. A desktop helper that depends on how fast the
# window manager answers fails here.
#
#   scripts/desktop-under-load.sh [RUNS] [BUSY]     (default 5 runs, 3 busy processes)
#
# Needs a build in build/ (BUILD_DIR overrides). Ends with 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${1:-5}
busy=${2:-3}
desktop_tests=$(grep -l VirtualDesktop tests/test_*.cpp | xargs -n1 basename | sed 's/\.cpp$//')
# Their suites as CTest names them (a parameterised suite has a prefix: Scales/Suite).
pattern=$(for t in $desktop_tests; do
  "$build/tests/$t" --gtest_list_tests 2>/dev/null | awk '/^[^ ]/{sub(/\.$/, "", $1); sub(/^.*\//, "", $1); print $1}'
done | sort -u | paste -sd'|')
[ -n "$pattern" ] || { echo "no desktop tests found in $build" >&2; exit 1; }

hogs=()
stop_hogs() { for p in "${hogs[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_hogs EXIT
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  hogs+=($!)
done

failed=0
for run in $(seq "$runs"); do
  if (cd "$build" && QT_QPA_PLATFORM=offscreen ctest -R "^([^/]*/)?($pattern)\\." --output-on-failure >"ctest-desktop-$run.log" 2>&1); then
    echo "run $run of $runs: passed ($(grep -o '[0-9]* tests passed\|out of [0-9]*' "$build/ctest-desktop-$run.log" | tail -1))"
  else
    echo "run $run of $runs: FAILED, see $build/ctest-desktop-$run.log"
    grep -A1 'The following tests FAILED' "$build/ctest-desktop-$run.log" | tail -n +2 || true
    failed=1
  fi
done
exit $failed
