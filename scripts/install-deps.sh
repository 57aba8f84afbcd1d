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
