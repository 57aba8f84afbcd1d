#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $ASAN_BUILD_DIR) and runs the whole suite headless. Any report
# of either sanitizer fails its test: both stop the process at the first error.
# Leaks are checked too, except those inside the system's font and toolkit libraries,
# which keep caches for the life of the process.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIK_SANITIZE=ON >/dev/null
ninja -C "$build"

suppressions=$(realpath "$build")/lsan.supp
cat >"$suppressions" <<'SUPP'
leak:libfontconfig.so
leak:libfreetype.so
leak:libQt6Core.so
leak:libQt6Gui.so
leak:libQt6Widgets.so
leak:libQt6XcbQpa.so
leak:libqoffscreen.so
leak:libqxcb.so
leak:libxcb
leak:libX11
leak:libglib-2.0.so
leak:libdbus-1.so
SUPP
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
