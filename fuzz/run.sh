#!/bin/sh
# usage: fuzz/run.sh BUILD_DIR WORK_DIR SECONDS [TARGET...]
# Runs each target (all five by default) as one process for SECONDS, in
# parallel, its corpus in WORK_DIR/corpus/TARGET, findings in WORK_DIR/findings,
# its log in WORK_DIR/TARGET.log. Seeds come from tests/data, make_seeds.py
# and fuzz/seeds (inputs that once found a fault).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1 work=$2 seconds=$3
shift 3
[ $# -gt 0 ] || set -- fuzz_load_bmp fuzz_load_ico fuzz_load_wmf fuzz_write_bmp fuzz_store_rule
corpus=$here/../tests/data
python3 "$here/make_seeds.py" "$work/seeds"
mkdir -p "$work/findings"
for target in "$@"; do
  case $target in
    fuzz_load_bmp) seeds="$corpus/bmpsuite/g $corpus/bmpsuite/q $corpus/bmpsuite/b $corpus/pictures" ;;
    fuzz_load_ico) seeds="$work/seeds/ico $here/seeds/ico" ;;
    fuzz_load_wmf) seeds="$work/seeds/wmf" ;;
    fuzz_write_bmp) seeds="$work/seeds/write" ;;
    fuzz_store_rule) seeds="$work/seeds/store -max_len=10" ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
  esac
  mkdir -p "$work/corpus/$target"
  # shellcheck disable=SC2086
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
    "$work/corpus/$target" $seeds >"$work/$target.log" 2>&1 &
done
wait
