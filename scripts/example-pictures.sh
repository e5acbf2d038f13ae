#!/usr/bin/env bash
# Draws each example level as the SVG picture examples/README.md shows,
# with the editor's own --print --format=svg.
# Usage: scripts/example-pictures.sh QUORVELLA_EDIT           redraws them
#        scripts/example-pictures.sh --check QUORVELLA_EDIT   fails if one is stale
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check=false
if [ "${1-}" = --check ]; then
    check=true
    shift
fi
[ $# -eq 1 ] || { echo "usage: scripts/example-pictures.sh [--check] QUORVELLA_EDIT" >&2; exit 2; }
edit=$1
status=0
for level in "$root"/examples/*.lvl; do
    picture=${level%.lvl}.svg
    if ! $check; then
        "$edit" --print --format=svg "$level" >"$picture"
    elif ! "$edit" --print --format=svg "$level" | cmp -s - "$picture"; then
        echo "examples/${picture##*/} is not what the editor draws now: run scripts/pictures.sh" >&2
        status=1
    fi
done
exit $status
