#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a few seconds from its start inputs, with a fixed random
# seed so that a run is repeatable. Fails when any target finds a crash, a sanitizer report, an
# input that takes over a second or an allocation over the limit; what it found is kept in
# fuzz-work/smoke/. Prints the executions run per target.
# Usage: scripts/fuzz-smoke.sh [SECONDS per target, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-common.sh
seconds=${1:-3}
fuzz_build
failed=()
mkdir -p fuzz-work/smoke
for target in $(fuzz_targets); do
  work=$(mktemp -d)
  fuzz_seeds "$target" "$work"/corpus
  log=fuzz-work/smoke/$target.log
  if build-fuzz/fuzz-"$target" "${FUZZ_LIMITS[@]}" -seed=1 -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix=fuzz-work/smoke/"$target"- "$work"/corpus >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz-$target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "fuzz-$target: FINDING, see $log and fuzz-work/smoke/$target-*"
    tail -n 40 "$log"
    failed+=("$target")
  fi
  rm -rf "$work"
done
[ ${#failed[@]} -eq 0 ]
