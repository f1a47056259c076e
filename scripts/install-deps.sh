#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and packaging Trelmox need, only those
# missing. It prints one line; apt's own output goes to a log file whose name that line gives.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest
  libcli11-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation
  clang libclang-rt-14-dev
  diffutils
  scdoc man-db groff-base
  bash-completion
  git
  desktop-file-utils appstream
  dpkg-dev lintian file
  patch python3 python3-jsonschema npm
  nlohmann-json3-dev
  poppler-utils pandoc unrtf python3-html5lib
  parallel
  qemu-user
)
# The HTML report's picture in scripts/screenshots.sh needs a browser; nothing else does.
if [ "${1:-}" = "--screenshots" ]; then packages+=(chromium); fi

missing=()
for p in "${packages[@]}"; do
  # npm may come with a nodejs from elsewhere, whose package conflicts with Debian's npm.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  # A package whose triggers another install has still to run is there to use.
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -Eq 'install ok (installed|triggers-pending|triggers-awaited)' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
log=$(mktemp "${TMPDIR:-/tmp}/trelmox-install-deps.XXXXXX.log")
echo "Installing missing packages: ${missing[*]} (apt's output: $log)" >&2
# Another apt run on the machine holds the lock for a while: wait for it instead of failing.
wait_lock=(-o DPkg::Lock::Timeout=600)
if ! { $sudo apt-get "${wait_lock[@]}" update -q &&
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -q \
    --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "Installing the packages failed; apt's whole output is in $log" >&2
  exit 1
fi
