#!/usr/bin/env bash
# The periodic core beside its peer: G'MIC's fx_make_seamless 0, whole
# process BMP to BMP, on the 4096 plasma bench/compare.sh uses, on all cores
# and on two; the core's own times from bench_periodic on the same cores, and
# tessmo-tile's load and write of the same file (TESSMO_STAGE_TIMES), which
# the periodic method will add to its core. Run by hand; it installs the
# Debian packages it lacks. G'MIC is only run, never linked.
#
#   bench/periodic/compare_gmic.sh [--runs N] [--build DIR]
set -euo pipefail

runs=3
build=""
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) printf 'Usage: bench/periodic/compare_gmic.sh [--runs N] [--build DIR]\n' >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=${here%/bench/periodic}
build=${build:-$source_dir/build}
readonly gmic=/usr/bin/gmic convert=/usr/bin/convert hyperfine=/usr/bin/hyperfine

missing=()
for p in gmic imagemagick hyperfine; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  (($(id -u) == 0)) || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
[[ -x $build/bench/periodic/bench_periodic && -x $build/tools/tessmo-tile/tessmo-tile ]] ||
  { printf 'compare_gmic.sh: build first (cmake --build --preset default)\n' >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$convert" -size 4096x4096 -seed 1 plasma:fractal -type TrueColor "BMP3:$scratch/in.bmp"

for cpus in all 0,1; do
  pin=()
  [[ $cpus == all ]] || pin=(taskset -c "$cpus")
  printf '== %s cores ==\n' "$cpus"
  sync
  "$hyperfine" --style basic --runs "$runs" --warmup 1 --prepare sync \
    "${pin[*]} $gmic $scratch/in.bmp fx_make_seamless 0 -o $scratch/gmic.bmp" 2>&1 | grep -E 'Time|Range'
  for run in $(seq "$runs"); do
    TESSMO_STAGE_TIMES=1 "${pin[@]}" "$build/tools/tessmo-tile/tessmo-tile" "$scratch/in.bmp" "$scratch/blend.bmp" 2>&1 |
      tr '\n' ' '
    echo
  done
  threads=0
  [[ $cpus == all ]] || threads=2
  "${pin[@]}" "$build/bench/periodic/bench_periodic" --benchmark_filter="FourK/4096/4096/$threads/0/" \
    --benchmark_repetitions="$runs" 2>/dev/null | grep -E 'FourK'
done
