#!/usr/bin/env bash
# tessmo-view's command line: help and version without a display (exit 1 when
# they cannot be written), exit 2 with a message for what it does not take.
#   command_line_test.sh TESSMO_VIEW VERSION
set -uo pipefail
view=$1 version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect() {  # STATUS PATTERN-ON-STDOUT PATTERN-ON-STDERR ARGS...
  local want=$1 out_pattern=$2 err_pattern=$3
  shift 3
  local out err status
  out=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen timeout 20 "$view" "$@" 2>"$tmp")
  status=$?
  err=$(cat "$tmp")
  [ "$status" = "$want" ] || fail "tessmo-view $*: status $status, expected $want"
  grep -q -e "$out_pattern" <<<"$out" || fail "tessmo-view $*: stdout '$out' lacks '$out_pattern'"
  grep -q -e "$err_pattern" <<<"$err" || fail "tessmo-view $*: stderr '$err' lacks '$err_pattern'"
}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

expect 0 '^Usage: tessmo-view \[FILE\]' '' --help
# The release first, as scripts read it.
expect 0 "^tessmo-view ${version//./\\.} (Tessmo ver " '' --version
# Help is answered even with no display at all.
out=$(env -u DISPLAY -u QT_QPA_PLATFORM timeout 20 "$view" --help) || fail "--help needs a display"
# Text that cannot be written is a failure: a full disk, a closed descriptor.
unwritable() {  # HOW OPTION REASON
  local how=$1 option=$2 reason=$3 err status
  if [ "$how" = full ]; then
    err=$(env -u DISPLAY timeout 20 "$view" "$option" 2>&1 >/dev/full)
  else
    err=$(env -u DISPLAY timeout 20 "$view" "$option" 2>&1 >&-)
  fi
  status=$?
  [ "$status" = 1 ] || fail "tessmo-view $option to a $how output: status $status, expected 1"
  [ "$err" = "tessmo-view: cannot write to standard output: $reason" ] ||
    fail "tessmo-view $option to a $how output: stderr '$err'"
}
unwritable full --version 'No space left on device'
unwritable full --help 'No space left on device'
unwritable closed --version 'Bad file descriptor'
expect 2 '^$' "^tessmo-view: unknown option '--bogus'" --bogus
expect 2 '^$' '^tessmo-view: only one FILE may be given' a.png b.png
expect 2 '^$' "Try 'tessmo-view --help'" -x
[ "$failures" = 0 ] && echo "all command lines answered as documented"
exit $((failures > 0))
