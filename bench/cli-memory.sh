#!/usr/bin/env bash
# Resident memory of a command-line run as the list grows: peak RSS of `veltrix-cli --threads 2`
# over at least COUNTS files (whole copies, as hard links, of the generated media and images of the
# benchmark corpus of bench/make-corpus.sh, made in a scratch folder next to it), writing a summary and JSON to standard output, which go out as the results
# come and let each result go, and JSON into a file with -o, which is written whole at the end.
# The streamed runs should stay nearly flat: what remains per file is its list entry (paths). The
# JSON file is left out above 20,000 files (it would take gigabytes).
# Usage: bench/cli-memory.sh [CORPUS] [BUILD_DIR] [COUNTS...]   (default counts: 1000 10000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 10000 100000)
cli=$build/bin/veltrix-cli
[ -d "$corpus/media" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
scratch=$(mktemp -d "${corpus%/}-links.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
per_copy=$(find "$corpus/media" "$corpus/images" -type f | wc -l)

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
copies=0
printf '%8s  %16s  %16s  %16s\n' files 'summary KiB' 'json KiB' 'json -o KiB'
for count in "${counts[@]}"; do
  while [ $((copies * per_copy)) -lt "$count" ]; do
    mkdir -p "$scratch/all/$copies"
    cp -al "$corpus/media" "$corpus/images" "$scratch/all/$copies/"
    copies=$((copies + 1))
  done
  summary=$(peak_kib "$cli" --quiet -f summary --threads 2 "$scratch/all")
  json=$(peak_kib "$cli" --quiet -f json --threads 2 "$scratch/all")
  whole=-
  if [ $((copies * per_copy)) -le 20000 ]; then # beyond, gigabytes
    whole=$(peak_kib "$cli" --quiet -f json --threads 2 -o "$scratch/out.json" "$scratch/all")
  fi
  printf '%8d  %16s  %16s  %16s\n' "$((copies * per_copy))" "$summary" "$json" "$whole"
done
