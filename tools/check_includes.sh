#!/usr/bin/env bash
# Fails when a source includes a file by a path that leaves its folder
# ("../files/channels.hpp"): such an include goes around the include trees
# that let a folder see only the folders it may use.
set -euo pipefail
cd "$(dirname "$0")/.."

found=$(grep -rnE --include='*.hpp' --include='*.cpp' --include='*.h' --include='*.cc' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?\.\.(/|[">])' \
  src tests fuzz bench || true)
if [ -n "$found" ]; then
  echo "check-includes: FAILED: an include leaves its folder; name the header by its folder" >&2
  echo "(\"files/channels.hpp\") and link that folder's library instead:" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-includes: no include leaves its folder"

# The DOS is written once for every host: src/platform/dos/ includes no
# system header, only the C++ library's (no ".h", no folder) and the
# project's own.
system=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*(\.h|/)[^>]*>' \
  src/platform/dos || true)
if [ -n "$system" ]; then
  echo "check-includes: FAILED: src/platform/dos/ includes a system header; the host's" >&2
  echo "primitives (platform/dos/host_files.hpp) are its only way to the system:" >&2
  echo "$system" >&2
  exit 1
fi
echo "check-includes: src/platform/dos/ includes no system header"
