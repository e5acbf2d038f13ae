#!/usr/bin/env bash
# Fuzzes the level file reader and writer with libFuzzer for a while.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60)
# Starts from tests/fuzz-corpus; new inputs go to build/fuzz/corpus. Any
# finding fails the run and is saved as build/fuzz/crash-* (or leak-*,
# timeout-*): add it to tests/fuzz-corpus to keep it as a regular test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
CXX=clang++ build_packages
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev libvterm-dev
# libFuzzer comes with clang's runtime, packaged per clang version.
clang_major=$(clang++ -dumpversion | cut -d. -f1)
ensure_packages "libclang-rt-$clang_major-dev"

seconds=${1:-60}
build="$root/build/fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DQUORVELLA_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_level_file -j "$(nproc)"
mkdir -p "$build/corpus"
cd "$build"
# Every save is synced to disk: a RAM-backed folder keeps that quick.
if [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
# Each input must load and round-trip within 5 seconds.
./tests/fuzz_level_file -max_total_time="$seconds" -timeout=5 -max_len=8192 -print_final_stats=1 \
    corpus "$root/tests/fuzz-corpus"
