#!/usr/bin/env bash
# Builds the Debian package from the build folder (build/, or $BUILD_DIR), installs it
# as a user would (apt install ./talvik_*.deb), runs what was installed - talvik --version,
# a measurement read from the installed simulator by the installed program and
# summarised, and registered and reported by the installed talvik-register - and
# removes the package again, whatever happened. Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
scripts/install-deps.sh
[ -f "$build/CPackConfig.cmake" ] || BUILD_DIR=$build scripts/build.sh
ninja -C "$build" talvik talvik-sim talvik-register >/dev/null

rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package >/dev/null)
deb=$(realpath "$build"/package/talvik_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Depends

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
work=$(mktemp -d)
simulator=
cleanup() {
  if [ -n "$simulator" ]; then kill "$simulator" 2>/dev/null || true; fi
  rm -rf "$work"
  apt_get remove talvik >/dev/null 2>&1 || true
}
trap cleanup EXIT

apt_get install "$deb" >/dev/null
# The desktop's own triggers took the files in: a double click on a data file opens it.
grep -q '^application/x-talvik-data=.*org.talvik.Talvik.desktop' /usr/share/applications/mimeinfo.cache
grep -q 'application/x-talvik-data:\*\.tvk' /usr/share/mime/globs2
test -f /usr/share/applications/org.talvik.TalvikRegister.desktop
test -f /usr/share/icons/hicolor/16x16/apps/org.talvik.TalvikRegister.png
test -f /usr/share/doc/talvik/manual.html  # what F1 opens
export QT_QPA_PLATFORM=offscreen
version=$(/usr/bin/talvik --version)
if [ "$version" != "talvik $(dpkg-deb --field "$deb" Version)" ]; then
  echo "talvik --version says \"$version\", the package is $(dpkg-deb --field "$deb" Version)" >&2
  exit 1
fi
/usr/bin/talvik-register --help >/dev/null

/usr/bin/talvik-sim --stopped --link "$work/line" >"$work/simulator.txt" 2>&1 &
simulator=$!
for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.2; done
saved=$(cd "$work" && /usr/bin/talvik --read "$work/line")
/usr/bin/talvik --summary "$saved"
(cd "$work" && /usr/bin/talvik-register scan && /usr/bin/talvik-register report) | tee "$work/report.txt"
test "$(grep -c . "$work/report.txt")" -eq 3  # the scan's line, the header, one worker's year

apt_get remove talvik >/dev/null
for program in talvik talvik-sim talvik-register; do
  if [ -e /usr/bin/$program ]; then
    echo "$program is still installed after its removal" >&2
    exit 1
  fi
done
echo "The package installed, ran and was removed."
