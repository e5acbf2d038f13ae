#!/usr/bin/env bash
# The pre-commit hooks: quorvella-edit --check on the staged level files that
# pre-commit names (quorvella-fix's entry adds --fix). The hook's args come
# first: a word is an option only where it is exactly one of --check's (as
# quorvella-edit --commands lists them: --strict, --fix, --format=VALUE or
# --format VALUE with a known value, and --ignore=RULE,RULE with known
# values, so for any option a list of them); every other word, and all
# after it, is a file, whatever it begins with.
set -euo pipefail
if ! command -v quorvella-edit >/dev/null; then
    hook=quorvella-check
    [ "${1-}" != --fix ] || hook=quorvella-fix
    echo "$hook: quorvella-edit is not on the PATH. Install it (a release's" \
        ".deb puts it in /usr/games; or build it with cmake) and commit again." >&2
    exit 1
fi
# Keys begin with '=', since a subscript of '@' or '*' alone would name
# the whole array.
declare -A flags=() values=()
while read -r command option value; do
    if [ "$command" != --check ] || [ -z "$option" ]; then continue; fi
    if [ -n "$value" ]; then values["=$option $value"]=1; else flags["=$option"]=1; fi
done < <(quorvella-edit --commands)

# Whether the option takes each of the values, VALUE[,VALUE...].
takes() {
    local rest=$2,
    while [ -n "$rest" ]; do
        [ -n "${values["=$1 ${rest%%,*}"]-}" ] || return 1
        rest=${rest#*,}
    done
}

# Whether the word alone is an option: a flag, or --OPTION=VALUE.
is_option() {
    [ -n "${flags["=$1"]-}" ] || { [[ $1 == --*=* ]] && takes "${1%%=*}" "${1#*=}"; }
}

options=()
while [ $# -gt 0 ]; do
    if is_option "$1"; then
        options+=("$1")
    elif [ $# -gt 1 ] && takes "$1" "$2"; then
        options+=("$1" "$2")
        shift
    else
        break
    fi
    shift
done
exec quorvella-edit --check "${options[@]}" -- "$@"
