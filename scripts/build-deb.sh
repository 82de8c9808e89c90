#!/usr/bin/env bash
# Builds the Debian package of the tree, mosaiq_<version>_<architecture>.deb, in the top
# folder: a release build of its own (in build-deb/, prefix /usr) with Debian's hardening
# flags, then CPack's DEB generator. Every file time comes from the package changelog's
# date (SOURCE_DATE_EPOCH), so the same tree gives the same package, byte for byte.
# Prints the package's name last.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh run package
build=build-deb
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l cmake/debian/changelog -STimestamp)
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The programs are stripped before they are packed, so debugging information would only
# cost compile time: none of it would reach the package.
export DEB_CXXFLAGS_MAINT_STRIP=-g
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DMOSAIQ_TESTS=OFF -DMOSAIQ_BENCHMARKS=OFF
# Only what the package holds; the tests are built and run by ./test.sh.
cmake --build "$build"
rm -f "$build"/mosaiq_*.deb
cpack --config "$build/CPackConfig.cmake" -G DEB
debs=("$build"/mosaiq_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f "${debs[0]}" ]]; then
  echo "build-deb: expected one package in $build, found: ${debs[*]}" >&2
  exit 1
fi
rm -f mosaiq_*.deb
mv "${debs[0]}" .
echo "${debs[0]##*/}"
