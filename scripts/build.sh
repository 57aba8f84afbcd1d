#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
# $TALVIK_CMAKE_OPTIONS: further options, e.g. "-DCMAKE_CXX_COMPILER=clang++-14 -DTALVIK_WERROR=ON".
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${TALVIK_CMAKE_OPTIONS:-} "$@" >/dev/null
ninja -C "$build"
