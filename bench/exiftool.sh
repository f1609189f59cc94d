#!/usr/bin/env bash
# Per-file time of the stay-open ExifTool path (`veltrix-cli --engine exiftool` over the media
# fixtures given ROUNDS times, one process) against one run of
# `exiftool -json -l -G:0:1:2:4 -D -a` over the same file list, in the same run.
# Usage: bench/exiftool.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-10}
cli=$build/bin/veltrix-cli
[ -x "$cli" ] || cmake --build "$build" --target veltrix-cli >/dev/null
files=()
for _ in $(seq "$rounds"); do files+=(tests/fixtures/media/*.{mp4,mkv,mp3,wav}); done

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
"$cli" --quiet --engine exiftool "${files[@]:0:4}" >/dev/null 2>&1  # warm the caches
ours=$(seconds "$cli" --quiet --engine exiftool "${files[@]}")
peer=$(seconds exiftool -json -l -G:0:1:2:4 -D -a "${files[@]}")
n=${#files[@]}
printf 'veltrix-cli --engine exiftool: %.1f ms per file\n' "$(echo "$ours * 1000 / $n" | bc -l)"
printf 'exiftool -json (one run):      %.1f ms per file\n' "$(echo "$peer * 1000 / $n" | bc -l)"
printf 'ratio: %.2f (%d files)\n' "$(echo "$ours / $peer" | bc -l)" "$n"
