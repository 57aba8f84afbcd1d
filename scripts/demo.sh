#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with the built-in
# simulated instruments in the port list ("SIM-Talvik", "SIM-ZigBee", ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set). Start this from a desktop session," >&2
  echo "or run it under a virtual one: xvfb-run -a scripts/demo.sh" >&2
  exit 1
fi
exec build/talvik --simulator "$@"
