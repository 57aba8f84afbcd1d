#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given
# number of seconds, one after the other:
#   fuzz/run.sh SECONDS [TARGET...]     (targets: transact decode datafile; default all)
# The seeds in fuzz/corpus/<target>/ are copied into build-fuzz/corpus/<target>/, where
# the fuzzer keeps what it finds new; crashing inputs land in build-fuzz/findings/<target>/.
# Reproduce one with: build-fuzz/fuzz/fuzz_<target> FILE
# Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(transact decode datafile)

scripts/install-deps.sh clang libclang-rt-14-dev
build=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTALVIK_FUZZ=ON -DTALVIK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" -j 2 $(printf 'fuzz_%s ' "${targets[@]}")

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
status=0
for target in "${targets[@]}"; do
  case $target in
    transact) max_len=8192 ;;
    decode|datafile) max_len=70000 ;;  # past a 16-bit length, and a whole data file
    *) echo "unknown target $target" >&2; exit 64 ;;
  esac
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$target"/* "$corpus"/
  echo "== fuzz_$target for $seconds s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=$max_len -timeout=30 -rss_limit_mb=4096 \
       -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
       >"$build/fuzz_$target.log" 2>&1; then
    echo "fuzz_$target found something: see $build/fuzz_$target.log and $findings/" >&2
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$build/fuzz_$target.log" || true
done
exit $status
