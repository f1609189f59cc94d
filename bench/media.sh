#!/usr/bin/env bash
# Per-file time of veltrix-cli (full media report) against the mediainfo program on the media
# fixtures, in the same run, two ways: one process per file (start-up included), and one process
# over every file given ROUNDS times (the steady cost of a file). Prints the means and ratios.
# Usage: bench/media.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-20}
cli=$build/bin/veltrix-cli
[ -x "$cli" ] || cmake --build "$build" --target veltrix-cli >/dev/null
command -v mediainfo >/dev/null || { echo "mediainfo is not installed" >&2; exit 2; }
files=(tests/fixtures/media/*.{mp4,mkv,mp3,wav})

per_process() {  # seconds per file, one process per file
  local s e
  s=$(date +%s.%N)
  for _ in $(seq "$rounds"); do for f in "${files[@]}"; do "$@" "$f" >/dev/null 2>&1; done; done
  e=$(date +%s.%N)
  echo "($e - $s) / ($rounds * ${#files[@]})" | bc -l
}
one_process() {  # seconds per file, every file ROUNDS times in one process
  local s e all=()
  for _ in $(seq "$rounds"); do all+=("${files[@]}"); done
  s=$(date +%s.%N)
  "$@" "${all[@]}" >/dev/null 2>&1
  e=$(date +%s.%N)
  echo "($e - $s) / ${#all[@]}" | bc -l
}
ms() { echo "$1 * 1000" | bc -l; }

per_process "$cli" --quiet >/dev/null  # warm the caches
for mode in per_process one_process; do
  ours=$($mode "$cli" --quiet)
  peer=$($mode mediainfo)
  printf '%-12s veltrix-cli %.2f ms/file, mediainfo %.2f ms/file, ratio %.2f\n' \
    "$mode" "$(ms "$ours")" "$(ms "$peer")" "$(echo "$ours / $peer" | bc -l)"
done
