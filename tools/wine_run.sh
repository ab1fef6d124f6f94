#!/usr/bin/env bash
# Runs a Windows program under wine64 in a prefix of the build's own
# (build/windows/wineprefix, made at the first run), with wine's own
# messages off, so that what the program writes is all there is on its
# standard output and error. The wine server stays for a while after each
# program, so that the next one starts quickly.
#
# The address space is not randomised (setarch -R): with it, a wine64 start
# now and then finds the fixed address of Windows' shared user data taken
# ("failed to map the shared user data", status 1 with nothing written),
# about one start in a thousand here, which failed a suite of many programs
# at random.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
exec setarch "$(uname -m)" -R /usr/lib/wine/wine64 "$@"
