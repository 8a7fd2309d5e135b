#!/usr/bin/env bash
# Checks that two builds write the same sample projects, byte for byte: runs
# "kivotek-batch demo" of each from the same place (the program's directory and the output
# directory are written into the files) and compares what they wrote.
#
# Usage: scripts/compare-samples.sh OLD_KIVOTEK_BATCH NEW_KIVOTEK_BATCH
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
for which in old new; do
    program=${!which}
    # The same program path for both: the work directory is the program's own directory.
    cp "$program" "$work/bin/kivotek-batch"
    rm -rf "$work/out"
    (cd "$work" && bin/kivotek-batch demo out >/dev/null)
    mv "$work/out" "$work/$which"
done

status=0
for file in "$work"/old/*; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$work/new/$name"; then
        echo "differs: $name" >&2
        status=1
    fi
done
for file in "$work"/new/*; do
    [ -e "$work/old/$(basename "$file")" ] || { echo "only in the new build: $(basename "$file")" >&2; status=1; }
done
[ $status -eq 0 ] && echo "the sample projects are the same"
exit $status
