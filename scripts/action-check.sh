#!/usr/bin/env bash
# The GitHub Action's second step: checks the level files that
# QUORVELLA_FILES names (files or glob patterns, ** included) with
# --format=github, so that each finding is an annotation on its line.
# Fails on an error, and with QUORVELLA_STRICT=true on a warning too.
set -euo pipefail
edit="${RUNNER_TEMP:-/tmp}/quorvella-edit-build/quorvella-edit"
case "${QUORVELLA_STRICT:-false}" in
    true) strict=(--strict) ;;
    false) strict=() ;;
    *) echo "::error::strict is true or false, not ${QUORVELLA_STRICT}"; exit 2 ;;
esac
shopt -s globstar nullglob
set -f
# shellcheck disable=SC2206 # split on blanks and line ends, no globbing yet
patterns=(${QUORVELLA_FILES:-**/*.lvl})
set +f
files=()
for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2206 # globbing wanted here
    matched=($pattern)
    if [ ${#matched[@]} -gt 0 ]; then
        files+=("${matched[@]}")
    elif [[ $pattern != *[*?[]* ]]; then
        # A file named outright that is not there is a finding of its own.
        files+=("$pattern")
    fi
done
if [ ${#files[@]} -eq 0 ]; then
    echo "::notice::no level file matches ${QUORVELLA_FILES:-**/*.lvl}"
    exit 0
fi
exec "$edit" --check --format=github "${strict[@]}" -- "${files[@]}"
