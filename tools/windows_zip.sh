#!/usr/bin/env bash
# The archive for Windows: build/vornel-VERSION-win64.zip holding the
# Windows build's program as VORNEL.EXE, the sysop's README.TXT
# (packaging/windows/), the manual page as plain text, VORNEL.TXT, and a
# sample configuration naming C:\BBS\NODES\, OXVRNL.CFG; the texts with CR LF
# line ends. Names and dates in the archive are those of the files staged in
# build/windows-zip/.
# Usage: tools/windows_zip.sh VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
version=$1
program=build/windows/vornel.exe
archive=build/vornel-$version-win64.zip
stage=build/windows-zip

[ -f "$program" ] || { echo "windows_zip: no $program; run make windows first" >&2; exit 1; }
rm -rf "$stage" "$archive"
mkdir -p "$stage"

# CR LF for every line end that has none yet.
crlf() { sed 's/\r*$/\r/'; }

cp "$program" "$stage/VORNEL.EXE"
crlf <packaging/windows/README.TXT >"$stage/README.TXT"
# mandoc's plain text still overstrikes bold and underlined letters with a
# backspace: only the letters stay.
mandoc -T ascii doc/vornel.1 | sed 's/.\x08//g' | crlf >"$stage/VORNEL.TXT"
crlf <examples/drive/oxvrnl.cfg >"$stage/OXVRNL.CFG"

(cd "$stage" && zip -q -X "../$(basename "$archive")" VORNEL.EXE README.TXT VORNEL.TXT OXVRNL.CFG)
echo "windows_zip: $archive"
