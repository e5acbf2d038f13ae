#!/usr/bin/env bash
# Builds quorvella-edit with its tests and runs every test.
# Usage: scripts/test.sh [--werror] [--sanitize]
#   --werror    treat compiler warnings as errors
#   --sanitize  build and run everything under AddressSanitizer and
#               UndefinedBehaviorSanitizer; any report fails the run
# CXX chooses the compiler (g++ by default); each build has its own folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
build_packages
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev libvterm-dev python3 python3-pil librsvg2-bin strace groff-base

werror=OFF
sanitize=OFF
for option in "$@"; do
    case "$option" in
        --werror) werror=ON ;;
        --sanitize) sanitize=ON ;;
        *) echo "usage: scripts/test.sh [--werror] [--sanitize]" >&2; exit 2 ;;
    esac
done

compiler=${CXX:-g++}
build="$root/build/test-$(basename "$compiler")"
if [ "$sanitize" = ON ]; then
    build+="-sanitize"
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
fi
CXX=$compiler cmake -S "$root" -B "$build" -DQUORVELLA_WERROR="$werror" -DQUORVELLA_SANITIZE="$sanitize"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -LE glue
