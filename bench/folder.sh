#!/usr/bin/env bash
# A folder of over 1,000 mixed files (bench/make-corpus.sh: generated media and images, the sample
# camera, raw, HEIF and media files): `veltrix-cli -f summary --threads 2` over the folder against
# (a) one `exiftool -j -r` run over it, and (b) `exiv2 -pa` over the images plus
# `mediainfo --Output=JSON` over the rest, one process each. A peer that hangs or crashes on a file
# is given TIMEOUT seconds; its hangs and crashes are counted. Goals: <= 0.5 of (a), <= 1.0 of (b).
# Same run; best of ROUNDS for each side.
# Usage: bench/folder.sh [CORPUS] [BUILD_DIR] [ROUNDS] [TIMEOUT]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
rounds=${3:-3}
limit=${4:-60}
cli=$build/bin/veltrix-cli
[ -d "$corpus" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
mapfile -t all < <(find "$corpus" -type f | sort)
images=() others=()
for f in "${all[@]}"; do
  case "${f,,}" in
    *.jpg | *.jpeg | *.tif | *.tiff | *.png | *.webp | *.heic | *.avif | *.cr2 | *.cr3 | *.crw | *.nef | *.nrw | *.raf | \
      *.orf | *.pef | *.rw2 | *.dng | *.arw | *.srw | *.mrw | *.x3f | *.psd | *.gif | *.jp2 | *.jxl | *.exv | *.xmp)
      images+=("$f") ;;
    *) others+=("$f") ;;
  esac
done
find "$corpus" -type f -exec cat {} + >/dev/null  # every side reads from the page cache

failed=$(mktemp)
trap 'rm -f "$failed"' EXIT
# Seconds of one run; a run the limit ended, or a crash, is counted (in a file: this runs in a subshell).
seconds() {
  local s e rc=0
  s=$(date +%s.%N)
  timeout -s KILL "$limit" "$@" >/dev/null 2>&1 || rc=$?
  e=$(date +%s.%N)
  if [ "$rc" -gt 128 ] && [ "$rc" -lt 160 ]; then echo "$*" >>"$failed"; fi # killed by the limit or a signal
  echo "$e - $s" | bc -l
}
least() { printf '%s\n' "$@" | sort -g | head -1; }
ours=() tool=() pair=()
for _ in $(seq "$rounds"); do
  ours+=("$(seconds "$cli" --quiet -f summary --threads 2 "$corpus")")
  tool+=("$(seconds exiftool -j -r -q -q "$corpus")")
  pair+=("$(echo "$(seconds exiv2 -pa "${images[@]}") + $(seconds mediainfo --Output=JSON "${others[@]}")" | bc -l)")
done
o=$(least "${ours[@]}") t=$(least "${tool[@]}") p=$(least "${pair[@]}")
printf 'files: %d (%d for exiv2, %d for mediainfo)\n' "${#all[@]}" "${#images[@]}" "${#others[@]}"
printf 'veltrix-cli -f summary --threads 2: %.2f s\n' "$o"
printf 'exiftool -j -r (one run):           %.2f s, ratio %.2f (goal <= 0.5)\n' "$t" "$(echo "$o / $t" | bc -l)"
printf 'exiv2 -pa + mediainfo:              %.2f s, ratio %.2f (goal <= 1.0)\n' "$p" "$(echo "$o / $p" | bc -l)"
printf 'runs ended by the %d s limit or a crash: %d\n' "$limit" "$(wc -l <"$failed")"
