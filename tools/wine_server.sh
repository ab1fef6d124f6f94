#!/usr/bin/env bash
# Starts or stops the wine server of the build's prefix (the one of
# tools/wine_run.sh), for a suite of many programs run under wine.
# start: makes the prefix when it is missing (wine's first start of a prefix
# takes about 10 seconds) and keeps the server and wine's own background
# programs running until stop, so that no program of the suite waits for them;
# a server left behind by a suite that never stopped it ends by itself ten
# minutes after its last program. A server that runs already is kept as it is.
# They are started with their standard handles on /dev/null: wine's background
# programs keep what they inherit, and would hold a test's pipe open.
# Usage: tools/wine_server.sh start|stop
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
server=/usr/lib/wine/wineserver64

case ${1:-} in
  start)
    mkdir -p "$WINEPREFIX"
    # Status 2: a server of this prefix runs already.
    "$server" -p600 </dev/null >/dev/null 2>&1 || [ $? = 2 ]
    "$here/tools/wine_run.sh" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k </dev/null >/dev/null 2>&1 || true
    "$server" -w
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
