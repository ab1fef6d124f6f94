#!/usr/bin/env bash
# Checks the archive for Windows (tools/windows_zip.sh): it holds
# VORNEL.EXE (a Windows program), README.TXT, VORNEL.TXT and OXVRNL.CFG and
# nothing else; every line of the three texts ends with CR LF and no CR
# stands alone; the configuration names C:\BBS\NODES\. Prints what is wrong;
# fails when anything is.
# Usage: tools/check_windows_zip.sh ARCHIVE
set -uo pipefail
archive=$1
failed=0
problem() { echo "check_windows_zip: $archive: $*"; failed=1; }

names=$(unzip -Z1 "$archive" 2>/dev/null | sort | tr '\n' ' ') || { problem "no archive"; exit 1; }
[ "$names" = "OXVRNL.CFG README.TXT VORNEL.EXE VORNEL.TXT " ] || problem "holds $names"

[ "$(unzip -p "$archive" VORNEL.EXE | head -c 2)" = MZ ] || problem "VORNEL.EXE is no Windows program"
for text in README.TXT VORNEL.TXT OXVRNL.CFG; do
  unzip -p "$archive" "$text" |
    perl -0777 -ne 'exit(length && /\r\n\z/ && !/(?<!\r)\n|\r(?!\n)/ ? 0 : 1)' ||
    problem "$text has a line end other than CR LF"
done
[ "$(unzip -p "$archive" OXVRNL.CFG | head -c 14)" = $'C:\\BBS\\NODES\\\r' ] ||
  problem "OXVRNL.CFG does not name C:\\BBS\\NODES\\ first"

[ "$failed" = 0 ] && echo "check_windows_zip: $archive: the four files, CR LF throughout"
exit "$failed"
