#!/usr/bin/env bash
# Redraws the README's pictures of the editor (doc/screen-*.svg) from a
# real run of the editor as it is built now, and the example levels'
# pictures (examples/*.svg).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
build_packages
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev libvterm-dev

build="$root/build/test-$(basename "${CXX:-g++}")"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target readme_pictures quorvella-edit
"$build/tests/readme_pictures" "$root/doc"
bash "$root/scripts/example-pictures.sh" "$build/quorvella-edit"
echo "Redrawn: doc/screen-colour.svg doc/screen-plain.svg examples/*.svg"
