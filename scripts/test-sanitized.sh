#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $ASAN_BUILD_DIR) and runs the whole suite headless. Any report
# of either sanitizer fails its test: both stop the process at the first error.
# Leaks are checked too, except what the font libraries keep for the life of the
# process (scripts/lsan.supp, which says why nothing else may be suppressed there).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIK_SANITIZE=ON >/dev/null
ninja -C "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
