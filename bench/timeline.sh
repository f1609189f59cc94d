#!/usr/bin/env bash
# The stream timeline (veltrix-cli --timeline) against ffprobe listing the same packets
# (-show_entries packet=stream_index,size,pts_time,flags -of csv), on the same files in the same
# run: a 90-second 720p H.264/AAC file, a one-hour MP3, and a file of more than 1 GB made by
# repeating the 720p one. Prints the best of ROUNDS wall times of each program per file, the ratio,
# and the largest resident set (max RSS, /usr/bin/time -v) of each. veltrix-cli runs the engine in
# a helper (the default) and in its own process (--in-process, one process to measure).
# The files are made in a temporary folder, removed at the end. Needs ffmpeg, ffprobe, GNU time.
# Usage: bench/timeline.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
cli=$(cd "$build" && pwd)/bin/veltrix-cli
[ -x "$cli" ] || cmake --build "$build" --target veltrix-cli veltrix-analyzer >/dev/null
for tool in ffmpeg ffprobe /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -v error -y -nostdin "$@"; }

echo "Making the files in $work..." >&2
ff -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=90" -f lavfi -i "sine=frequency=440:duration=90" \
   -c:v libx264 -preset ultrafast -crf 18 -g 60 -pix_fmt yuv420p -c:a aac -b:a 128k "$work/video-720p-90s.mp4"
ff -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=3600" -c:a libmp3lame -b:a 128k "$work/audio-1h.mp3"
size=$(stat -c %s "$work/video-720p-90s.mp4")
loops=$(( (1100 * 1024 * 1024) / size ))
ff -stream_loop "$loops" -i "$work/video-720p-90s.mp4" -c copy "$work/large.mkv"
files=("$work/video-720p-90s.mp4" "$work/audio-1h.mp3" "$work/large.mkv")

best_time() {  # the shortest wall time of ROUNDS runs, in seconds
  local best="" s e t
  for _ in $(seq "$rounds"); do
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
max_rss() {  # kilobytes
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

printf '%-22s %9s %10s %10s %9s %9s %12s %12s %12s\n' file size veltrix ffprobe ratio in-proc \
  "RSS helper" "RSS in-proc" "RSS ffprobe"
for f in "${files[@]}"; do
  cat "$f" >/dev/null  # the same warm page cache for both
  ours=$(best_time "$cli" --quiet --timeline "$f")
  inproc=$(best_time "$cli" --quiet --in-process --timeline "$f")
  peer=$(best_time ffprobe -v error -show_entries packet=stream_index,size,pts_time,flags -of csv "$f")
  printf '%-22s %8.0fM %9.2fs %9.2fs %9.2f %8.2fs %10s K %10s K %10s K\n' "$(basename "$f")" \
    "$(echo "$(stat -c %s "$f") / 1048576" | bc -l)" "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)" "$inproc" \
    "$(max_rss "$cli" --quiet --timeline "$f")" "$(max_rss "$cli" --quiet --in-process --timeline "$f")" \
    "$(max_rss ffprobe -v error -show_entries packet=stream_index,size,pts_time,flags -of csv "$f")"
done
