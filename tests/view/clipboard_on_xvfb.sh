#!/usr/bin/env bash
# On a real X server with a window manager (run through scripts/run_on_xvfb.sh
# --wm): tessmo-view opens a picture named on its command line, makes the tile
# at Ctrl+Return and copies it at Ctrl+C; xclip, another process, reads the
# clipboard as PNG, and it must equal tessmo-tile's tile of the same file.
#   clipboard_on_xvfb.sh TESSMO_VIEW TESSMO_TILE PICTURE
set -euo pipefail
view=$1 tool=$2 picture=$3
work=$(mktemp -d)
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$tool" -k 20 "$picture" "$work/expected.bmp"

XDG_CONFIG_HOME="$work/config" "$view" "$picture" </dev/null >"$work/view.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$(basename "$picture") - tessmo-view" | head -n 1)
[ -n "$window" ] || { echo "no window opened the picture"; cat "$work/view.log"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+Return

# Until the tile is made, Copy takes the source: ask until the tile comes.
differing=unread
for _ in $(seq 100); do
  xdotool key ctrl+c
  if timeout 10 xclip -selection clipboard -t image/png -o >"$work/pasted.png" 2>/dev/null && [ -s "$work/pasted.png" ]; then
    differing=$(compare -metric AE "$work/pasted.png" "$work/expected.bmp" null: 2>&1 || true)
    [ "$differing" = 0 ] && break
  fi
  sleep 0.2
done
if [ "$differing" != 0 ]; then
  echo "the clipboard never held tessmo-tile's tile (differing pixels: $differing)"
  exit 1
fi
# The clipboard offers the picture as PNG among its targets.
timeout 10 xclip -selection clipboard -t TARGETS -o | grep -qx 'image/png' || { echo "no image/png target"; exit 1; }

xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "tessmo-view did not end at Ctrl+Q"
  exit 1
fi
status=0
wait "$app" || status=$?
app=
[ "$status" = 0 ] || { echo "tessmo-view ended with $status"; cat "$work/view.log"; exit 1; }
echo "the tile came back through the clipboard"
