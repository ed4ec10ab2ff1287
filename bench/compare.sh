#!/usr/bin/env bash
# Times tessmo-tile against the tools people use today for the same job, whole
# process, file in and file out, and prints one table of medians, ratios and peak
# memory per picture size. Run by hand; it installs Debian packages it lacks.
#
#   bench/compare.sh [--sizes "512 2048 4096"] [--runs N] [--tessmo PATH]
#                    [--taskset CPULIST]
#
# tessmo-tile's stages (load, sweep, write) are timed by the tool itself with
# TESSMO_STAGE_TIMES set, on all cores and on one thread, and the periodic
# method's (load, periodic, write) on all cores; a 16 x 16 picture's
# one-thread run gives the fixed cost of a process, which the linearity figures
# take out. GEGL and G'MIC are left out above 4096 pixels. Pictures above 4096
# pixels are made from the 4096 plasma (bench/compare/enlarge_bmp.py), since
# ImageMagick's resource policy refuses to make the largest; its own rows there
# say so where it refuses to read them. Every timed run starts after a sync, so
# that none pays for the writeback of the files the run before it wrote.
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
# The largest plasma ImageMagick makes here; larger pictures are made from it.
readonly plasma_limit=4096
readonly fixed_side=16
readonly fixed_runs=20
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
make_plasma() {
  local size=$1 out=$2
  "$convert" -size "${size}x${size}" -seed 1 plasma:fractal -type TrueColor "BMP3:$out" ||
    die "ImageMagick could not make the ${size}x${size} BMP"
}

# in-SIZE.bmp for every size, and in-SIZE.png where ImageMagick makes it.
make_pictures() {
  local size base=$scratch/plasma-$plasma_limit.bmp
  for size in $sizes; do
    note "Making the ${size}x${size} pictures"
    if ((size <= plasma_limit)); then
      make_plasma "$size" "$scratch/in-$size.bmp"
    else
      [[ -e $base ]] || make_plasma "$plasma_limit" "$base"
      python3 "$here/compare/enlarge_bmp.py" "$base" "$size" "$scratch/in-$size.bmp" ||
        die "could not make the ${size}x${size} BMP from the ${plasma_limit}x${plasma_limit} plasma"
    fi
    if ! "$convert" "$scratch/in-$size.bmp" "PNG24:$scratch/in-$size.png" 2>"$scratch/log"; then
      ((size > plasma_limit)) || { cat "$scratch/log" >&2; die "ImageMagick could not make the ${size}x${size} PNG"; }
      note "ImageMagick refuses to make the ${size}x${size} PNG: its rows with a PNG input are left out"
      rm -f "$scratch/in-$size.png"
    fi
  done
  make_plasma "$fixed_side" "$scratch/in-fixed.bmp"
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
# spaces; empty for a row left out), skips (why a row is left out) and outputs
# for one size.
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
    "tessmo-tile --method blend-wrap"
    "tessmo-tile --axis x"
    "tessmo-tile --method periodic"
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
    "$tessmo --method blend-wrap $in.bmp $out-tessmo-wrap.bmp"
    "$tessmo --axis x $in.bmp $out-tessmo-x.bmp"
    "$tessmo --method periodic $in.bmp $out-tessmo-periodic.bmp"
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
    "$out-tessmo-wrap.bmp"
    "$out-tessmo-x.bmp"
    "$out-tessmo-periodic.bmp"
  )
  skips=()
  if [[ $tessmo_help != *--threads* ]]; then
    skip 1 2 3 "skipped, its --help names no --threads option"
  fi
  if [[ $tessmo_help != *--method* ]]; then
    skip 9 10 11 "skipped, its --help names no --method option"
  fi
  # GEGL and G'MIC take minutes on the largest pictures.
  if (($1 > slow_limit)); then
    skip 4 5 6 "skipped above $slow_limit pixels: too slow"
  fi
  add_png_rows "$in" "$out"
}

# skip INDEX... WHY: leaves those rows of list_tools out, saying why.
skip() {
  local why=${*: -1} index
  for index in "${@:1:$#-1}"; do
    commands[index]=""
    skips[index]=$why
  done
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
  local first=$((${#names[@]} - 4))
  [[ -e $in.png ]] || skip "$first" "$((first + 2))" "skipped: ImageMagick refuses to make a PNG this large"
}

# One run of a row before the timing: it must succeed and write its output, and
# GNU time records its peak memory (KiB) meanwhile. Returns 2 for ImageMagick
# refusing the picture by its resource policy, 1 for any other failure.
check_and_measure_memory() {
  local size=$1 name=$2 command=$3 output=$4 memory=$5
  local log=$scratch/log
  local -a words
  read -r -a words <<<"$command"
  rm -f "$output"
  if ! "${pin[@]}" "$gnu_time" -f %M -o "$memory" "${words[@]}" >"$log" 2>&1; then
    if [[ $name == ImageMagick* ]] && grep -q "exceeds limit" "$log"; then
      note "ImageMagick refuses the ${size}x${size} picture by its resource policy"
      return 2
    fi
    note "compare.sh: $name failed on the ${size}x${size} picture. It said:"
    tail -n 5 "$log" >&2
    [[ $name != GEGL* ]] || note "(without a display, GEGL_USE_OPENCL=no in the environment may help)"
    return 1
  fi
  [[ -s $output ]] || { note "compare.sh: $name wrote no $output on the ${size}x${size} picture"; return 1; }
}

# tessmo-tile's own times of its stages (load, sweep, write), one line each per
# run, into stages-SIZE.txt (all cores) and stages-1-SIZE.txt (--threads 1),
# and the periodic method's (load, periodic, write) into
# stages-periodic-SIZE.txt (all cores).
measure_stages() {
  local size=$1 count=$2 run
  local in=$scratch/in-$size out=$scratch/out-$size
  : >"$scratch/stages-$size.txt"
  : >"$scratch/stages-1-$size.txt"
  : >"$scratch/stages-periodic-$size.txt"
  for ((run = 0; run < count; run++)); do
    if [[ $tessmo_help == *--method* ]]; then
      sync
      TESSMO_STAGE_TIMES=1 "${pin[@]}" "$tessmo" --method periodic "$in.bmp" "$out-stages.bmp" \
        2>>"$scratch/stages-periodic-$size.txt" || die "tessmo-tile --method periodic failed on the ${size}x${size} picture"
    fi
    sync
    TESSMO_STAGE_TIMES=1 "${pin[@]}" "$tessmo" "$in.bmp" "$out-stages.bmp" 2>>"$scratch/stages-$size.txt" ||
      die "tessmo-tile failed on the ${size}x${size} picture"
    [[ $tessmo_help == *--threads* ]] || continue
    sync
    TESSMO_STAGE_TIMES=1 "${pin[@]}" "$tessmo" --threads 1 "$in.bmp" "$out-stages.bmp" \
      2>>"$scratch/stages-1-$size.txt" || die "tessmo-tile --threads 1 failed on the ${size}x${size} picture"
  done
}

# What a one-thread process costs whatever its picture: start-up, libraries,
# exit. Timed on a 16 x 16 picture into fixed.json.
measure_fixed_cost() {
  [[ $tessmo_help == *--threads* ]] || return 0
  note "Timing the fixed cost: a ${fixed_side}x${fixed_side} picture, $fixed_runs runs"
  "$hyperfine" --shell=none --prepare sync --warmup 3 --runs "$fixed_runs" --export-json "$scratch/fixed.json" \
    --command-name "tessmo-tile --threads 1, ${fixed_side}x${fixed_side}" \
    "${pin_words}$tessmo --threads 1 $scratch/in-fixed.bmp $scratch/out-fixed.bmp" >&2 ||
    die "hyperfine failed on the ${fixed_side}x${fixed_side} picture"
}

# Appends one line per row to rows.txt, in table order: size|name|peak KiB, or
# size|name||why the row has no figures.
measure_size() {
  local size=$1 count
  count=$(runs_for "$size")
  local -a names=() commands=() skips=() outputs=() timed=()
  list_tools "$size"
  local i memory=$scratch/memory
  for i in "${!names[@]}"; do
    if [[ -z ${commands[i]} ]]; then
      printf '%s|%s||%s\n' "$size" "${names[i]}" "${skips[i]}" >>"$scratch/rows.txt"
      continue
    fi
    local outcome=0
    check_and_measure_memory "$size" "${names[i]}" "${commands[i]}" "${outputs[i]}" "$memory" || outcome=$?
    if ((outcome == 0)); then
      timed+=(--command-name "${names[i]}" "${pin_words}${commands[i]}")
      printf '%s|%s|%s|\n' "$size" "${names[i]}" "$(tail -n 1 "$memory")" >>"$scratch/rows.txt"
    elif ((i == 0)); then
      die "tessmo-tile itself failed; nothing to compare with"
    elif ((outcome == 2)); then
      printf '%s|%s||refused by ImageMagick'"'"'s resource policy at this size\n' "$size" "${names[i]}" >>"$scratch/rows.txt"
    else
      printf '%s|%s||failed, see the messages above\n' "$size" "${names[i]}" >>"$scratch/rows.txt"
      failures=$((failures + 1))
    fi
  done
  measure_stages "$size" "$count"
  note "Timing the ${size}x${size} picture, $count runs each after one warm-up"
  # --shell=none: no shell start-up in the figures, which matters for cp.
  # sync before each run: no run pays for the writeback of the run before.
  "$hyperfine" --shell=none --prepare sync --warmup 1 --runs "$count" --export-json "$scratch/times-$size.json" "${timed[@]}" >&2 ||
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
  measure_fixed_cost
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
