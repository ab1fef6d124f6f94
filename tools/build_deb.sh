#!/usr/bin/env bash
# Builds the Debian package from a copy of the sources alone (the files git
# tracks or would track, as they stand in the working tree), so that nothing
# of build/ reaches it. Leaves build/vornel_<version>_<arch>.deb. Given the
# Debian name of another machine (arm64, armhf, i386, s390x), it builds the
# package for that machine with its cross compiler (g++-<triplet>).
# Usage: tools/build_deb.sh [ARCH]
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-$(dpkg --print-architecture)}
host=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  # A cross build as Debian makes one: its compilers named for the packaging
  # tools, the cross profile, and no tests (make test-cross runs those under
  # qemu).
  triplet=$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_TYPE 2>/dev/null)
  host=(--host-arch "$arch" --build-profiles=cross,nocheck)
  export CC=$triplet-gcc CXX=$triplet-g++ DEB_BUILD_OPTIONS=nocheck
fi
version=$(dpkg-parsechangelog -S Version)
work=build/deb
tree=$work/vornel-$version

rm -rf "$work"
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    # A file deleted in the working tree is not part of it.
    if [ -e "$file" ]; then cp --parents -P -- "$file" "$tree/"; fi
  done

(cd "$tree" && dpkg-buildpackage --build=binary --no-sign "${host[@]}")

deb=vornel_${version}_${arch}.deb
cp "$work/$deb" build/
echo "built build/$deb"
