#!/usr/bin/env bash
# The GitHub Action's first step: builds quorvella-edit from the action's
# own source, once for each version of it: the build lives in a folder
# named for a hash of that source (which the action caches), and a second
# run of the same version builds nothing. Installs only the tools and the
# library that are missing (with sudo where the runner is not root), and
# refuses a runner that is not Linux at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "$(uname -s)" != Linux ]; then
    echo "::error::quorvella-edit runs on Linux runners only (it uses Linux system calls), not on $(uname -s)"
    exit 1
fi
build=${QUORVELLA_BUILD:-${RUNNER_TEMP:-/tmp}/quorvella-edit-build}
# A build from the cache is used where it runs here.
if [ -x "$build/quorvella-edit" ] && "$build/quorvella-edit" --version >/dev/null 2>&1; then
    echo "Using the build of this version: $build/quorvella-edit"
else
    . "$root/scripts/packages.sh"
    missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v make >/dev/null || missing+=(make)
    command -v g++ >/dev/null || missing+=(g++)
    [ -e /usr/include/ncursesw/curses.h ] || missing+=(libncurses-dev)
    [ ${#missing[@]} -eq 0 ] || PACKAGES_WITH_SUDO=1 ensure_packages "${missing[@]}"
    cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target quorvella-edit >/dev/null
    echo "Built $build/quorvella-edit"
fi
