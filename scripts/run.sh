#!/usr/bin/env bash
# Builds the program and starts it. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  cat >&2 <<'TEXT'
run.sh: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Start it from a desktop session or over `ssh -X`. Without a display,
scripts/test.sh still builds and tests everything, and build/tools/tessmo-tile/tessmo-tile
tiles pictures from the command line after scripts/build.sh.
TEXT
  exit 1
fi
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tessmo
exec build/ui/tessmo "$@"
