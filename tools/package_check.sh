#!/usr/bin/env bash
# The Debian package tried the way a sysop meets it: built from a clean copy
# of the sources, checked by lintian, installed with dpkg, its manual page
# read with man, and the installation of the manual page's example paged by
# the installed program. Also what make install puts under DESTDIR. It
# installs the package on this machine, so it needs root and skips without
# it; a package that was not installed before is removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "package-check: skipped, it installs the package with dpkg and needs root"
  exit 0
fi

fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}
step() { echo "package-check: $*"; }

make=${MAKE:-make}
built=$("$make" --no-print-directory deb package-check-deps 2>&1) || fail "make deb:"$'\n'"$built"
warnings=$(grep -i 'warning' <<<"$built" || true)
[ -z "$warnings" ] || fail "make deb warns:"$'\n'"$warnings"

version=$(dpkg-parsechangelog -S Version)
deb=build/vornel_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb
scratch=$(mktemp -d)
installed_before=$(dpkg-query -W -f '${db:Status-Status}' vornel 2>/dev/null || true)
cleanup() {
  rm -rf "$scratch"
  if [ "$installed_before" != installed ] &&
    [ "$(dpkg-query -W -f '${db:Status-Status}' vornel 2>/dev/null)" = installed ]; then
    dpkg -r vornel >/dev/null
  fi
}
trap cleanup EXIT

step "make install DESTDIR=... PREFIX=/usr"
# make install installs the build there is and builds none.
[ -x build/release/vornel ] || "$make" --no-print-directory build >/dev/null
"$make" --no-print-directory install DESTDIR="$scratch/dest" PREFIX=/usr >/dev/null
files=$(cd "$scratch/dest" && find . ! -type d | sort)
[ "$files" = "./usr/bin/vornel
./usr/share/doc/vornel/README.md
./usr/share/doc/vornel/examples/oxvrnl.cfg
./usr/share/man/man1/vornel.1" ] ||
  fail "make install put other files than the program, the manual page and the docs:"$'\n'"$files"

step "the manual page's macros"
# mandoc adds a notice about its own index, which Debian does not keep, and
# a style note on the system named in .Os, which the page names so that
# groff's footer says Debian and not BSD.
lint=$(mandoc -T lint doc/vornel.1 2>&1 |
  grep -v -e 'outdated mandoc.db' -e 'operating system explicitly specified: Os Debian' || true)
[ -z "$lint" ] || fail "mandoc -T lint:"$'\n'"$lint"
lint=$(groff -ww -z -mdoc doc/vornel.1 2>&1)
[ -z "$lint" ] || fail "groff -ww:"$'\n'"$lint"

step "the package's files"
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sort)
[ "$files" = "./usr/bin/vornel
./usr/share/doc/vornel/README.md.gz
./usr/share/doc/vornel/changelog.gz
./usr/share/doc/vornel/copyright
./usr/share/doc/vornel/examples/oxvrnl.cfg
./usr/share/lintian/overrides/vornel
./usr/share/man/man1/vornel.1.gz" ] || fail "unexpected files in $deb:"$'\n'"$files"

step "lintian $deb"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

step "dpkg -i $deb"
dpkg -i "$deb"
[ -f /usr/share/man/man1/vornel.1.gz ] ||
  fail "dpkg left the manual page out (a path-exclude in /etc/dpkg/dpkg.cfg.d?)"

step "man vornel"
page=$(LC_ALL=C MANWIDTH=100 MANPAGER=cat man vornel)
grep -q '^ *vornel -- page one node of a multi-node bulletin-board installation$' <<<"$page" ||
  fail "man vornel does not show the manual page"

step "the manual page's example, with the installed vornel"
# The first display of EXAMPLES: commands after "$ ", then what they print.
example=$(awk '/^EXAMPLES$/ { on = 1; next } on && /^[A-Z]/ { exit }
               on && /^ +\$ / { shown = 1 } on && shown && /^$/ { exit }
               on && shown' <<<"$page")
commands=$(sed -n 's/^ *\$ //p' <<<"$example")
expected=$(grep -v '^ *\$ ' <<<"$example" | sed 's/^ *//')
if [ -z "$commands" ] || [ -z "$expected" ]; then fail "no example found in EXAMPLES"; fi
mkdir "$scratch/example"
printed=$(cd "$scratch/example" && env -i PATH=/usr/bin:/bin LC_ALL=C sh -e -c "$commands" </dev/null 2>&1) ||
  fail "the example's commands failed:"$'\n'"$printed"
[ "$(tr -d '\r' <<<"$printed")" = "$expected" ] ||
  fail "the example printed"$'\n'"$printed"$'\n'"instead of"$'\n'"$expected"
transcript=$(find "$scratch/example" -name transcript.txt)
grep -q '^\*\* MESSAGE SENT TO NODE 3 \*\*'$'\r''$' "$transcript" ||
  fail "the example's transcript does not report the page:"$'\n'"$(cat "$transcript")"

step "passed"
