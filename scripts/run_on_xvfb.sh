#!/bin/sh
# Runs a command against an X server of its own, on whatever display is free,
# optionally under openbox, and stops both afterwards. Needs no display, no
# terminal and no stdin; several runs at once do not meet.
#   scripts/run_on_xvfb.sh [--wm] [--screen WxHxD] COMMAND [ARG...]
# The command finds DISPLAY and QT_QPA_PLATFORM=xcb set; its status is ours.
set -eu

wm=false
screen=1280x1024x24
while [ $# -gt 0 ]; do
  case $1 in
    --wm) wm=true; shift ;;
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--wm] [--screen WxHxD] COMMAND [ARG...]" >&2; exit 2; }

work=$(mktemp -d)
server=
manager=
cleanup() {
  for pid in $manager $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# Waits up to 30 s (a loaded machine) for `$1` to succeed; `$2` must stay alive.
await() {
  tries=0
  until eval "$1"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$2" 2>/dev/null; then return 1; fi
    sleep 0.1
  done
}

Xvfb -displayfd 3 -nolisten tcp -screen 0 "$screen" 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
server=$!
if ! await '[ -s "$work/display" ]' "$server"; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

if $wm; then
  # A configuration of its own: the user's theme must not change the frame.
  mkdir -p "$work/config" "$work/cache" "$work/data"
  XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
    openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
  manager=$!
  # The manager is up once it names its check window on the root.
  if ! await 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' "$manager"; then
    echo "openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
fi

QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
"$@" </dev/null
