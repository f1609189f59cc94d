#!/usr/bin/env bash
# Installs what is missing, builds the release preset, and opens Veltrix on the given paths.
#   ./run.sh [PATH...]          the window (veltrix-cli until the window is built)
#   ./run.sh --cli ARGS...      veltrix-cli
set -euo pipefail
cd "$(dirname "$0")"

./scripts/ensure-packages.sh
{
  cmake --preset release >/dev/null
  cmake --build --preset release
} >&2

if [ "${1:-}" = --cli ]; then
  shift
  exec build/bin/veltrix-cli "$@"
fi
if [ -x build/bin/veltrix ]; then
  exec build/bin/veltrix "$@"
fi
exec build/bin/veltrix-cli "$@"
