#!/usr/bin/env bash
# The program's version, from every place that names it: CMakeLists.txt's
# project(... VERSION), the manual's .TH line and the top entry of
# doc/changelog, and the major version in the README's `uses: ...@vX`.
# Prints it where they agree; otherwise says what each says and fails. Given a tag vX.Y.Z or vX.Y.Z-SUFFIX, fails also where the
# tag names another version.
# Usage: scripts/version.sh [TAG]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

places=(CMakeLists.txt doc/quorvella-edit.6 doc/changelog README.md)
versions=(
    "$(sed -n 's/^project(quorvella-edit VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
    "$(sed -n 's/^\.TH [^"]*"quorvella-edit \([^"]*\)".*/\1/p' "$root/doc/quorvella-edit.6")"
    "$(sed -n '1s/^quorvella-edit (\([^)]*\)).*/\1/p' "$root/doc/changelog")"
    "$(sed -n 's/^ *- uses: [^ ]*@v\([0-9]*\)$/\1/p' "$root/README.md")"
)
said=
for i in "${!places[@]}"; do
    said+="${said:+, }${places[i]} says ${versions[i]:-no version}"
done
if [ -z "${versions[0]}" ] || [ "${versions[0]}" != "${versions[1]}" ] || [ "${versions[0]}" != "${versions[2]}" ] ||
    [ "${versions[0]%%.*}" != "${versions[3]}" ]; then
    echo "the places that name the version disagree: $said" >&2
    exit 1
fi
if [ $# -gt 0 ]; then
    tag=${1#v}
    if [ "${1:0:1}" != v ] || [ "${tag%%-*}" != "${versions[0]}" ]; then
        echo "the tag $1 is not the version ${versions[0]}: set the version in CMakeLists.txt, doc/quorvella-edit.6 and doc/changelog (and its major in README.md), and tag again" >&2
        exit 1
    fi
fi
echo "${versions[0]}"
