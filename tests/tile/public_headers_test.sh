#!/usr/bin/env bash
# The engine's own headers stay its own: outside tile/ and its tests nothing
# includes tile/detail/, and no public header of tile/ hands one on.
#   public_headers_test.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
status=0
outside=$(grep -rl --include='*.h' --include='*.cpp' --exclude-dir='build*' --exclude-dir=.git \
  '#include "tile/detail/' . | grep -v -e '^\./tile/' -e '^\./tests/tile/')
if [[ -n $outside ]]; then
  printf 'FAIL: includes the engine'"'"'s own headers:\n%s\n' "$outside"
  status=1
fi
public=$(grep -l '#include "tile/detail/' tile/*.h)
if [[ -n $public ]]; then
  printf 'FAIL: a public header includes tile/detail/:\n%s\n' "$public"
  status=1
fi
exit "$status"
