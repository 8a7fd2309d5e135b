#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own.
#
# Usage: check-layers.sh LAYERS ROOT
# LAYERS has one line per layered folder: the folder relative to ROOT, the prefix its headers are
# included with, and the rank of its layer (0 for the lowest). The build writes it (layers.txt).
set -euo pipefail
layers=$1
root=$2

declare -A rank folderOf
while read -r folder prefix r; do
    rank[$prefix]=$r
    folderOf[$prefix]=$folder
done <"$layers"

status=0
for prefix in "${!rank[@]}"; do
    own=${rank[$prefix]}
    for file in "$root/${folderOf[$prefix]}"/*.h "$root/${folderOf[$prefix]}"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r included; do
            dir=${included%/*}
            [ "$dir" = "$included" ] && dir=$prefix # a header of the same folder
            [ -n "${rank[$dir]+set}" ] || continue  # not a layered folder
            if ((rank[$dir] > own)); then
                echo "${file#"$root"/}: includes $included, which lies in a layer above its own" >&2
                status=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done
done
exit $status
