#!/usr/bin/env bash
# GoogleTest built for another machine from Debian's sources
# (/usr/src/googletest, package googletest) with a toolchain file of
# cmake/toolchains/, installed under DIR/install. A build that is there
# already is kept: it depends only on the sources and the toolchain.
# Usage: tools/build_cross_googletest.sh TOOLCHAIN_FILE DIR
set -euo pipefail
toolchain=$(realpath "$1")
dir=$2

if [ -f "$dir/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "GoogleTest for $(basename "$toolchain" .cmake): kept in $dir"
  exit 0
fi
rm -rf "$dir"
cmake -S /usr/src/googletest -B "$dir/build" -G Ninja --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$(realpath -m "$dir/install")" \
  -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_GMOCK=OFF >/dev/null
cmake --build "$dir/build"
cmake --install "$dir/build" >/dev/null
rm -rf "$dir/build"
