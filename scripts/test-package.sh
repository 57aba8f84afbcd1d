#!/usr/bin/env bash
# Builds the Debian package from the build folder (build/, or $BUILD_DIR), holds it to
# lintian, and installs it as a user would (apt-get install --no-install-recommends
# ./talvik_*.deb) into a fresh Debian root made by mmdebstrap from Debian's packages,
# with nothing else in it but a desktop's MIME and menu tools. A run-time dependency
# the package does not name - a Qt plugin, which dpkg-shlibdeps cannot see - fails
# here. In that root it runs what was installed: the versions, a measurement read
# from the installed simulator by the installed program, summarised and plotted,
# registered and reported by talvik-register in SQLite, the PostgreSQL driver
# reaching libpq, and the window on a virtual screen; then it removes the package
# again. The root is thrown away; this machine's own system is not touched. Needs
# root or sudo.
#
# The packages the root is made of are kept in $build/package-cache (or
# $TALVIK_PACKAGE_CACHE), so that a second run downloads nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
scripts/install-deps.sh lintian mmdebstrap gpg
[ -f "$build/CPackConfig.cmake" ] || BUILD_DIR=$build scripts/build.sh
ninja -C "$build" >/dev/null  # everything the package holds is current

rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B package >/dev/null)
deb=$(realpath "$build"/package/talvik_*.deb)
version=$(dpkg-deb --field "$deb" Version)
echo "Package: $deb"
dpkg-deb --field "$deb" Depends

# Errors and warnings fail; of the notes, those of hardening and stripping too.
lintian --fail-on error,warning --display-info "$deb" 2>&1 | tee "$build/package/lintian.txt"
if grep -E '^I: .*(hardening-|binary-has-unneeded-section|unstripped-binary)' "$build/package/lintian.txt"; then
  echo "The programs are not built or stripped as Debian builds and strips them." >&2
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
cache=$(realpath -m "${TALVIK_PACKAGE_CACHE:-$build/package-cache}")
mkdir -p "$cache"
work=$(mktemp -d)
screen=
cleanup() {
  if [ -n "$screen" ]; then kill "$screen" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# A virtual screen on a display number no other X server holds.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
screen=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display")

# Run inside the fresh root, after the package was installed.
cat >"$work/installed.sh" <<'EOF'
set -euo pipefail
version=$1
export QT_QPA_PLATFORM=offscreen
cd "$(mktemp -d)"
say() { echo "In the fresh root: $*" >&2; }
[ "$(talvik --version)" = "talvik $version" ] || { say "talvik --version: $(talvik --version)"; exit 1; }
[ -f /usr/share/doc/talvik/manual.html ] || { say "no manual where F1 looks for it"; exit 1; }
[ "$(talvik-sim --version)" = "talvik-sim $version" ] || { say "talvik-sim --version is wrong"; exit 1; }
fc-list : family | grep -qx 'Liberation Sans' || { say "no Liberation Sans, the windows' font"; exit 1; }

talvik-sim --stopped --link line >simulator.txt 2>&1 &
simulator=$!
trap 'kill $simulator 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e line ] && break; sleep 0.2; done
# The installed simulator names the installed program, by its name.
grep -qx '  talvik ./line' simulator.txt || { say "talvik-sim names no installed talvik:"; cat simulator.txt; exit 1; }
saved=$(talvik --read ./line)
talvik --summary "$saved"
talvik --plot "$saved" spectrum.png
talvik-register scan
talvik-register report | tee report.txt
[ "$(grep -c . report.txt)" -eq 2 ]  # the header, one worker's year

# The PostgreSQL driver: this root has no network, so libpq itself refuses; a
# missing driver would say so instead.
if said=$(talvik-register --register postgresql://talvik@127.0.0.1/register report 2>&1); then
  say "a register on a server that cannot be reached was reported"
  exit 1
fi
case $said in
*"connection to server at"*) echo "PostgreSQL driver: $said" | head -1 ;;
*) say "$said"; exit 1 ;;
esac
EOF

# The window opens in the fresh root, on this machine's virtual screen (an X server
# listens on an abstract socket too, which a chroot reaches): the platform plugin
# and what it loads are there.
cat >"$work/window.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
chroot "\$1" env DISPLAY=$display HOME=/root timeout 120 talvik --simulator >/dev/null 2>&1 &
talvik=\$!
DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name '^Talvik V' >/dev/null
kill \$talvik
EOF
chmod +x "$work/window.sh"

# After the removal: nothing of the package is left.
cat >"$work/removed.sh" <<'EOF'
for program in talvik talvik-sim talvik-register; do
  if [ -e /usr/bin/$program ]; then echo "$program is still installed after its removal" >&2; exit 1; fi
done
if grep -q talvik /usr/share/mime/globs2 /usr/share/applications/mimeinfo.cache; then
  echo "the desktop still knows the data file after the removal" >&2
  exit 1
fi
EOF

apt_get='env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o Dpkg::Use-Pty=0'
started=$(date +%s)
# shellcheck disable=SC2016 # "$1" is the root, given to each hook by mmdebstrap
$SUDO mmdebstrap --mode=root --variant=apt --quiet \
  --aptopt='APT::Install-Recommends "false"' --dpkgopt=force-unsafe-io \
  --include=desktop-file-utils,shared-mime-info \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
  --setup-hook="sync-in $cache /var/cache/apt/archives/" \
  --customize-hook="copy-in $deb $work/installed.sh $work/removed.sh /tmp" \
  --customize-hook="chroot \"\$1\" $apt_get install --no-install-recommends /tmp/$(basename "$deb") >/dev/null" \
  --customize-hook="sync-out /var/cache/apt/archives $cache" \
  --customize-hook='grep -q "^application/x-talvik-data=.*org.talvik.Talvik.desktop" "$1"/usr/share/applications/mimeinfo.cache' \
  --customize-hook='grep -q "application/x-talvik-data:\*\.tvk" "$1"/usr/share/mime/globs2' \
  --customize-hook="unshare --net chroot \"\$1\" bash /tmp/installed.sh $version" \
  --customize-hook="$work/window.sh" \
  --customize-hook="chroot \"\$1\" $apt_get remove talvik >/dev/null" \
  --customize-hook='chroot "$1" bash /tmp/removed.sh' \
  bookworm /dev/null
echo "The package passed lintian, installed without recommends into a fresh root, ran and was removed" \
  "($(($(date +%s) - started)) s in the fresh root)."
