#!/bin/sh
# Compiles the common terminal descriptions of the build machine into
# FOLDER, for the static program to find beside itself on a machine that
# has none: terminfo.sh FOLDER NAME...
set -eu
folder=$1
shift
rm -rf "$folder"
mkdir -p "$folder"
for name in "$@"; do
    infocmp -x "$name" >"$folder.src"
    tic -x -o "$folder" "$folder.src"
done
rm -f "$folder.src"
