#!/usr/bin/env bash
# The Debian package test: builds the .deb (scripts/package.sh), checks it with lintian and its
# control fields, unpacks it into a scratch root, checks the file list and runs the unpacked
# programs on examples/. With --install it also installs the package with apt-get, as a user
# would, and removes it again, checking that nothing of it stays behind (for CI's fresh machine).
set -euo pipefail
cd "$(dirname "$0")/.."
install=false
[ "${1:-}" = "--install" ] && install=true
scripts/package.sh >/dev/null
deb=$(ls build-pkg/trelmox_*_amd64.deb)
status=0
fail() { echo "package test: $*" >&2; status=1; }

lintian_status=0
lintian_out=$(lintian --fail-on error "$deb" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$lintian_out" || true
[ $lintian_status -eq 0 ] || fail "lintian reports errors"

depends=$(dpkg-deb -f "$deb" Depends)
names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ $names == *" $lib "* ]] || fail "Depends lacks $lib: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
expected=(
  usr/bin/trelmox
  usr/bin/trelmox-cli
  usr/share/applications/org.trelmox.Trelmox.desktop
  usr/share/metainfo/org.trelmox.Trelmox.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/trelmox.svg
  usr/share/icons/hicolor/48x48/apps/trelmox.png
  usr/share/icons/hicolor/256x256/apps/trelmox.png
  usr/share/man/man1/trelmox.1.gz
  usr/share/man/man1/trelmox-cli.1.gz
  usr/share/bash-completion/completions/trelmox-cli
  usr/share/doc/trelmox/README.md
  usr/share/doc/trelmox/trelmoza.html
  usr/share/doc/trelmox/trelmox-cli.md
  usr/share/doc/trelmox/git.md
  usr/share/doc/trelmox/shard-file.md
  usr/share/doc/trelmox/copyright
  usr/share/doc/trelmox/changelog.gz
)
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "file list differs:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual"))"
for size in 48 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/trelmox.png"
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size pixels"
done

# The unpacked programs run and give the build tree's report.
cli_status=0
"$root/usr/bin/trelmox-cli" -q examples/new examples/old >"$root/report.txt" || cli_status=$?
[ "$cli_status" -le 1 ] || fail "unpacked trelmox-cli ended with $cli_status"
build-pkg/cli/trelmox-cli -q examples/new examples/old >"$root/expected.txt" || true
cmp -s "$root/report.txt" "$root/expected.txt" || fail "unpacked trelmox-cli gives another report"
grep -q '^INDIVIDUAL PAIRED FILE COMPARE TOTALS' "$root/report.txt" || fail "no totals in the report"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/trelmox" --version)
[ "$version" = "trelmox $(dpkg-deb -f "$deb" Version)" ] || fail "trelmox --version: $version"

if $install; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "./$deb" >"$root/apt.log" 2>&1 ||
    { cat "$root/apt.log" >&2; fail "apt-get install failed"; }
  command -v trelmox trelmox-cli >/dev/null || fail "trelmox is not on the PATH once installed"
  # Slim container images tell dpkg to leave out every man page.
  if grep -rqs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
    echo "package test: dpkg leaves out man pages here; man trelmox-cli not checked" >&2
  else
    man -w trelmox-cli >/dev/null || fail "man trelmox-cli finds no page"
  fi
  # As a user's .bashrc loads bash-completion, which loads a command's completion on first use.
  bash -c 'source /usr/share/bash-completion/bash_completion; _completion_loader trelmox-cli;
    complete -p trelmox-cli' >/dev/null 2>&1 || fail "bash-completion does not load the completion"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -q trelmox >>"$root/apt.log" 2>&1 ||
    fail "apt-get purge failed"
  for path in "${expected[@]}"; do
    [ ! -e "/$path" ] || fail "/$path is left after removal"
  done
fi
[ $status -eq 0 ] && echo "package test: $deb passes"
exit $status
