#!/usr/bin/env bash
# The GitHub Action's check: checks the level files that QUORVELLA_FILES
# names (files, folders or glob patterns, ** and braces included) with
# QUORVELLA_EDIT --check. Every pattern must match: one that matches
# nothing fails the step. Each finding is a line of the log with its
# PATH:LINE:COLUMN, printed while the runner takes no command, so that no
# level's name can forge one; then an annotation on its real file, and a
# row of the step's summary. Fails on an error, and with
# QUORVELLA_STRICT=true on a warning too. QUORVELLA_IGNORE and
# QUORVELLA_SELECT name rules, separated by commas, blanks or line ends:
# those whose findings are left out, and those whose findings alone are
# kept.
set -euo pipefail
edit=${QUORVELLA_EDIT:-${RUNNER_TEMP:-/tmp}/quorvella-edit-build/quorvella-edit}

# A command of our own, its text escaped as the runner reads it back.
say() {
    local text=${2//%/%25}
    text=${text//$'\r'/%0D}
    echo "::$1::${text//$'\n'/%0A}"
}

case "${QUORVELLA_STRICT:-false}" in
    true) strict=(--strict) ;;
    false) strict=() ;;
    *) say error "strict is true or false, not ${QUORVELLA_STRICT}"; exit 2 ;;
esac

# Each rule the input ignore or select names, as --ignore=RULE or
# --select=RULE in rule_options; a name that is no rule's ends the step.
mapfile -t rules < <("$edit" --rules | cut -d' ' -f1)
declare -A is_rule=()
for rule in "${rules[@]}"; do is_rule[=$rule]=1; done
rule_options=()
take_rules() {
    local input=$1 name
    set -f
    # shellcheck disable=SC2086 # split on commas, blanks and line ends, no globbing
    set -- ${2//,/ }
    set +f
    for name in "$@"; do
        if [ -z "${is_rule[=$name]-}" ]; then
            local IFS=,
            say error "$input names no rule $name (the rules: ${rules[*]})"
            exit 2
        fi
        rule_options+=("--$input=$name")
    done
}
take_rules ignore "${QUORVELLA_IGNORE-}"
take_rules select "${QUORVELLA_SELECT-}"

# The words a pattern stands for once bash has expanded its braces, and
# nothing else: every other character is quoted for eval, so that no
# pattern can run a command.
expand_braces() {
    local pattern=$1 quoted='' char i
    words=()
    for ((i = 0; i < ${#pattern}; i++)); do
        char=${pattern:i:1}
        case $char in
            [{},.]) quoted+=$char ;;
            *) quoted+="\\$char" ;;
        esac
    done
    eval "words=($quoted)"
}

shopt -s globstar nullglob
set -f
# shellcheck disable=SC2206 # split on blanks and line ends, no globbing yet
patterns=(${QUORVELLA_FILES:-**/*.lvl})
set +f
files=()
declare -A named=()
for given in "${patterns[@]}"; do
    expand_braces "$given"
    for pattern in "${words[@]}"; do
        # shellcheck disable=SC2206 # globbing wanted here
        matched=($pattern)
        # A name with no wildcard stands for itself, there or not.
        if [ ${#matched[@]} -eq 0 ] || { ! [ -e "${matched[0]}" ] && ! [ -L "${matched[0]}" ]; }; then
            [ "$pattern" = "$given" ] || given+=" ($pattern)"
            say error "no level file matches the pattern $given"
            exit 1
        fi
        # Each file once, where patterns overlap.
        for file in "${matched[@]}"; do
            [ -n "${named[=$file]-}" ] || files+=("$file")
            named[=$file]=1
        done
    done
done
[ ${#files[@]} -gt 0 ] || { say error "files names no pattern"; exit 1; }

# The findings for people, with names as the log shows them whole; the
# runner reads no command until the token that only this run knows.
token=quorvella-$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
echo "::stop-commands::$token"
status=0
"$edit" --check "${strict[@]}" "${rule_options[@]}" -- "${files[@]}" || status=$?
echo "::$token::"
[ "$status" -le 1 ] || say error "quorvella-edit --check could not judge the levels (status $status)"

# The same findings as annotations, each on its real file, with GitHub's
# escapes in its properties.
annotations=$(mktemp)
trap 'rm -f "$annotations"' EXIT
"$edit" --check --format=github "${strict[@]}" "${rule_options[@]}" -- "${files[@]}" >"$annotations" || true
cat "$annotations"

# A name as a Markdown code span: no link, emphasis or HTML is read in it.
# The table takes '|' escaped; the name comes as the log shows it, one line.
code_span() {
    local name=$1 ticks='' run='' shown='' char i pad=''
    for ((i = 0; i < ${#name}; i++)); do
        char=${name:i:1}
        if [ "$char" = '`' ]; then run+='`'; else run=''; fi
        [ ${#run} -lt ${#ticks} ] || ticks=$run
        if [ "$char" = '|' ]; then shown+='\|'; else shown+=$char; fi
    done
    ticks+='`'
    [[ $shown == '`'* || $shown == *'`' ]] && pad=' '
    printf '%s%s%s%s%s' "$ticks" "$pad" "$shown" "$pad" "$ticks"
}

# Each annotation's level, named as the log names it: the file it is on,
# taken back as the runner takes it back (these five escapes, no more),
# then with its backslashes, tabs and line ends escaped, the only ones
# quorvella-edit gives GitHub in a name; or, where GitHub cannot be given
# the name, as the message begins with it, escaped already.
file_annotation='^::(error|warning) file=([^,]*),'
message_annotation='^::(error|warning) title=[^:]*::(.*):[0-9]+:[0-9]+: '
if [ -n "${GITHUB_STEP_SUMMARY-}" ]; then
    declare -A errors=() warnings=()
    while IFS= read -r line; do
        if [[ $line =~ $file_annotation ]]; then
            name=${BASH_REMATCH[2]//%0D/$'\r'}
            name=${name//%0A/$'\n'}
            name=${name//%3A/:}
            name=${name//%2C/,}
            name=${name//%25/%}
            name=${name//\\/\\\\}
            name=${name//$'\t'/\\t}
            name=${name//$'\r'/\\r}
            name=${name//$'\n'/\\n}
        elif [[ $line =~ $message_annotation ]]; then
            name=${BASH_REMATCH[2]//%0D/$'\r'}
            name=${name//%0A/$'\n'}
            name=${name//%25/%}
        else
            continue
        fi
        # The key begins with '=', since a subscript of '@' or '*' alone
        # would name the whole array.
        key="=$name"
        counted_errors=${errors[$key]-0}
        counted_warnings=${warnings[$key]-0}
        if [ "${BASH_REMATCH[1]}" = error ]; then
            counted_errors=$((counted_errors + 1))
        else
            counted_warnings=$((counted_warnings + 1))
        fi
        errors[$key]=$counted_errors
        warnings[$key]=$counted_warnings
    done <"$annotations"
    {
        echo "### Quorvella levels"
        if [ ${#errors[@]} -eq 0 ]; then
            echo
            echo "No finding."
        else
            echo
            echo "| Level | Errors | Warnings |"
            echo "|---|---|---|"
            while IFS= read -r -d '' key; do
                printf '| %s | %d | %d |\n' "$(code_span "${key#=}")" "${errors[$key]}" "${warnings[$key]}"
            done < <(printf '%s\0' "${!errors[@]}" | LC_ALL=C sort -z)
        fi
    } >>"$GITHUB_STEP_SUMMARY"
fi
exit "$status"
