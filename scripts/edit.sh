#!/usr/bin/env bash
# Builds quorvella-edit and starts it on the level file given.
# Usage: scripts/edit.sh LEVEL_FILE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
build_packages
ensure_packages "${BUILD_PACKAGES[@]}"

build="$root/build/editor"
log="$build.log"
mkdir -p "$root/build"
if ! { cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF && cmake --build "$build" -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "The build failed; see above." >&2
    exit 1
fi
exec "$build/quorvella-edit" "$@"
