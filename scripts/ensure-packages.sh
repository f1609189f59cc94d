#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Veltrix need, asking
# dpkg first so that a machine that has them all is left untouched (no apt-get update).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-l10n-tools qt6-tools-dev qt6-svg-dev libqt6svg6
  libmediainfo-dev libexiv2-dev libheif-dev libimage-exiftool-perl
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  liblcms2-dev libssl-dev libplist-dev nlohmann-json3-dev libglib2.0-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev mediainfo exiv2 ffmpeg
  xvfb xauth desktop-file-utils appstream
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n help2man scdoc
  dpkg-dev lintian bash-completion
  clang-14 libclang-rt-14-dev clang-format
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
