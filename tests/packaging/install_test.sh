#!/usr/bin/env bash
# Installs the build tree into a scratch folder and checks what a desktop and
# `man` see there: every program has a manual page that renders cleanly and
# names every option its --help shows, every desktop entry and AppStream file
# validates and points at an installed program, icon and each other.
#   install_test.sh CMAKE SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -euo pipefail
cmake=$1 source=$2 build=$3 scratch=$4
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in man desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs it)"
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$scratch"
DESTDIR="$scratch" "$cmake" --install "$build" --prefix /usr >"$scratch.log" 2>&1 || { cat "$scratch.log"; exit 1; }
root=$scratch/usr

programs=()
for program in "$root"/bin/*; do programs+=("$(basename "$program")"); done
for expected in tessmo tessmo-tile; do
  [[ " ${programs[*]} " == *" $expected "* ]] || fail "$expected is not installed"
done

for program in "${programs[@]}"; do
  page=$root/share/man/man1/$program.1
  if [ ! -f "$page" ]; then
    fail "$program has no manual page"
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot render $page"
  [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  # A program whose page offers --help must list there every option its --help shows.
  text=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null)
  grep -q -F -- --help <<<"$text" || continue
  help=$(QT_QPA_PLATFORM=offscreen timeout 20 "$root/bin/$program" --help) || { fail "$program --help failed"; continue; }
  for option in $(grep -o -E -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u); do
    grep -q -F -- "$option" <<<"$text" || fail "$program's manual page does not name $option"
  done
done

png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

entries=("$root"/share/applications/*.desktop)
[ -e "${entries[0]}" ] || fail "no desktop entry is installed"
for entry in "${entries[@]}"; do
  [ -e "$entry" ] || continue
  name=$(basename "$entry")
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $name: $out"
  [ -z "$out" ] || fail "desktop-file-validate $name: $out"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  program=${exec_line%% *}
  [ -x "$root/bin/$program" ] || fail "$name starts $program, which is not installed"
  if grep -q '^MimeType=' "$entry"; then
    [[ "$exec_line" == *%[fFuU]* ]] || fail "$name offers to open files but its Exec takes none (%f)"
  fi
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$name: no scalable icon $icon"
  for size in 16 22 24 32 48 64 128 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then
      fail "$name: no ${size}x${size} icon"
    elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
      fail "$name: the ${size}x${size} icon measures $(png_size "$png")"
    fi
  done
  grep -l -F "<launchable type=\"desktop-id\">$name</launchable>" "$root"/share/metainfo/*.metainfo.xml >/dev/null 2>&1 ||
    fail "no AppStream file launches $name"
done

for metainfo in "$root"/share/metainfo/*.metainfo.xml; do
  [ -e "$metainfo" ] || { fail "no AppStream file is installed"; continue; }
  out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli validate $(basename "$metainfo"): $out"
  for id in $(grep -o -E '<launchable type="desktop-id">[^<]*' "$metainfo" | sed 's/.*>//'); do
    [ -f "$root/share/applications/$id" ] || fail "$(basename "$metainfo") launches $id, which is not installed"
  done
  for shot in $(grep -o -E '<image>[^<]*</image>' "$metainfo" | sed -E 's/<\/?image>//g'); do
    # The addresses mirror the repository's folders.
    [[ "$shot" == https://* ]] || fail "$(basename "$metainfo"): screenshot $shot is not an https address"
    file=${shot#https://*/}
    [ -f "$source/$file" ] || fail "$(basename "$metainfo"): screenshot $shot has no $file in the project"
  done
done

[ "$failures" -eq 0 ] || exit 1
echo "checked ${#programs[@]} programs, ${#entries[@]} desktop entries"
