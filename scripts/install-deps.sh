#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need, when
# they are missing. Extra package names may be given as arguments.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev librsvg2-bin
  libqt6sql6-sqlite libqt6sql6-psql libssl-dev libpq-dev libsqlite3-dev libxlsxwriter-dev postgresql sqlite3
  postgresql-common libboost-dev libgtest-dev libgmock-dev fonts-dejavu-core fonts-liberation2 python3
  python3-openpyxl locales xvfb xauth xdotool x11-utils openbox poppler-utils chromium chromium-driver
  python3-selenium wrk
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  desktop-file-utils appstream shared-mime-info man-db dpkg-dev file groff python3-markdown
  "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The German translation is tested under de_DE.UTF-8, and LANG=fr_FR.UTF-8 (a locale
# without a translation) must give English: both locales must exist.
missing_locales=()
for l in de_DE fr_FR; do
  locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$" || missing_locales+=("$l")
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  for l in "${missing_locales[@]}"; do
    $SUDO sed -i "s/^# *\($l\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen >/dev/null
fi
