#!/usr/bin/env bash
# Times the picture readers at 4096 x 4096 against ImageMagick reading the same
# files, side by side: for each file, whole processes of
# "bench_read_picture FILE" (DecodePicture, as tessmo-tile and tessmo-view
# read) and of "convert FILE null:" (ImageMagick's read, nothing written),
# interleaved run by run, and the median of each. The in-process read time of
# DecodePicture alone (no process start, no libraries to load) is given beside.
# Run by hand; it needs ImageMagick and python3 with PIL (scripts/deps.sh).
#
#   bench/read_formats.sh [--side N] [--runs N] [--bench PATH] [--folder DIR]
set -euo pipefail

readonly usage='Usage: bench/read_formats.sh [--side N] [--runs N] [--bench PATH] [--folder DIR]

  --side N       the pictures'"'"' side in pixels (default 4096)
  --runs N       timed runs of each reader per file, after one warm-up (default 7)
  --bench PATH   the bench_read_picture to time (default: build it with the preset "default")
  --folder DIR   where the pictures are made and kept (default: a fresh folder under /tmp)
  -h, --help     show this help and exit

Progress goes to stderr, the table to stdout.'

readonly convert=/usr/bin/convert
readonly python=/usr/bin/python3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly source_dir=${here%/bench}

side=4096
runs=7
bench=""
folder=""
while [ $# -gt 0 ]; do
  case $1 in
    --side) side=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --bench) bench=$2; shift 2 ;;
    --folder) folder=$2; shift 2 ;;
    -h|--help) printf '%s\n' "$usage"; exit 0 ;;
    *) printf 'read_formats.sh: unknown option %s\n%s\n' "$1" "$usage" >&2; exit 2 ;;
  esac
done
if [ -z "$bench" ]; then
  (cd "$source_dir" && cmake --preset default >/dev/null && cmake --build --preset default --target bench_read_picture -j 8 >&2)
  bench=$source_dir/build/bench/formats/bench_read_picture
fi
bench=$(realpath "$bench")
[ -n "$folder" ] || folder=$(mktemp -d /tmp/tessmo-read-formats-XXXXXX)
mkdir -p "$folder"
cd "$folder"

note() { printf '%s\n' "$*" >&2; }

# The pictures: a plasma (no two neighbours alike) and one with an alpha
# channel from its own grey, in each form whose reader is this project's own.
if [ ! -f plasma.png ]; then
  note "making the ${side} x ${side} plasma"
  "$convert" -size "${side}x${side}" -seed 7 plasma:fractal plasma.png
fi
picture() {  # NAME FROM CONVERT-ARGUMENTS...
  local name=$1 from=$2
  shift 2
  [ -f "$name" ] || { note "making $name"; "$convert" "$from" "$@" "$name"; }
}
picture rgba.png plasma.png \( plasma.png -colorspace gray \) -alpha off -compose CopyOpacity -composite -depth 8
picture png-rgb.png plasma.png -depth 8
picture png-rgb16.png plasma.png -depth 16 -define png:bit-depth=16
picture jpeg.jpg plasma.png -quality 95
picture gif.gif plasma.png -colors 256
picture webp.webp rgba.png -define webp:lossless=true -define webp:method=1
picture tiff-rgba.tif rgba.png -depth 8 -compress LZW
picture tiff-rgba-associated.tif rgba.png -depth 8 -compress LZW -define tiff:alpha=associated
picture tiff-rgb16.tif plasma.png -depth 16 -compress LZW
picture tga-rgba.tga rgba.png
picture tga-rgba-rle.tga rgba.png -compress RLE
picture tga-mapped.tga plasma.png -colors 256 -type Palette
picture psd-rgba.psd rgba.png -depth 8 -compress RLE
picture psd-rgb16.psd plasma.png -depth 16 -compress None
if [ ! -f jpeg-turned.jpg ]; then
  note "making jpeg-turned.jpg"
  "$python" -c '
import sys
from PIL import Image
exif = Image.Exif()
exif[0x0112] = 6
Image.open(sys.argv[1]).save(sys.argv[2], "JPEG", quality=95, exif=exif.tobytes())' plasma.png jpeg-turned.jpg
fi
readonly files=(png-rgb.png rgba.png png-rgb16.png jpeg.jpg jpeg-turned.jpg gif.gif webp.webp tiff-rgba.tif
                tiff-rgba-associated.tif tiff-rgb16.tif tga-rgba.tga tga-rgba-rle.tga tga-mapped.tga psd-rgba.psd
                psd-rgb16.psd)

note "timing ${runs} runs of each reader per file, interleaved"
printf 'Reading %s x %s pictures: median wall-clock ms of a whole process over %s runs, interleaved\n' "$side" "$side" "$runs"
printf '%s on %s cores, load average %s\n\n' "$(date -u '+%Y-%m-%d %H:%M UTC')" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
"$python" - "$bench" "$convert" "$runs" "${files[@]}" <<'EOF'
import statistics
import subprocess
import sys
import time

bench, convert, runs, files = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


print("| file | bytes | tessmo (process) | ImageMagick convert FILE null: | ratio | DecodePicture in process |")
print("|---|---:|---:|---:|---:|---:|")
for name in files:
    ours, theirs = [], []
    timed([bench, name])
    timed([convert, name, "null:"])
    for _ in range(runs):
        ours.append(timed([bench, name]))
        theirs.append(timed([convert, name, "null:"]))
    inside = subprocess.run([bench, "--repeat", str(runs), name], check=True, capture_output=True, text=True).stdout.split()[1]
    a, b = statistics.median(ours), statistics.median(theirs)
    size = subprocess.run(["stat", "-c", "%s", name], check=True, capture_output=True, text=True).stdout.strip()
    print(f"| {name} | {size} | {a:.0f} | {b:.0f} | {a / b:.2f} | {float(inside):.0f} |")
    sys.stdout.flush()
EOF
