#!/usr/bin/env bash
# Checks that the places that name the version agree, builds the release,
# installs it into a staging folder, checks the manual page, builds the
# Debian package, checks what it holds, and has lintian judge it: any
# error or warning fails.
# Usage: scripts/package.sh   (the .deb lands in build/package/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# One version in the program, its manual and its changelog, or no package.
bash "$root/scripts/version.sh" >/dev/null
. "$root/scripts/packages.sh"
build_packages
ensure_packages "${BUILD_PACKAGES[@]}" dpkg-dev file binutils groff-base man-db lintian

build="$root/build/package"
# Every time stamp in the package is the changelog's date, so that two
# builds of the same source give the same bytes.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/doc/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
stage="$build/stage"
# Debian's own compiler and linker flags, every hardening feature included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# libstdc++ and libgcc as Debian's own shared libraries, so that their
# fixes reach the editor through their packages.
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DQUORVELLA_SHARED_LIBSTDCXX=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)"

fail() {
    echo "package check: $*" >&2
    exit 1
}

rm -rf "$stage"
# Under /usr, as the package installs it.
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
# What CMake's install rules put in the stage, the package must hold.
mapfile -t installed < <(sed "s|^/usr/||" "$build/install_manifest.txt")
[ ${#installed[@]} -ge 5 ] || fail "too little installed: ${installed[*]}"
[ -x "$stage/usr/games/quorvella-edit" ] || fail "games/quorvella-edit is not executable"
page="$stage/usr/share/man/man6/quorvella-edit.6.gz"
warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man reports: $warnings"
echo "install: ${installed[*]}; manual page clean"

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvella-edit_*.deb)
mv "$deb" "$deb.first"
(cd "$build" && cpack -G DEB >/dev/null)
cmp -s "$deb" "$deb.first" || fail "two builds of the package differ"
rm "$deb.first"
echo "package: two builds, the same bytes"
contents=$(dpkg-deb -c "$deb")
for file in "${installed[@]}"; do
    grep -q " ./usr/$file\$" <<<"$contents" || fail "/usr/$file missing from $deb"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libncursesw6 <<<"$depends" || fail "no dependency on the ncurses runtime: $depends"
echo "package: $deb"
echo "  Depends: $depends"

# lintian refuses to run as root unless told that this is meant.
verdict=$(lintian --allow-root --tag-display-limit 0 --display-info --pedantic "$deb" 2>&1) ||
    fail "lintian failed: $verdict"
[ -z "$verdict" ] || fail "lintian: $verdict"
echo "lintian: no tag at all, info and pedantic ones included"
