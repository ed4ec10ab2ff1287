#!/usr/bin/env bash
# Makes the Debian package from the already built tree, unpacks it and runs
# the unpacked tessmo-tile: the package must be complete and its programs must
# work from where dpkg puts them.
#   package_test.sh CPACK BUILD_DIR SCRATCH_DIR VERSION PICTURE REFERENCE_TESSMO_TILE
set -euo pipefail
cpack=$1 build=$2 scratch=$3 version=$4 picture=$5 reference=$6
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (dpkg-dev; scripts/deps.sh installs it)"
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/tessmo_${version}_$arch.deb
[ -f "$deb" ] || { ls "$scratch/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tessmo ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), the project's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "architecture $(field Architecture)"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
  libpng16-16 libjpeg62-turbo libgif7 libtiff6 libwebp7 libwebpdemux2 libwebpmux3 libstb0; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
[ -n "$(field Description | sed -n 2p)" ] || fail "the description has no extended part"
if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep -q .; then
  fail "files not owned by root: $(dpkg-deb -c "$deb" | awk '$2 != "root/root"' | head -3)"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$scratch/control"
(cd "$root" && md5sum --quiet -c "$scratch/control/md5sums") || fail "md5sums do not match the files"

programs=()
for program in "$root"/usr/bin/*; do programs+=("$(basename "$program")"); done
[ ${#programs[@]} -ge 2 ] || fail "programs in the package: ${programs[*]}"
for program in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] && gzip -t "$page" || fail "$program has no gzipped manual page"
done
plain=$(find "$root/usr/share/man" -type f ! -name '*.gz')
[ -z "$plain" ] || fail "manual pages not gzipped: $plain"
ls "$root"/usr/share/applications/*.desktop >/dev/null 2>&1 || fail "no desktop entry"
ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no AppStream file"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/tessmo.svg" ] || fail "no scalable icon"

doc=$root/usr/share/doc/tessmo
head -n 1 "$doc/copyright" | grep -q -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
if [ -f "$doc/changelog.gz" ]; then
  zcat "$doc/changelog.gz" >"$scratch/changelog"
  newest=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1) || fail "changelog does not parse: $newest"
  [ "$newest" = "$version" ] || fail "changelog's newest version is $newest, the package's $version"
else
  fail "no changelog.gz"
fi

tile=$root/usr/bin/tessmo-tile
# Each tool names the package's version first, the window's version text after it.
for tool in tessmo-tile tessmo-view; do
  banner=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/$tool" --version) ||
    fail "unpacked $tool --version failed"
  [[ "$banner" == "$tool $version "*"√0.01j"* ]] || fail "unpacked $tool --version says: $banner"
done
"$tile" -k 37 "$picture" "$scratch/packaged.bmp" || fail "unpacked tessmo-tile could not make a tile"
"$reference" -k 37 "$picture" "$scratch/reference.bmp"
cmp "$scratch/packaged.bmp" "$scratch/reference.bmp" || fail "the unpacked tessmo-tile makes another tile than the build tree's"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): ${#programs[@]} programs, tile equal to the build tree's"
