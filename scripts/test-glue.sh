#!/usr/bin/env bash
# Tries the glue a level pack uses as its users would (the CTest tests
# labelled glue: the GitHub Action, the release workflow, the pre-commit
# hooks, completion, the static program), in the build scripts/test.sh
# made, after installing what they need.
# Usage: scripts/test-glue.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
build_packages
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev libvterm-dev git python3-yaml pre-commit bash-completion zsh fish cmark-gfm
# npx may come with a Node.js of its own, which Debian's npm would clash with.
command -v npx >/dev/null || ensure_packages npm

build="$root/build/test-$(basename "${CXX:-g++}")"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvella-edit
ctest --test-dir "$build" -L glue --output-on-failure
