#!/usr/bin/env bash
# Runs a Windows program under wine64 in a prefix of the build's own
# (build/windows/wineprefix, made at the first run), with wine's own
# messages off, so that what the program writes is all there is on its
# standard output and error. The wine server stays for a while after each
# program, so that the next one starts quickly.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
