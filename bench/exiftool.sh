#!/usr/bin/env bash
# Per-file time of the stay-open ExifTool path (`veltrix-cli --engine exiftool`, one process, with
# one worker and with two, each worker with its own stay-open ExifTool) against one run of
# `exiftool -json -l -G:0:1:2:4 -D -a` over the same file list, in the same run. The files: the
# media files of the benchmark corpus (bench/make-corpus.sh) when CORPUS is given, else the media
# fixtures given ROUNDS times. Goal: two workers <= 0.6 of the one ExifTool run. With REPEATS
# above 1 the three runs are taken that many times in turn, each turn giving its own ratios; the
# summary then takes each run's shortest and median time over the turns and the ratios of those,
# as a burst of other work on the machine lengthens single runs at random. A fourth run gives the
# floor of two workers: two bare stay-open ExifTools, each fed every other file by an argument
# file with the same options and trailer as Veltrix's requests, nothing else running.
# Usage: bench/exiftool.sh [BUILD_DIR] [ROUNDS] [CORPUS] [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-10}
corpus=${3:-}
repeats=${4:-1}
cli=$build/bin/veltrix-cli
[ -x "$cli" ] || cmake --build "$build" --target veltrix-cli >/dev/null
files=()
if [ -n "$corpus" ]; then
  mapfile -t files < <(find "$corpus/media" -type f | sort)
else
  for _ in $(seq "$rounds"); do files+=(tests/fixtures/media/*.{mp4,mkv,mp3,wav}); done
fi

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
cat "${files[@]}" >/dev/null
"$cli" --quiet --engine exiftool "${files[@]:0:4}" >/dev/null 2>&1  # warm the caches
n=${#files[@]}
ms() { echo "$1 * 1000 / $n" | bc -l; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in "${!files[@]}"; do
  printf '%s\n-json\n-l\n-G:0:1:2:4\n-D\n-a\n-echo4\n{ready}\n-execute\n' "${files[$i]}" >>"$work/args-$((i % 2))"
done
printf -- '-stay_open\nfalse\n' | tee -a "$work/args-0" >>"$work/args-1"
bare_pair() {
  exiftool -stay_open true -@ "$work/args-0" >/dev/null 2>&1 &
  exiftool -stay_open true -@ "$work/args-1" >/dev/null 2>&1
  wait
}
ones=() twos=() peers=() floors=()
for turn in $(seq "$repeats"); do
  one=$(seconds "$cli" --quiet --engine exiftool --threads 1 "${files[@]}")
  two=$(seconds "$cli" --quiet --engine exiftool --threads 2 "${files[@]}")
  peer=$(seconds exiftool -json -l -G:0:1:2:4 -D -a "${files[@]}")
  floor=$(seconds bare_pair)
  ones+=("$one") twos+=("$two") peers+=("$peer") floors+=("$floor")
  if [ "$repeats" -gt 1 ]; then
    printf 'turn %d (load %s): 1 worker %.1f, 2 workers %.1f, exiftool %.1f, 2 bare %.1f ms per file; ratios %.2f / %.2f / %.2f\n' \
      "$turn" "$(cut -d' ' -f1 /proc/loadavg)" "$(ms "$one")" "$(ms "$two")" "$(ms "$peer")" "$(ms "$floor")" \
      "$(echo "$one / $peer" | bc -l)" "$(echo "$two / $peer" | bc -l)" "$(echo "$floor / $peer" | bc -l)"
  fi
done
pick() { # the shortest (k = 0) or median time of a list
  local k=$1
  shift
  printf '%s\n' "$@" | sort -g | sed -n "$((k + 1))p"
}
report() {
  local k=$1 one two peer floor
  one=$(pick "$k" "${ones[@]}") two=$(pick "$k" "${twos[@]}") peer=$(pick "$k" "${peers[@]}")
  floor=$(pick "$k" "${floors[@]}")
  printf 'veltrix-cli --engine exiftool, 1 worker:  %.1f ms per file, ratio %.2f\n' "$(ms "$one")" \
    "$(echo "$one / $peer" | bc -l)"
  printf 'veltrix-cli --engine exiftool, 2 workers: %.1f ms per file, ratio %.2f (goal <= 0.6)\n' "$(ms "$two")" \
    "$(echo "$two / $peer" | bc -l)"
  printf 'exiftool -json (one run):                 %.1f ms per file (%d files)\n' "$(ms "$peer")" "$n"
  printf 'two bare stay-open ExifTools (the floor):  %.1f ms per file, ratio %.2f\n' "$(ms "$floor")" \
    "$(echo "$floor / $peer" | bc -l)"
}
if [ "$repeats" -gt 1 ]; then
  echo "shortest of $repeats:"
  report 0
  echo "median of $repeats:"
  report $(((repeats - 1) / 2))
else
  report 0
fi
