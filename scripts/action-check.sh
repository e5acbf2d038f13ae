#!/usr/bin/env bash
# The GitHub Action's check: checks the level files that QUORVELLA_FILES
# names (files or glob patterns, ** included) with QUORVELLA_EDIT --check.
# Each finding is a line of the log with its PATH:LINE:COLUMN, which the
# action's problem matcher also makes an annotation on its line, and the
# step's summary lists every file with a finding and its counts. Fails on
# an error, and with QUORVELLA_STRICT=true on a warning too.
set -euo pipefail
edit=${QUORVELLA_EDIT:-${RUNNER_TEMP:-/tmp}/quorvella-edit-build/quorvella-edit}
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
echo "::add-matcher::$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.github/quorvella-edit-matcher.json"
findings=$(mktemp)
status=0
"$edit" --check "${strict[@]}" -- "${files[@]}" | tee "$findings" || status=${PIPESTATUS[0]}
echo "::remove-matcher owner=quorvella-edit::"
if [ -n "${GITHUB_STEP_SUMMARY-}" ]; then
    {
        echo "### Quorvella levels: ${#files[@]} checked"
        if [ -s "$findings" ]; then
            echo
            echo "| Level | Errors | Warnings |"
            echo "|---|---|---|"
            # The name is all before the last LINE:COLUMN: SEVERITY:.
            sed -E 's/^(.*):[0-9]+:[0-9]+: (error|warning): .*$/\2\t\1/' "$findings" |
                awk -F'\t' '{ count[$2 FS $1]++; seen[$2] = 1 }
                    END { for (file in seen) printf "| %s | %d | %d |\n", file, count[file FS "error"], count[file FS "warning"] }' |
                LC_ALL=C sort
        fi
    } >>"$GITHUB_STEP_SUMMARY"
fi
rm -f "$findings"
exit "$status"
