#!/usr/bin/env bash
# Times tessmo-tile against the tools people use today for the same job, whole
# process, file in and file out, and prints one table of medians, ratios and peak
# memory per picture size. Run by hand; it installs Debian packages it lacks.
#
#   bench/compare.sh [--sizes "512 2048 4096"] [--runs N] [--tessmo PATH]
#                    [--taskset CPULIST]
#
# tessmo-tile's stages (load, sweep, write) are timed by the tool itself with
# TESSMO_STAGE_TIMES set; GEGL and G'MIC are left out above 4096 pixels.
set -euo pipefail

readonly usage='Usage: bench/compare.sh [--sizes "512 2048 4096"] [--runs N] [--tessmo PATH] [--taskset CPULIST]

  --sizes LIST      square picture sizes to measure, in pixels (default "512 2048 4096")
  --runs N          timed runs per tool after one warm-up (default 10, 5 at 2048, 3 at 4096)
  --tessmo PATH     the tessmo-tile to measure (default: build it with the cmake preset "default")
  --taskset CPULIST run every tool under taskset -c CPULIST (e.g. 0,1 for two cores)
  -h, --help        show this help and exit

Progress goes to stderr, the table to stdout.'

readonly packages=(gegl gmic imagemagick hyperfine time python3)
# Debian's own binaries, not whatever stands first on PATH.
readonly gegl=/usr/bin/gegl
readonly gmic=/usr/bin/gmic
readonly convert=/usr/bin/convert
readonly hyperfine=/usr/bin/hyperfine
readonly gnu_time=/usr/bin/time

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly here
readonly source_dir=${here%/bench}

die() {
  printf 'compare.sh: %s\n' "$*" >&2
  exit 1
}

note() {
  printf '%s\n' "$*" >&2
}

sizes="512 2048 4096"
slow_limit=4096
runs=""
tessmo=""
cpulist=""

parse_options() {
  while (($# > 0)); do
    case $1 in
      --sizes) (($# > 1)) || die "--sizes needs a value"; sizes=$2; shift 2 ;;
      --runs) (($# > 1)) || die "--runs needs a value"; runs=$2; shift 2 ;;
      --tessmo) (($# > 1)) || die "--tessmo needs a value"; tessmo=$2; shift 2 ;;
      --taskset) (($# > 1)) || die "--taskset needs a value"; cpulist=$2; shift 2 ;;
      -h | --help) printf '%s\n' "$usage"; exit 0 ;;
      *) printf 'compare.sh: unknown argument %s\n%s\n' "$1" "$usage" >&2; exit 2 ;;
    esac
  done
  local size
  for size in $sizes; do
    # tessmo-tile's sides are 16-bit.
    if ! [[ $size =~ ^[1-9][0-9]*$ ]] || ((size > 32767)); then
      die "--sizes: $size is not a size from 1 to 32767"
    fi
  done
  [[ -n ${sizes// /} ]] || die "--sizes: no size given"
  [[ -z $runs || $runs =~ ^[1-9][0-9]*$ ]] || die "--runs: $runs is not a positive count"
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
  local missing=() package
  for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  local apt=(apt-get)
  ((EUID == 0)) || apt=(sudo apt-get)
  note "Installing ${missing[*]}"
  # Stale package lists are the usual reason a plain install fails.
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y "${missing[@]}" >&2 ||
    { "${apt[@]}" update >&2 && DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y "${missing[@]}" >&2; } ||
    die "could not install ${missing[*]}"
  local tool
  for tool in "$gegl" "$gmic" "$convert" "$hyperfine" "$gnu_time"; do
    [[ -x $tool ]] || die "$tool is missing after installing its package"
  done
}

build_tessmo() {
  if [[ -n $tessmo ]]; then
    [[ -x $tessmo ]] || die "--tessmo: $tessmo is not an executable"
    return
  fi
  command -v cmake >/dev/null || die "cmake is missing (scripts/deps.sh installs it), or give --tessmo PATH"
  note "Building tessmo-tile (preset default)"
  (cd "$source_dir" && cmake --preset default >&2 && cmake --build --preset default --target tessmo-tile -j "$(nproc)" >&2) ||
    die "building tessmo-tile failed"
  tessmo=$source_dir/build/tools/tessmo-tile/tessmo-tile
  [[ -x $tessmo ]] || die "the build made no $tessmo"
}

# Plasma with a fixed seed: smooth and varied like a photograph, the same on every run.
make_pictures() {
  local size
  for size in $sizes; do
    note "Making the ${size}x${size} pictures"
    "$convert" -size "${size}x${size}" -seed 1 plasma:fractal -type TrueColor "BMP3:$scratch/in-$size.bmp" ||
      die "ImageMagick could not make the ${size}x${size} BMP"
    "$convert" "$scratch/in-$size.bmp" "PNG24:$scratch/in-$size.png" ||
      die "ImageMagick could not make the ${size}x${size} PNG"
  done
}

runs_for() {
  if [[ -n $runs ]]; then
    printf '%s\n' "$runs"
  elif (($1 > 4096)); then
    printf '1\n'
  elif (($1 >= 4096)); then
    printf '3\n'
  elif (($1 >= 2048)); then
    printf '5\n'
  else
    printf '10\n'
  fi
}

# Fills the parallel arrays names, commands (one command line each, split on
# spaces; empty for a row this tessmo-tile cannot run) and outputs for one size.
list_tools() {
  local in=$scratch/in-$1 out=$scratch/out-$1
  names=(
    "tessmo-tile"
    "tessmo-tile --threads 1"
    "tessmo-tile --threads 2"
    "tessmo-tile --threads 8"
    "GEGL tile-seamless, PNG in, PNG out"
    "GEGL tile-seamless, BMP in, PNG out"
    "G'MIC fx_make_seamless 0"
    "ImageMagick convert, read+write"
    "cp"
  )
  # GEGL has no BMP saver and reads BMP through ImageMagick.
  commands=(
    "$tessmo $in.bmp $out-tessmo.bmp"
    "$tessmo --threads 1 $in.bmp $out-tessmo-1.bmp"
    "$tessmo --threads 2 $in.bmp $out-tessmo-2.bmp"
    "$tessmo --threads 8 $in.bmp $out-tessmo-8.bmp"
    "$gegl $in.png -o $out-gegl-png.png -- gegl:tile-seamless"
    "$gegl $in.bmp -o $out-gegl-bmp.png -- gegl:tile-seamless"
    "$gmic $in.bmp fx_make_seamless 0 -o $out-gmic.bmp"
    "$convert $in.bmp BMP3:$out-magick.bmp"
    "cp $in.bmp $out-cp.bmp"
  )
  outputs=(
    "$out-tessmo.bmp"
    "$out-tessmo-1.bmp"
    "$out-tessmo-2.bmp"
    "$out-tessmo-8.bmp"
    "$out-gegl-png.png"
    "$out-gegl-bmp.png"
    "$out-gmic.bmp"
    "$out-magick.bmp"
    "$out-cp.bmp"
  )
  if [[ $tessmo_help != *--threads* ]]; then
    commands[1]="" commands[2]="" commands[3]=""
  fi
  # GEGL and G'MIC take minutes on the largest pictures.
  if (($1 > slow_limit)); then
    commands[4]="" commands[5]="" commands[6]=""
  fi
  add_png_rows "$in" "$out"
}

# PNG out: tessmo-tile's whole PNG-to-PNG run beside ImageMagick's plain PNG
# read+write of the same picture, and each writing the BMP's pixels as PNG.
# Left out for a tessmo-tile whose --help names no PNG.
add_png_rows() {
  local in=$1 out=$2
  [[ $tessmo_help == *png* ]] || return 0
  names+=(
    "tessmo-tile, PNG in, PNG out"
    "tessmo-tile, BMP in, PNG out"
    "ImageMagick convert, PNG read+write"
    "ImageMagick convert, BMP in, PNG out"
  )
  commands+=(
    "$tessmo $in.png $out-tessmo-png.png"
    "$tessmo $in.bmp $out-tessmo-bmp.png"
    "$convert $in.png PNG24:$out-magick-png.png"
    "$convert $in.bmp PNG24:$out-magick-bmp.png"
  )
  outputs+=(
    "$out-tessmo-png.png"
    "$out-tessmo-bmp.png"
    "$out-magick-png.png"
    "$out-magick-bmp.png"
  )
}

# One run of a row before the timing: it must succeed and write its output, and
# GNU time records its peak memory (KiB) meanwhile.
check_and_measure_memory() {
  local size=$1 name=$2 command=$3 output=$4 memory=$5
  local log=$scratch/log
  local -a words
  read -r -a words <<<"$command"
  rm -f "$output"
  if ! "${pin[@]}" "$gnu_time" -f %M -o "$memory" "${words[@]}" >"$log" 2>&1; then
    note "compare.sh: $name failed on the ${size}x${size} picture. It said:"
    tail -n 5 "$log" >&2
    [[ $name != GEGL* ]] || note "(without a display, GEGL_USE_OPENCL=no in the environment may help)"
    return 1
  fi
  [[ -s $output ]] || { note "compare.sh: $name wrote no $output on the ${size}x${size} picture"; return 1; }
}

# tessmo-tile's own times of its stages (load, sweep, write), one line each per
# run, into stages-SIZE.txt.
measure_stages() {
  local size=$1 count=$2 run
  local in=$scratch/in-$size out=$scratch/out-$size
  : >"$scratch/stages-$size.txt"
  for ((run = 0; run < count; run++)); do
    TESSMO_STAGE_TIMES=1 "${pin[@]}" "$tessmo" "$in.bmp" "$out-stages.bmp" 2>>"$scratch/stages-$size.txt" ||
      die "tessmo-tile failed on the ${size}x${size} picture"
  done
}

# Appends one line per row to rows.txt, in table order: size|name|peak KiB, or
# size|name||why the row has no figures.
measure_size() {
  local size=$1 count
  count=$(runs_for "$size")
  local -a names=() commands=() outputs=() timed=()
  list_tools "$size"
  local i memory=$scratch/memory
  for i in "${!names[@]}"; do
    if [[ -z ${commands[i]} && ${names[i]} == tessmo-tile* ]]; then
      printf '%s|%s||skipped, its --help names no --threads option\n' "$size" "${names[i]}" >>"$scratch/rows.txt"
    elif [[ -z ${commands[i]} ]]; then
      printf '%s|%s||skipped above %s pixels: too slow\n' "$size" "${names[i]}" "$slow_limit" >>"$scratch/rows.txt"
    elif check_and_measure_memory "$size" "${names[i]}" "${commands[i]}" "${outputs[i]}" "$memory"; then
      timed+=(--command-name "${names[i]}" "${pin_words}${commands[i]}")
      printf '%s|%s|%s|\n' "$size" "${names[i]}" "$(tail -n 1 "$memory")" >>"$scratch/rows.txt"
    elif ((i == 0)); then
      die "tessmo-tile itself failed; nothing to compare with"
    else
      printf '%s|%s||failed, see the messages above\n' "$size" "${names[i]}" >>"$scratch/rows.txt"
      failures=$((failures + 1))
    fi
  done
  measure_stages "$size" "$count"
  note "Timing the ${size}x${size} picture, $count runs each after one warm-up"
  # --shell=none: no shell start-up in the figures, which matters for cp.
  "$hyperfine" --shell=none --warmup 1 --runs "$count" --export-json "$scratch/times-$size.json" "${timed[@]}" >&2 ||
    die "hyperfine failed on the ${size}x${size} picture"
}

main() {
  parse_options "$@"
  install_missing
  build_tessmo

  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessmo-compare.XXXXXX")
  readonly scratch
  trap 'rm -rf "$scratch"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # Every command line is split on spaces.
  [[ $scratch != *" "* && $tessmo != *" "* ]] || die "paths with spaces are not supported: $scratch $tessmo"

  pin=()
  pin_words=""
  if [[ -n $cpulist ]]; then
    [[ $cpulist =~ ^[0-9,-]+$ ]] || die "--taskset: $cpulist is not a CPU list such as 0,1 or 0-3"
    taskset -c "$cpulist" true 2>/dev/null || die "--taskset: taskset -c $cpulist does not run here"
    pin=(taskset -c "$cpulist")
    pin_words="taskset -c $cpulist "
  fi

  # Read once: grep -q in a pipeline under pipefail can fail by SIGPIPE.
  tessmo_help=$("$tessmo" --help 2>&1 || true)
  local load
  load=$(cut -d ' ' -f 1-3 /proc/loadavg)
  make_pictures
  failures=0
  : >"$scratch/rows.txt"
  local size
  for size in $sizes; do
    measure_size "$size"
  done

  local model pinned=""
  model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
  [[ -z $cpulist ]] || pinned=$("${pin[@]}" nproc)
  python3 "$here/compare/summarize.py" --scratch "$scratch" --cores "$(nproc)" --model "${model:-unknown}" \
    --load "$load" --taskset "$cpulist" --pinned "$pinned" --tessmo "$tessmo"
  ((failures == 0)) || die "$failures row(s) failed; see the messages above"
}

main "$@"
