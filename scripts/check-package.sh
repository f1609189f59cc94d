#!/usr/bin/env bash
# Checks dist/veltrix_*.deb: the files it holds, its dependencies, lintian (no error), and that it
# installs and purges without leaving a file behind. The install runs in a throwaway root
# (dpkg --root on an empty database, dependencies not installed there), so this machine's own
# system is never touched; apt-get only simulates the installation here, to prove that Debian
# provides every dependency.
set -euo pipefail
cd "$(dirname "$0")/.."

debs=(dist/veltrix_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "expected exactly one dist/veltrix_*.deb" >&2
  exit 1
fi
deb=${debs[0]}
failed=0
fail() { echo "check-package: $*" >&2; failed=1; }

triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
for path in /usr/bin/veltrix /usr/bin/veltrix-cli /usr/libexec/veltrix/veltrix-analyzer \
  /usr/libexec/tagrelay/wardlet /usr/libexec/tagrelay/exiftool/exiftool \
  "/usr/lib/$triplet/veltrix/libtagrelay.so.0" \
  /usr/share/applications/veltrix.desktop /usr/share/metainfo/veltrix.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/veltrix.svg \
  /usr/share/man/man1/veltrix.1.gz /usr/share/man/man1/veltrix-cli.1.gz \
  /usr/share/bash-completion/completions/veltrix-cli /usr/share/zsh/vendor-completions/_veltrix-cli \
  /usr/share/veltrix/translations/veltrix_fr.qm \
  /usr/share/doc/veltrix/copyright /usr/share/doc/veltrix/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
# A private library: no development link, no headers, nothing outside /usr.
grep -E '^/usr/include/|libtagrelay\.so$|^/(etc|opt|usr/local)/' <<<"$contents" && fail "holds files it should not"

depends=$(dpkg-deb --field "$deb" Depends)
for dependency in libimage-exiftool-perl libqt6svg6 'libmediainfo0v5' 'libexiv2-27' 'libheif1' 'libavcodec59' 'libswscale6' \
  'libavformat59' 'libavutil57' 'libqt6widgets6' 'libc6'; do
  grep -q "$dependency" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
apt-get --simulate --quiet install "./$deb" >/dev/null || fail "apt-get cannot satisfy the dependencies"

lintian_out=$(lintian --fail-on error --display-info "$deb" 2>&1) || fail "lintian reports errors"
grep -v 'running with root privileges' <<<"$lintian_out" >&2 || true

# Install and purge in a throwaway root; only dpkg's own database may remain.
root=$(mktemp -d)
trap 'rm -rf "$root" "$root.log"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
dpkg_root=("${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless)
# Its dependencies are absent there: dpkg's complaints about them are expected, kept for a failure.
"${dpkg_root[@]}" --install "$deb" >"$root.log" 2>&1 || fail "dpkg cannot install it: $(cat "$root.log")"
[ -x "$root/usr/bin/veltrix-cli" ] || fail "nothing installed in the throwaway root"
"${dpkg_root[@]}" --purge veltrix >"$root.log" 2>&1 || fail "dpkg cannot purge it: $(cat "$root.log")"
rm -f "$root.log"
left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/log' ! -path './var/lib/dpkg*')
[ -z "$left" ] || fail "left behind after purge: $left"

[ "$failed" -eq 0 ] && echo "check-package: $deb is fine ($(wc -l <<<"$contents") entries)" >&2
exit "$failed"
