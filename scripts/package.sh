#!/usr/bin/env bash
# Writes dist/veltrix_<version>_<arch>.deb from the release build tree, build/: configures it when
# needed and builds what the package holds (nothing when it is up to date), then lets CPack install
# that tree into a staging folder and make the package; the package never costs another build.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/ensure-packages.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset release >/dev/null
fi
cmake --build build -j "$(nproc)" --target veltrix_installed_files >&2

rm -f dist/veltrix_*.deb
cpack --config build/CPackConfig.cmake -G DEB >&2
rm -rf dist/_CPack_Packages
ls dist/veltrix_*.deb
