#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build with all labels and
# its Debian package, then the non-GUI tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh

jobs=$(nproc)
for preset in release asan; do
  echo "== $preset: configure and build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests" >&2
  ctest --preset "$preset" --output-on-failure -j "$jobs"
  if [ "$preset" = release ]; then
    echo "== release: Debian package from this build, its contents, lintian, install and purge" >&2
    ./scripts/package.sh >/dev/null
    ./scripts/check-package.sh
  fi
done
