#!/usr/bin/env bash
# run_targets.sh <build dir> <seconds>: runs every fuzz target of the build
# for the given seconds, one after the other, each from its seeds in
# fuzz/corpus/<target>/ copied into the work corpus <build dir>/corpus/<target>/
# (which keeps what earlier runs found). A finding stops the run: its input is
# left as <build dir>/findings/<target>-crash-... and the log is shown.
set -euo pipefail
build=$1
seconds=$2
cd "$(dirname "$0")/.."
mkdir -p "$build/findings" "$build/logs"
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  corpus="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus"
  for seed in "$seeds"*; do
    [ -e "$corpus/$(basename "$seed")" ] || cp "$seed" "$corpus/"
  done
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target has a finding; its input is under $build/findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -a -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  echo "fuzz: $target: $runs runs in ${seconds} s, $coverage edges, no finding"
done
