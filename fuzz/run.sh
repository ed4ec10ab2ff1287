#!/bin/sh
# usage: fuzz/run.sh BUILD_DIR WORK_DIR SECONDS [TARGET...]
# Runs each target (all six by default) as one process for SECONDS, in
# parallel, its corpus in WORK_DIR/corpus/TARGET, findings in WORK_DIR/findings,
# its log in WORK_DIR/TARGET.log. Seeds come from tests/data, make_seeds.py
# and fuzz/seeds (inputs that once found a fault).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1 work=$2 seconds=$3
shift 3
[ $# -gt 0 ] || set -- fuzz_load_bmp fuzz_load_ico fuzz_load_wmf fuzz_decode_picture fuzz_write_bmp fuzz_store_rule
corpus=$here/../tests/data
python3 "$here/make_seeds.py" "$work/seeds"
# One small file of every kind the format tests make (PIL's and raw ones).
mkdir -p "$work/seeds/decode"
for kind in png png-rgba png-grey png-palette png-48 png-grey16 png-rgba64 png-icc jpeg jpeg-orientation-6 jpeg-icc \
            gif gif-animated webp webp-rgba webp-lossy tiff tiff-rgba tiff-grey16 tiff-cmyk tiff-orientation-6 \
            tga tga-rgb-rle tga-la tga-palette-rle-top ppm pgm; do
  /usr/bin/python3 "$here/../tests/formats/picture_files.py" make "$kind" "$work/seeds/decode/$kind"
done
mkdir -p "$work/findings"
for target in "$@"; do
  case $target in
    fuzz_load_bmp) seeds="$corpus/bmpsuite/g $corpus/bmpsuite/q $corpus/bmpsuite/b $corpus/pictures" ;;
    fuzz_load_ico) seeds="$work/seeds/ico $here/seeds/ico" ;;
    fuzz_load_wmf) seeds="$work/seeds/wmf" ;;
    # A header of a hundred bytes may claim 16384 x 16384 pixels of 16-bit
    # RGBA, two gigabytes asked for (and refused when the data ends), so
    # its allocations may reach further; what it touches is still held to 2 GB.
    fuzz_decode_picture) seeds="$work/seeds/decode $here/seeds/decode -malloc_limit_mb=4096" ;;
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
