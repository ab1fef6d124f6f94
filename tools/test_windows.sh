#!/usr/bin/env bash
# The Windows build tried under wine, each step bounded in time: the unit
# suite and the number checks of build/windows through ctest, the end-to-end
# tests that apply to Windows against build/windows/vornel.exe
# (tools/windows_e2e.sh), and the archive for Windows
# (tools/check_windows_zip.sh). One wine server serves them all, started
# here and stopped at the end. Runs every step; fails when one fails.
# Usage: tools/test_windows.sh ARCHIVE
set -uo pipefail
cd "$(dirname "$0")/.."
archive=$1

tools/wine_server.sh start || exit 1
trap 'tools/wine_server.sh stop' EXIT

failed=()
step() {
  local name=$1 seconds=$2
  shift 2
  echo "== test-windows: $name"
  local start=$SECONDS
  timeout --kill-after=10 "$seconds" "$@"
  local status=$?
  echo "== test-windows: $name: status $status after $((SECONDS - start)) s"
  [ "$status" = 0 ] || failed+=("$name")
}

step "unit suite and number checks" 300 tools/run_ctest.sh windows build/windows
step "end-to-end tests" 180 tools/windows_e2e.sh
step "archive" 30 tools/check_windows_zip.sh "$archive"

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test-windows: failed: ${failed[*]}"
  exit 1
fi
echo "test-windows: passed"
