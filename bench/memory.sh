#!/usr/bin/env bash
# Resident memory per kept result: peak RSS of `veltrix-cli -f summary -o FILE` over the benchmark
# corpus repeated until about 10,000 files, less the peak RSS for one file, divided by the count.
# Usage: bench/memory.sh [CORPUS] [BUILD_DIR] [FILES]
#
# With --again: resident memory over hours of use (bench/memory_bench.cpp). FILES (default 10,000)
# links to the corpus's media and images (default: the test fixtures) are analysed through the
# helpers and kept as the window keeps them, the list is cleared, and the same files are analysed
# again; then the same with new names for every pass, as when other files are opened. Goal: the
# resident memory after the last pass within 10% of the first.
# Usage: bench/memory.sh --again [BUILD_DIR] [FILES] [PASSES] [CORPUS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --again ]; then
  build=${2:-build}
  files=${3:-10000}
  passes=${4:-2}
  shift $(($# < 5 ? $# : 4))
  ninja -C "$build" bench_memory >/dev/null
  echo "same names:"
  "$build/bench/bench_memory" --files "$files" --passes "$passes" "$@" 2>/dev/null
  echo "new names every pass:"
  "$build/bench/bench_memory" --files "$files" --passes "$passes" --fresh-names "$@" 2>/dev/null
  exit 0
fi
corpus=${1:-/tmp/veltrix-bench-corpus}
build=${2:-build}
target=${3:-10000}
cli=$build/bin/veltrix-cli
[ -d "$corpus" ] || { echo "no corpus at $corpus: run bench/make-corpus.sh first" >&2; exit 2; }
mapfile -t files < <(find "$corpus" -type f | sort)
list=()
while [ ${#list[@]} -lt "$target" ]; do list+=("${files[@]}"); done
list=("${list[@]:0:$target}")

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
# Into a file: a run to standard output lets each result go once written, one into a file keeps
# them all to the end (its summary text, about 1 KB per file, counts too).
out=$(mktemp)
trap 'rm -f "$out"' EXIT
base=$(peak_kib "$cli" --quiet -f summary -o "$out" "${files[0]}")
full=$(peak_kib "$cli" --quiet -f summary -o "$out" "${list[@]}")
printf 'peak RSS: %d KiB for one file, %d KiB for %d files\n' "$base" "$full" "${#list[@]}"
printf 'per file: %.1f KB (goal <= 15 KB)\n' "$(echo "($full - $base) * 1024 / 1000 / ${#list[@]}" | bc -l)"
