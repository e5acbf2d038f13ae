#!/usr/bin/env bash
# Static checks: clang-tidy with the project's .clang-tidy, and clang-format
# with its .clang-format. Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
CXX=clang++ build_packages
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev libvterm-dev clang-tidy clang-format shellcheck

cd "$root"
sources=(src/*/*.cpp src/*/*.hpp tests/*.cpp tests/*.hpp)
clang-format --dry-run --Werror "${sources[@]}"
echo "clang-format: clean"

build="$root/build/lint"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
run-clang-tidy -p "$build" -quiet "$root/(src|tests)/"
echo "clang-tidy: clean"

shellcheck -x scripts/*.sh .ci/run tests/glue.sh
shellcheck -s bash completions/quorvella-edit
echo "shellcheck: clean"
