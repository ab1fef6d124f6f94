#!/usr/bin/env bash
# Runs ctest with a preset, then names every test that was skipped and why,
# as GoogleTest told it, so the reason stands in the closing summary; ctest
# itself only says that a test did not run. The status is ctest's.
# Usage: tools/run_ctest.sh PRESET BUILD_DIR [ctest arguments...]
set -uo pipefail
preset=$1
dir=$2
shift 2

ctest --preset "$preset" "$@"
status=$?

log=$dir/Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  # A test's output starts with `"NAME" start time:`; GoogleTest writes
  # `FILE:LINE: Skipped` and the reason on the lines after it.
  awk '
    /^"[^"]*" start time:/ { name = $0; sub(/^"/, "", name); sub(/" start time:.*/, "", name) }
    /: Skipped$/ { reading = 1; reason = ""; next }
    reading && /^\[  SKIPPED \]/ { print "  " name ": " reason; reading = 0; next }
    reading { reason = reason (reason == "" ? "" : " ") $0 }
  ' "$log" | sort -u > "$dir/skipped.txt"
  if [ -s "$dir/skipped.txt" ]; then
    echo "Skipped, and why:"
    cat "$dir/skipped.txt"
  fi
fi
exit $status
