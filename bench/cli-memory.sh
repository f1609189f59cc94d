#!/usr/bin/env bash
# Resident memory of a command-line run as the list grows: peak RSS of
# `veltrix-cli -f summary --threads 2` (to /dev/null) over COUNTS files, hard links to the
# benchmark corpus (bench/make-corpus.sh) made in a scratch folder next to it. Results written are
# let go, so the figure should stay nearly flat: what remains per file is its list entry (paths).
# The same with -f json, which is written whole at the end, for comparison.
# Usage: bench/cli-memory.sh [CORPUS] [BUILD_DIR] [COUNTS...]   (default counts: 1000 10000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 10000 100000)
cli=$build/bin/veltrix-cli
[ -d "$corpus" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
mapfile -t files < <(find "$corpus" -type f \( -path '*/media/*' -o -path '*/images/*' \) | sort)
scratch=$(mktemp -d "${corpus%/}-links.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
made=0
printf '%8s  %14s  %14s\n' files 'summary KiB' 'json KiB'
for count in "${counts[@]}"; do
  while [ "$made" -lt "$count" ]; do
    f=${files[$((made % ${#files[@]}))]}
    dir=$scratch/$((made / 1000))
    mkdir -p "$dir"
    ln "$f" "$dir/$made-${f##*/}"
    made=$((made + 1))
  done
  summary=$(peak_kib "$cli" --quiet -f summary --threads 2 "$scratch")
  json=$(peak_kib "$cli" --quiet -f json --threads 2 "$scratch")
  printf '%8d  %14d  %14d\n' "$count" "$summary" "$json"
done
