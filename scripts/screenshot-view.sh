#!/usr/bin/env bash
# Starts tessmo-view on a private Xvfb with openbox, opens a sample picture
# from the command line, makes its tile, turns the half offset on and saves the
# window as docs/viewer.png. Needs xdotool and ImageMagick's import.
#   scripts/screenshot-view.sh [picture] [build-dir]
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
if [ "${1:-}" != --on-xvfb ]; then
  exec scripts/run_on_xvfb.sh --wm --screen 1100x860x24 "$self" --on-xvfb "$@"
fi
shift
sample=$(realpath "${1:-samples/pebbles-96x72.bmp}")
build=${2:-build}
program="$build/tools/tessmo-view/tessmo-view"
[ -x "$program" ] || scripts/build.sh default
out=docs/viewer.png

work=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Settings of its own, so the window opens at its first size.
XDG_CONFIG_HOME="$work" "$program" "$sample" </dev/null >"$work/app.log" 2>&1 &
app=$!
window=$(xdotool search --sync --name "^$(basename "$sample") - tessmo-view" | head -n 1)
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key ctrl+Return
sleep 2
xdotool key h
sleep 0.5
xdotool mousemove 1090 850
sleep 0.3

mkdir -p docs
import -window "$window" -frame "$out" 2>/dev/null || import -window "$window" "$out"
echo "wrote $out"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "the program did not end after Ctrl+Q" >&2
  exit 1
fi
wait "$app"
app=
