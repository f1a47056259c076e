#!/usr/bin/env bash
# Fetches the test data that comes from outside (two releases of an npm package, for the
# unified diff's round trip) into .test-data/ or $TRELMOX_TEST_DATA, once; later runs use the
# cache. Without npm or the registry the tests that need the data are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
data="${TRELMOX_TEST_DATA:-$PWD/.test-data}"
if ! command -v npm >/dev/null; then
  echo "npm is not installed: the npm package test will be skipped" >&2
  exit 0
fi
for release in semver@7.5.3 semver@7.5.4; do
  dest="$data/npm/${release/@/-}"
  [ -d "$dest/package" ] && continue
  mkdir -p "$dest"
  if ! tarball=$(cd "$dest" && npm pack --silent "$release" 2>/dev/null); then
    echo "npm pack $release failed: the npm package test will be skipped" >&2
    rm -rf "$dest"
    continue
  fi
  tar -xzf "$dest/$tarball" -C "$dest"
  rm -f "$dest/$tarball"
done
