#!/usr/bin/env bash
# The register's web view under load, on the loopback address only: talvik-register
# serve over a register of 1,000,000 measurements (1,000 workers over ten years), wrk
# with 50 connections on a worker's page and on the workers table of a year, each for
# BENCH_WEB_SECONDS (default 30): the same page again and again (made once, then given
# from the reading threads' kept answers while the register is unchanged), and every
# worker's page in turn (each made anew); then the time to make each year's workers
# table the first time, and the server's resident memory after a minute of load.
# Prints the figures and tab-separated ROW lines for scripts/bench.sh's table.
#   usage: scripts/bench-web.sh BUILD_DIR   (with bench_register and talvik-register built)
set -euo pipefail
build=$(realpath "${1:?usage: scripts/bench-web.sh BUILD_DIR}")
seconds=${BENCH_WEB_SECONDS:-30}
goal_ms=50
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "Filling a register with 1,000,000 measurements ..."
QT_QPA_PLATFORM=offscreen "$build/bench/bench_register" --million "$work/million.sqlite"
mkfifo "$work/out"
(cd "$work" && exec env -u TALVIK_REGISTER "$build/talvik-register" --register "$work/million.sqlite" serve \
  --listen 127.0.0.1:0 >"$work/out") &
server=$!
address=
while read -r line; do
  case "$line" in http://*) address=$line ;; "Stop with"*) break ;; esac
done <"$work/out"
cat "$work/out" >/dev/null &
[ -n "$address" ] || { echo "serve did not start" >&2; exit 1; }
base=${address%%\?*}
cookie=$(curl -s -o /dev/null -D - "$address" | sed -n 's/^Set-Cookie: \([^;]*\).*/\1/p')
[ -n "$cookie" ] || { echo "no session cookie from $base" >&2; exit 1; }

start=$(date +%s)
measure() {
  local name=$1 path=$2 out p99 rps
  shift 2
  out=$(wrk -t2 -c50 -d"${seconds}s" --latency -H "Cookie: $cookie" "$@" "$base$path")
  echo "$out"
  rps=$(echo "$out" | awk '/Requests\/sec/ { print $2 }')
  p99=$(echo "$out" | awk '$1 == "99%" { v = $2; if (v ~ /us$/) { sub(/us/, "", v); v /= 1000 }
                                 else if (v ~ /ms$/) { sub(/ms/, "", v) } else if (v ~ /s$/) { sub(/s/, "", v); v *= 1000 }
                                 printf "%.1f", v }')
  local errors
  errors=$(echo "$out" | awk '/Non-2xx/ { print $NF }')
  local verdict=ok
  if [ -n "$errors" ] || awk -v p="$p99" -v g="$goal_ms" 'BEGIN { exit !(p > g) }'; then verdict=MISSED; fi
  printf 'ROW\tweb: %s\t%s req/s, p99 %s ms%s\t50 connections, %s s\tp99 <= %s ms\t%s\n' "$name" "$rps" "$p99" \
    "${errors:+, $errors not 200}" "$seconds" "$goal_ms" "$verdict"
}
measure "a worker's page" "workers/17?year=2020"
measure "workers table" "workers?year=2020"
measure "every worker's page in turn, each made anew" "" -s "$(dirname "$0")/bench-web-every-worker.lua"
# Each year's table made the first time, one request at a time: what the first
# officer to open it waits.
slowest=0
for year in 2015 2016 2017 2018 2019 2021 2022 2023 2024; do
  ms=$(curl -s -o /dev/null -w '%{time_total}' -H "Cookie: $cookie" "${base}workers?year=$year" |
    awk '{ printf "%.1f", $1 * 1000 }')
  echo "workers table of $year made in $ms ms"
  slowest=$(awk -v a="$slowest" -v b="$ms" 'BEGIN { print (b > a ? b : a) }')
done
printf 'ROW\tweb: workers table made anew\t%s ms, the slowest of 9 years\tone request at a time\t\tinfo\n' "$slowest"
# The memory after a minute under load.
while [ $(( $(date +%s) - start )) -lt 60 ]; do
  wrk -t1 -c50 -d5s -H "Cookie: $cookie" "${base}workers?year=2020" >/dev/null
done
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$server/status")  # the subshell exec'd the server
echo "memory after a minute: $((rss / 1024)) MiB resident"
printf 'ROW\tweb: memory after a minute\t%s MiB resident\t1,000,000 measurements\t< 200 MiB\t%s\n' "$((rss / 1024))" \
  "$([ "$rss" -lt 204800 ] && echo ok || echo MISSED)"
