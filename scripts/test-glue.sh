#!/usr/bin/env bash
# Tries the glue a level pack uses as its users would: the GitHub Action
# (validated, and its steps run on a scratch pack), the pre-commit hook
# under pre-commit itself, and bash completion from an installed tree.
# Usage: scripts/test-glue.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/packages.sh"
build_packages
ensure_packages "${BUILD_PACKAGES[@]}" git python3-yaml pre-commit bash-completion
# npx may come with a Node.js of its own, which Debian's npm would clash with.
command -v npx >/dev/null || ensure_packages npm

build="$root/build/glue"
cmake -S "$root" -B "$build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing here depends on the caller's home: npm's cache and git's identity
# are the run's own.
export npm_config_cache="$work/npm" GIT_AUTHOR_NAME=glue GIT_AUTHOR_EMAIL=glue@example.org \
    GIT_COMMITTER_NAME=glue GIT_COMMITTER_EMAIL=glue@example.org
passed=0
failed=0
# check NAME WANTED_STATUS COMMAND...: the command's status and output,
# kept in $output for the checks after it.
check() {
    local name=$1 wanted=$2 status=0
    shift 2
    output=$("$@" 2>&1) || status=$?
    if [ "$status" -eq "$wanted" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL: %s: status %s, not %s\n%s\n' "$name" "$status" "$wanted" "$output"
    fi
}
# expect NAME PATTERN: the last output holds the pattern (grep -E).
expect() {
    if grep -qE -- "$2" <<<"$output"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL: %s: no %s in\n%s\n' "$1" "$2" "$output"
    fi
}

# ---- The GitHub Action
check "action-validator accepts action.yml" 0 npx --yes @action-validator/cli@0.6.0 "$root/action.yml"
pack="$work/pack"
mkdir -p "$pack/more"
cp "$root/examples/01-courtyard.lvl" "$pack/sound.lvl"
cp "$root/examples/02-long-way-round.lvl" "$pack/more/also sound.lvl"
printf '1 2 x' >"$pack/more/damaged.lvl"
{ cat "$root/examples/03-crossroads.lvl"; echo; } >"$pack/warned.lvl"
export RUNNER_TEMP="$work/runner"
mkdir -p "$RUNNER_TEMP"
action() { (cd "$pack" && "$root/scripts/run-action.py" "$root" "$@"); }
check "the action fails on a damaged level" 1 action
expect "an annotation on the damaged level's line" \
    "^::error file=more/damaged.lvl,line=1,col=5::no number begins with 'x'"
check "the action passes a sound pack" 0 action "files=sound.lvl more/also*.lvl warned.lvl"
expect "warnings as annotations" "^::warning file=warned.lvl,line=30,col=2::"
check "with strict, a warning fails it" 1 action "files=*.lvl" strict=true
check "strict is true or false" 2 action strict=yes

# ---- The pre-commit hook
repo="$work/repo"
git init -q "$repo"
cp "$root/examples/01-courtyard.lvl" "$repo/sound.lvl"
printf '1 2 x' >"$repo/damaged.lvl"
hook() { (cd "$repo" && PATH="$build:$PATH" PRE_COMMIT_HOME="$work/pre-commit" \
    pre-commit try-repo "$root" quorvella-check "$@"); }
git -C "$repo" add sound.lvl
check "pre-commit passes a sound level" 0 hook
git -C "$repo" add damaged.lvl
check "pre-commit refuses a damaged level" 1 hook
expect "the finding, as --check writes it" "damaged.lvl:1:5: error: no number begins with 'x'"
# The README's plain git hook judges what is staged, not the working tree.
# shellcheck disable=SC2016 # the backquotes are Markdown's, not the shell's
sed -n '/^Without pre-commit/,/^```$/p' "$root/README.md" | sed -n '/^```sh$/,/^```$/{/^```/d;p}' \
    >"$work/plain-hook"
cp "$root/examples/01-courtyard.lvl" "$repo/damaged.lvl"
plain_hook() { (cd "$repo" && PATH="$build:$PATH" bash "$work/plain-hook"); }
check "the plain hook refuses a damaged level mended only in the working tree" 1 plain_hook
expect "named by its path" "^damaged.lvl:1:5: error: no number begins with 'x'"

# ---- Bash completion, from the installed tree
stage="$work/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
mkdir -p "$work/files/folder"
touch "$work/files/level.lvl"
complete_line() {
    (cd "$work/files" && PATH="$stage/games:$PATH" XDG_DATA_DIRS="$stage/share" bash --norc -c '
        . /usr/share/bash-completion/bash_completion
        _completion_loader quorvella-edit
        COMP_LINE=$1 COMP_POINT=${#1}
        read -ra COMP_WORDS <<<"${1//=/ = }"
        [[ $1 == *[\ =] ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        $(complete -p quorvella-edit | sed -E "s/.* -F ([^ ]+) .*/\1/") quorvella-edit
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' complete "$1")
}
check "completion of the commands" 0 complete_line "quorvella-edit --"
expect "every command" "^-- --check --diff --from-text --help --print --version $"
check "completion of --check's formats" 0 complete_line "quorvella-edit --check --format="
expect "gcc and github" "^gcc github $"
check "completion of --print's formats" 0 complete_line "quorvella-edit --print a.lvl --format="
expect "svg and text" "^svg text $"
check "completion of a value after the option" 0 complete_line "quorvella-edit --check --format "
expect "gcc and github" "^gcc github $"
check "completion of --check's options" 0 complete_line "quorvella-edit --check --s"
expect "--strict" "^--strict $"
check "completion of level files" 0 complete_line "quorvella-edit --diff level.lvl "
expect "files and folders" "^folder level.lvl $"

echo "glue: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
