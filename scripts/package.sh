#!/usr/bin/env bash
# Builds the release, installs it into a staging folder, checks the manual
# page, and builds the Debian package and checks what it holds.
# Usage: scripts/package.sh   (the .deb lands in build/package/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
ensure_packages $(build_packages) dpkg-dev file binutils groff-base man-db

build="$root/build/package"
stage="$build/stage"
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

fail() {
    echo "package check: $*" >&2
    exit 1
}

rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
[ -x "$stage/bin/quorvella-edit" ] || fail "bin/quorvella-edit not installed"
page="$stage/share/man/man6/quorvella-edit.6"
[ -f "$page" ] || fail "share/man/man6/quorvella-edit.6 not installed"
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man reports: $warnings"
echo "install: bin/quorvella-edit and share/man/man6/quorvella-edit.6; manual page clean"

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvella-edit_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/quorvella-edit ./usr/share/man/man6/quorvella-edit.6; do
    grep -q " $file\$" <<<"$contents" || fail "$file missing from $deb"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libncurses6 <<<"$depends" || fail "no dependency on the ncurses runtime: $depends"
echo "package: $deb"
echo "  Depends: $depends"
