#!/usr/bin/env bash
# Runs one fuzz target as long as asked and keeps what it finds: the growing corpus in
# fuzz-work/TARGET/corpus, inputs that crash, hang or take too much memory in
# fuzz-work/TARGET/findings. Further arguments go to libFuzzer (for instance -jobs=2).
# Usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer option ...]
#        scripts/fuzz.sh list
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer option ...] | scripts/fuzz.sh list" >&2
  exit 2
fi
fuzz_build
if [ "$1" = list ]; then
  fuzz_targets
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer option ...]" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2
if [ ! -x build-fuzz/fuzz-"$target" ]; then
  echo "no fuzz target '$target'; there are: $(fuzz_targets | tr '\n' ' ')" >&2
  exit 2
fi
work=fuzz-work/$target
mkdir -p "$work"/corpus "$work"/findings
rm -rf "$work"/seeds
fuzz_seeds "$target" "$work"/seeds
exec build-fuzz/fuzz-"$target" "${FUZZ_LIMITS[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work"/findings/ "$@" "$work"/corpus "$work"/seeds
