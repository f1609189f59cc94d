#!/usr/bin/env bash
# MD5 + SHA-1 of one 1 GiB file: FileHash's single pass against md5sum followed by sha1sum,
# all on the same warm file in the same run. Prints each median and the ratio (goal: <= 0.6).
# Usage: bench/filehash.sh [BUILD_DIR]   (default: build, the release preset's folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/bench/bench_filehash" ] || cmake --build "$build" --target bench_filehash >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/one-gib.bin
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$file"
cat "$file" >/dev/null  # both sides read from the page cache

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }

ours=() peers=()
for _ in 1 2 3 4 5; do
  ours+=("$(seconds "$build/bench/bench_filehash" "$file")")
  m=$(seconds md5sum "$file"); s=$(seconds sha1sum "$file")
  peers+=("$(echo "$m + $s" | bc -l)")
done
o=$(median "${ours[@]}"); p=$(median "${peers[@]}")
printf 'FileHash MD5+SHA-1, one pass: %.2f s\n' "$o"
printf 'md5sum + sha1sum:             %.2f s\n' "$p"
printf 'ratio: %.2f (goal <= 0.60)\n' "$(echo "$o / $p" | bc -l)"
