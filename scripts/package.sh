#!/usr/bin/env bash
# Builds the Debian package: a Release build installed under /usr, packed by CPack with its
# dependencies found by dpkg-shlibdeps. Writes build-pkg/trelmox_VERSION_amd64.deb.
# trelmox-cli links the shared C library, as a distribution's programs do, so that the C
# library's security updates reach it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=build-pkg
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DTRELMOX_STATIC_CLI=OFF
rm -f "$dir"/trelmox_*.deb
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/trelmox_*.deb
