#!/usr/bin/env bash
# Cost of the analyzer helper: `veltrix-cli -f summary` over the benchmark corpus
# (bench/make-corpus.sh) through the helper (the default) and with --in-process, with 1 and 2
# threads, alternating, best of ROUNDS runs each. Same run, ratios.
# Usage: bench/analyzer.sh [CORPUS] [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
rounds=${3:-5}
cli=$build/bin/veltrix-cli
[ -d "$corpus" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
[ -x "$build/libexec/veltrix/veltrix-analyzer" ] || { echo "no helper in $build: build veltrix-analyzer" >&2; exit 2; }

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
least() { printf '%s\n' "$@" | sort -g | head -1; }
find "$corpus" -type f -exec cat {} + >/dev/null  # every run reads from the page cache
files=$(find "$corpus" -type f | wc -l)

for threads in 1 2; do
  helped=() direct=()
  for ((i = 0; i < rounds; i++)); do
    helped+=("$(seconds "$cli" --quiet -f summary --threads "$threads" "$corpus")")
    direct+=("$(seconds "$cli" --quiet -f summary --threads "$threads" --in-process "$corpus")")
  done
  h=$(least "${helped[@]}") d=$(least "${direct[@]}")
  printf '%d files, %d thread(s): helper %.2f s, in process %.2f s, ratio %.3f (goal <= 1.05)\n' \
    "$files" "$threads" "$h" "$d" "$(echo "$h / $d" | bc -l)"
done
