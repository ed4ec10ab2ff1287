#!/usr/bin/env bash
# A target's own headers stay its own: for every folder FOLDER with a detail/,
# nothing outside FOLDER and tests/FOLDER includes FOLDER/detail/, and no
# public header of FOLDER hands one of them on.
#   public_headers_test.sh SOURCE_DIR
set -uo pipefail
shopt -s nullglob
cd "$1" || exit 1
status=0
details=(*/detail)
if [[ ${#details[@]} -eq 0 ]]; then
  echo 'FAIL: no folder has a detail/ to check'
  exit 1
fi
for detail in "${details[@]}"; do
  target=${detail%/detail}
  outside=$(grep -rl --include='*.h' --include='*.cpp' --include='*.h.in' --exclude-dir='build*' --exclude-dir=.git \
    "#include \"$target/detail/" . | grep -v -e "^\./$target/" -e "^\./tests/$target/")
  if [[ -n $outside ]]; then
    printf 'FAIL: includes the own headers of %s/:\n%s\n' "$target" "$outside"
    status=1
  fi
  public=$(grep -l "#include \"$target/detail/" "$target"/*.h)
  if [[ -n $public ]]; then
    printf 'FAIL: a public header of %s/ includes %s/detail/:\n%s\n' "$target" "$target" "$public"
    status=1
  fi
done
exit "$status"
