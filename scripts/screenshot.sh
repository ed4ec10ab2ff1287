#!/usr/bin/env bash
# Starts the program on a private Xvfb, opens a sample picture through File >
# Open, runs Execute, saves the window as docs/screenshot.png and leaves
# through File > Exit. Needs xdotool and ImageMagick's import.
#   scripts/screenshot.sh [picture.bmp] [build-dir]
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
# Everything after this runs on a private X server, started by the one script for it.
if [ "${1:-}" != --on-xvfb ]; then
  exec scripts/run_on_xvfb.sh --screen 720x620x24 "$self" --on-xvfb "$@"
fi
shift
sample=$(realpath "${1:-samples/pebbles-96x72.bmp}")
build=${2:-build}
program="$build/ui/tessmo"
[ -x "$program" ] || scripts/build.sh default
out=docs/screenshot.png

work=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$program" </dev/null >"$work/app.log" 2>&1 &
app=$!
window=$(xdotool search --sync --name '^Tessmo - ver' | head -n 1)
xdotool windowfocus --sync "$window"
sleep 0.5

# File > Open, then the name typed into the dialog.
xdotool key --delay 100 alt+f o
sleep 1
xdotool type --delay 5 "$sample"
xdotool key Return
sleep 1
# The execute button, clicked; the menu bar is above the client area.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 248 45 click 1
sleep 2
# Let the pointer rest off the window so no hint covers it.
xdotool mousemove 710 610
sleep 0.5

mkdir -p docs
import -window root -crop 599x523+62+38 +repage "$out"
echo "wrote $out"

# File > Exit must end the program by itself.
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key --delay 100 alt+f x
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "the program did not end after File > Exit" >&2
  exit 1
fi
wait "$app"
app=
