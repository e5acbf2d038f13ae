#!/usr/bin/env bash
# The GitHub Action's first step: builds quorvella-edit from the action's
# own source into the runner's temporary folder, installing the Debian
# packages it needs (with sudo where the runner is not root).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
build_packages
PACKAGES_WITH_SUDO=1 ensure_packages "${BUILD_PACKAGES[@]}"
build="${RUNNER_TEMP:-/tmp}/quorvella-edit-build"
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvella-edit >/dev/null
echo "Built $build/quorvella-edit"
