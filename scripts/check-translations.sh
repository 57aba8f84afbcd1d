#!/usr/bin/env bash
# Fails while a translation is not complete: a text of the code that is not in a
# translations/*.ts file (or one the code no longer has), and a text lrelease reports
# unfinished or obsolete. The test "translations" runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/translation-sources.sh"
lupdate=$(find_qt_tool lupdate)
lrelease=$(find_qt_tool lrelease)
mapfile -t sources < <(translation_sources "$root")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for ts in "$root"/translations/*.ts; do
  name=$(basename "$ts")
  cp "$ts" "$scratch/$name"
  "$lupdate" "${LUPDATE_OPTIONS[@]}" "${sources[@]}" -ts "$scratch/$name" >/dev/null
  if ! diff -u "$ts" "$scratch/$name" >"$scratch/$name.diff"; then
    echo "$name does not hold the code's texts (+ missing, - no longer in the code):"
    grep -E '^[-+] *<source>' "$scratch/$name.diff" || cat "$scratch/$name.diff"
    echo "Run scripts/update-translations.sh and translate what it adds."
    status=1
  fi
  report=$("$lrelease" "$ts" -qm "$scratch/${name%.ts}.qm" 2>&1)
  if ! grep -q ' 0 unfinished)' <<<"$report" || grep -qi 'ignored\|obsolete\|vanished' <<<"$report"; then
    echo "$name: lrelease reports: $report"
    status=1
  fi
  if grep -qE 'type="(unfinished|obsolete|vanished)"' "$ts"; then
    echo "$name: texts without a finished translation:"
    grep -B3 -E 'type="(unfinished|obsolete|vanished)"' "$ts" | grep -E '<source>' | head -50
    status=1
  fi
done
exit $status
