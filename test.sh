#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the release build
# with all labels and its Debian package, then the non-GUI tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short run of every fuzz target (scripts/fuzz.sh;
# VELTRIX_FUZZ_SECONDS per target, default 15).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh
./scripts/check-format.sh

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

echo "== fuzz: build and run every target" >&2
./scripts/fuzz.sh "${VELTRIX_FUZZ_SECONDS:-15}"
