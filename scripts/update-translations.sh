#!/usr/bin/env bash
# Brings translations/*.ts up to the texts in the code: new texts are added as
# unfinished, texts the code no longer has are dropped, translations of unchanged
# texts are kept. Then translate the unfinished ones (linguist, or by hand in the
# file: replace <translation type="unfinished"></translation>) until
# scripts/check-translations.sh (and the test "translations") passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/translation-sources.sh"
lupdate=$(find_qt_tool lupdate)
mapfile -t sources < <(translation_sources "$root")
for ts in "$root"/translations/*.ts; do
  "$lupdate" "${LUPDATE_OPTIONS[@]}" "${sources[@]}" -ts "$ts"
  echo "$(basename "$ts"): $(grep -c 'type="unfinished"' "$ts" || true) unfinished"
done
