#!/usr/bin/env bash
# Throughput on the benchmark corpus (bench/make-corpus.sh): `veltrix-cli -f summary` over the
# whole corpus with 1 and with 2 threads, against the peers each run once over their files:
# `mediainfo --Output=JSON` on the media files plus `exiv2 -pa` on the images. Same run, ratios.
# Usage: bench/throughput.sh [CORPUS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
cli=$build/bin/veltrix-cli
[ -d "$corpus" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
mapfile -t media < <(find "$corpus/media" -type f | sort)
mapfile -t images < <(find "$corpus/images" -type f | sort)

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
cat "${media[@]}" "${images[@]}" >/dev/null  # every side reads from the page cache
peers=$(echo "$(seconds mediainfo --Output=JSON "${media[@]}") + $(seconds exiv2 -pa "${images[@]}")" | bc -l)
one=$(seconds "$cli" --quiet -f summary --threads 1 "$corpus")
two=$(seconds "$cli" --quiet -f summary --threads 2 "$corpus")
printf 'files: %d media, %d images\n' "${#media[@]}" "${#images[@]}"
printf 'peers (mediainfo --Output=JSON + exiv2 -pa): %.2f s\n' "$peers"
printf 'veltrix-cli -f summary, 1 thread:  %.2f s, ratio %.2f (goal <= 1.3)\n' "$one" "$(echo "$one / $peers" | bc -l)"
printf 'veltrix-cli -f summary, 2 threads: %.2f s, ratio %.2f (goal <= 0.8)\n' "$two" "$(echo "$two / $peers" | bc -l)"
