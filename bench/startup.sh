#!/usr/bin/env bash
# One file, one process: `veltrix-cli -f summary FILE` (through its helper, the default, and with
# --in-process) against `mediainfo FILE` for a media file and `exiv2 -pa FILE` for a JPEG, ROUNDS
# runs each, alternating, in the same run. Prints the mean wall time and the mean processor time
# (user and system, the launcher and helpers included) and their ratios. Goals: media <= 1.0,
# JPEG <= 1.5 (wall).
# Usage: bench/startup.sh [BUILD_DIR] [ROUNDS] [MEDIA_FILE] [JPEG_FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-20}
media=${3:-$(find /tmp/veltrix-bench-corpus/media -name '*.flac' 2>/dev/null | sort | head -1)}
jpeg=${4:-tests/fixtures/image/camera.jpg}
[ -n "$media" ] || media=tests/fixtures/media/song.m4a
cli=$build/bin/veltrix-cli
[ -x "$cli" ] || { echo "no $cli" >&2; exit 2; }

# "wall cpu" in ms, summed over the rounds into the named accumulators.
declare -A wall cpu
run() {
  local key=$1
  shift
  /usr/bin/time -f '%e %U %S' -o /tmp/veltrix-bench-time "$@" >/dev/null 2>&1 || true
  read -r e u s </tmp/veltrix-bench-time
  wall[$key]=$(echo "${wall[$key]:-0} + $e * 1000" | bc -l)
  cpu[$key]=$(echo "${cpu[$key]:-0} + ($u + $s) * 1000" | bc -l)
}
cat "$media" "$jpeg" >/dev/null
for _ in $(seq "$rounds"); do
  run mi mediainfo "$media"
  run cm "$cli" -f summary "$media"
  run im "$cli" --in-process -f summary "$media"
  run ex exiv2 -pa "$jpeg"
  run cj "$cli" -f summary "$jpeg"
  run ij "$cli" --in-process -f summary "$jpeg"
done
mean() { echo "$1 / $rounds" | bc -l; }
line() {  # label, ours, peer, goal
  printf '%-34s wall %6.1f ms  cpu %6.1f ms  ratio wall %.2f  cpu %.2f  (goal <= %s)\n' "$1" \
    "$(mean "${wall[$2]}")" "$(mean "${cpu[$2]}")" "$(echo "${wall[$2]} / ${wall[$3]}" | bc -l)" \
    "$(echo "${cpu[$2]} / ${cpu[$3]}" | bc -l)" "$4"
}
printf 'media file: %s\nJPEG: %s\n' "$media" "$jpeg"
printf '%-34s wall %6.1f ms  cpu %6.1f ms\n' "mediainfo" "$(mean "${wall[mi]}")" "$(mean "${cpu[mi]}")"
line "veltrix-cli -f summary (helper)" cm mi 1.0
line "veltrix-cli -f summary --in-process" im mi 1.0
printf '%-34s wall %6.1f ms  cpu %6.1f ms\n' "exiv2 -pa" "$(mean "${wall[ex]}")" "$(mean "${cpu[ex]}")"
line "veltrix-cli -f summary (helper)" cj ex 1.5
line "veltrix-cli -f summary --in-process" ij ex 1.5
