#!/usr/bin/env bash
# Cost of the analyzer helper: `veltrix-cli -f summary` over the benchmark corpus
# (bench/make-corpus.sh) through the helper (the default) and with --in-process, with 1 and 2
# threads, alternating, best of ROUNDS runs each: wall time, and processor time of the program
# with its helpers (steadier on a loaded machine). Same run, ratios.
# Usage: bench/analyzer.sh [CORPUS] [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
rounds=${3:-5}
cli=$build/bin/veltrix-cli
[ -d "$corpus" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
[ -x "$build/libexec/veltrix/veltrix-analyzer" ] || { echo "no helper in $build: build veltrix-analyzer" >&2; exit 2; }

# "wall cpu" of one run; the helpers are reaped by veltrix-cli, so their time counts as its children's.
measure() { /usr/bin/time -f '%e %U %S' -o /tmp/veltrix-bench-time "$@" >/dev/null 2>&1 || true
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' /tmp/veltrix-bench-time; }
least() { printf '%s\n' "$@" | sort -g | head -1; }
find "$corpus" -type f -exec cat {} + >/dev/null  # every run reads from the page cache
files=$(find "$corpus" -type f | wc -l)

for threads in 1 2; do
  hw=() hc=() dw=() dc=()
  for ((i = 0; i < rounds; i++)); do
    read -r w c < <(measure "$cli" --quiet -f summary --threads "$threads" "$corpus")
    hw+=("$w") hc+=("$c")
    read -r w c < <(measure "$cli" --quiet -f summary --threads "$threads" --in-process "$corpus")
    dw+=("$w") dc+=("$c")
  done
  h=$(least "${hw[@]}") d=$(least "${dw[@]}") hcpu=$(least "${hc[@]}") dcpu=$(least "${dc[@]}")
  printf '%d files, %d thread(s): wall helper %.2f s, in process %.2f s, ratio %.3f (goal <= 1.05);' \
    "$files" "$threads" "$h" "$d" "$(echo "$h / $d" | bc -l)"
  printf ' processor time %.2f s vs %.2f s, ratio %.3f\n' \
    "$hcpu" "$dcpu" "$(echo "$hcpu / $dcpu" | bc -l)"
done
