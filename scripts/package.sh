#!/usr/bin/env bash
# Builds a Release tree with Debian's hardening flags in build-release/ and
# makes the Debian package tessmo_VERSION_ARCH.deb there, then asks lintian
# about it (errors fail the script). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build-release

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSMO_TESTS=OFF -DTESSMO_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/tessmo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tessmo_*.deb)
echo "wrote $deb"
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
# Running as root only earns a notice.
grep -v 'running with root privileges' <<<"$report" || true
exit "$status"
