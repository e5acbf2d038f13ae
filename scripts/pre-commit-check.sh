#!/usr/bin/env bash
# The pre-commit hook: quorvella-edit --check on the staged level files that
# pre-commit names. Options given in the hook's args (--strict, --format)
# come first; every name after them is a file, whatever it begins with.
set -euo pipefail
if ! command -v quorvella-edit >/dev/null; then
    echo "quorvella-check: quorvella-edit is not on the PATH. Install it (a release's" \
        ".deb puts it in /usr/games; or build it with cmake) and commit again." >&2
    exit 1
fi
options=()
while [ $# -gt 0 ]; do
    case $1 in
        --strict | --format=*) options+=("$1") ;;
        --format) options+=("$1" "${2-}") && shift ;;
        *) break ;;
    esac
    shift
done
exec quorvella-edit --check "${options[@]}" -- "$@"
