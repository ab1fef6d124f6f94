#!/usr/bin/env bash
# Compiles, for Windows with the mingw-w64 cross compiler (syntax only), every
# source and header of the folders that must not depend on the POSIX host,
# the Windows host's own folder (src/platform/windows/) among them.
# They see the headers of every folder but src/platform/posix/, so that a
# POSIX header, a POSIX call or a header of the POSIX host outside it fails
# here, and so does an include of a POSIX system header there (mingw-w64
# offers some of them itself). The program's main (src/app/main.cpp) chooses
# the host by the target system: here it is compiled with the Windows host.
# Prints each folder's result; fails when one fails.
set -uo pipefail
cd "$(dirname "$0")/.."

cxx=${WINDOWS_CXX:-x86_64-w64-mingw32-g++-posix}
folders=(src/base src/fields src/files src/console src/dialogue src/lifetime src/platform src/app
  src/platform/pc src/platform/dos src/platform/terminal src/platform/sim src/platform/windows)

# The include tree: src/ less platform/posix/.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/include/platform"
for entry in src/*; do
  [ "$entry" = src/platform ] || ln -s "$PWD/$entry" "$work/include/"
done
for entry in src/platform/*; do
  [ "$entry" = src/platform/posix ] || ln -s "$PWD/$entry" "$work/include/platform/"
done
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$work/include")

compile() {
  case $1 in
    *.hpp) printf '#include "%s"\n' "${1#src/}" | "$cxx" "${flags[@]}" -x c++ - ;;
    *) "$cxx" "${flags[@]}" "$1" ;;
  esac
}

# One folder's errors, the first lines of each failing file's, in $2.
check_folder() {
  for file in "$1"/*.hpp "$1"/*.cpp; do
    [ -e "$file" ] || continue
    if ! output=$(compile "$file" 2>&1); then
      echo "  $file:"
      grep -m 3 'error' <<<"$output" | sed "s|$work/include/|src/|; s/^/    /"
    fi
    # mingw-w64 offers some POSIX headers of its own: these count too,
    # but for <fcntl.h> in the Windows host, where it is the C library's
    # own (the modes of _setmode).
    posix_headers='unistd|dirent|fcntl|termios|poll|pthread|pwd|dlfcn|sys/[a-z_/]+'
    [ "$1" = src/platform/windows ] && posix_headers=${posix_headers/fcntl|/}
    grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($posix_headers)\.h>" \
      "$file" | sed "s|^|  $file:|"
  done >"$2"
}

for i in "${!folders[@]}"; do check_folder "${folders[$i]}" "$work/$i" & done
wait
failed=0
for i in "${!folders[@]}"; do
  if [ -s "$work/$i" ]; then
    echo "check-portable: ${folders[$i]}: FAILS"
    cat "$work/$i"
    failed=1
  else
    echo "check-portable: ${folders[$i]}: passes"
  fi
done
exit "$failed"
