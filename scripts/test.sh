#!/usr/bin/env bash
# Builds quorvella-edit with its tests and runs every test.
# Usage: scripts/test.sh [--werror]
# CXX chooses the compiler (g++ by default); each compiler builds apart.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
ensure_packages $(build_packages) libgtest-dev libvterm-dev

werror=OFF
case "${1:-}" in
    --werror) werror=ON ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--werror]" >&2; exit 2 ;;
esac

compiler=${CXX:-g++}
build="$root/build/test-$(basename "$compiler")"
CXX=$compiler cmake -S "$root" -B "$build" -DQUORVELLA_WERROR="$werror"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure
