#!/usr/bin/env bash
# Tiles the three sample pictures by each method the README compares (blend
# at 20 and 99, blend-wrap at 1 and 20, periodic), saves a 2 x 2 picture of
# every result (and of the source) as docs/methods/NAME-METHOD.png, and prints
# the README's table of their seam, detail and edges figures. Needs
# ImageMagick's convert.
#   scripts/method-figures.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/tools/tessmo-tile/tessmo-tile"
[ -x "$tool" ] || scripts/build.sh default >&2
out=docs/methods
# A 2 x 2 picture of a photograph is shown at this width at most, so the
# README stays light; the sample is small enough to show at its own size.
readonly width_shown=320

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# name|file
pictures=(
  "pebbles|samples/pebbles-96x72.bmp"
  "coffee|samples/coffee-600x400.png"
  "gravel|samples/gravel-512x512.png"
)
# label|file part|options
methods=(
  "blend, 20|blend-20|-k 20"
  "blend, 99|blend-99|-k 99"
  "blend-wrap, 1|blend-wrap-1|--method blend-wrap -k 1"
  "blend-wrap, 20|blend-wrap-20|--method blend-wrap -k 20"
  "periodic|periodic|--method periodic"
)

# The picture `in` laid out 2 x 2, at most `width_shown` wide, as `png`.
two_by_two() {
  local in=$1 png=$2
  convert "$in" \( +clone \) +append \( +clone \) -append -resize "${width_shown}x>" -strip "PNG:$png"
}

# One table row: the picture, what was made, the figures, the 2 x 2 picture.
row() {
  printf '| %s | %s | %s | ![%s](%s) |\n' "$1" "$2" "$3" "$1, $2, 2 x 2" "$4"
}

printf '| picture | method, coefficient | figures (`--report`) | 2 x 2 |\n'
printf '|---|---|---|---|\n'
for entry in "${pictures[@]}"; do
  name=${entry%%|*}
  file=${entry#*|}
  measured=$("$tool" --measure "$file")
  two_by_two "$file" "$out/$name-source.png"
  row "$name" "the picture itself" "${measured#*: }" "$out/$name-source.png"
  for method in "${methods[@]}"; do
    IFS='|' read -r label part options <<<"$method"
    # shellcheck disable=SC2086 # the options are words
    report=$("$tool" --report $options "$file" "$work/$name-$part.png")
    two_by_two "$work/$name-$part.png" "$out/$name-$part.png"
    row "$name" "$label" "${report#*: }" "$out/$name-$part.png"
  done
done
