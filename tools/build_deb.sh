#!/usr/bin/env bash
# Builds the Debian package from a copy of the sources alone (the files git
# tracks or would track, as they stand in the working tree), so that nothing
# of build/ reaches it. Leaves build/vornel_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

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

(cd "$tree" && dpkg-buildpackage --build=binary --no-sign)

deb=vornel_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb
cp "$work/$deb" build/
echo "built build/$deb"
