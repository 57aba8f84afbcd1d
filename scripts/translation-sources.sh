# Sourced by update-translations.sh and check-translations.sh: what lupdate reads
# and how, so that the update and the check cannot disagree.
# The folders of the programs' code: every top folder with C++ sources but the tests,
# the benchmarks, the fuzzers and build folders.
translation_sources() {
  local root=$1 dir
  for dir in "$root"/*/; do
    dir=${dir%/}
    case "$(basename "$dir")" in tests | bench | fuzz | build* | translations | packaging | scripts | doc) continue ;; esac
    compgen -G "$dir/*.cpp" >/dev/null && echo "$dir"
  done
}
find_qt_tool() {
  local tool=$1
  command -v "$tool" 2>/dev/null || { [ -x /usr/lib/qt6/bin/$tool ] && echo /usr/lib/qt6/bin/$tool; } || {
    echo "$tool not found: install qt6-l10n-tools (scripts/install-deps.sh does)" >&2
    return 1
  }
}
# No line numbers or file names in the .ts: they would change with every edit of the
# code and make every branch's .ts collide. Texts no longer in the code are dropped.
LUPDATE_OPTIONS=(-locations none -no-obsolete -no-ui-lines -extensions cpp,h -silent)
