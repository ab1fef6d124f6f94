#!/usr/bin/env bash
# Runs the end-to-end tests that apply to Windows against the Windows
# build's program, build/windows/vornel.exe, under wine: the harness is the
# native build of the preset windows-e2e, which runs that program through
# tools/wine_run.sh. The tests are those of tests/e2e/windows_tests.txt.
# Start the wine server first (tools/wine_server.sh start). Further
# arguments go to the harness.
# Usage: tools/windows_e2e.sh [GoogleTest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
list=tests/e2e/windows_tests.txt

# The list as one GoogleTest filter: the patterns that run, then - and those
# left out.
filter=$(awk '
  /^[[:space:]]*(#|$)/ { next }
  /^-/ { out = out (out == "" ? "" : ":") substr($1, 2); next }
  { run = run (run == "" ? "" : ":") $1 }
  END { print run (out == "" ? "" : "-" out) }
' "$list")
exec build/windows-e2e/tests/vornel_e2e --gtest_filter="$filter" "$@"
