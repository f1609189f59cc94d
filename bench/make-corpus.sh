#!/usr/bin/env bash
# Generates the benchmark corpus: several hundred small media files of varied containers and
# codecs (ffmpeg) and several hundred images (ImageMagick, exiftool), into OUT (default
# /tmp/veltrix-bench-corpus), outside the repository; with the sample files of SAMPLES (default
# ../shared/corpus) also their camera JPEGs, raw files, HEIF and media files, copied into
# OUT/camera/ (read there, never changed) so that the folder holds over 1,000 mixed files. Needs
# ffmpeg, imagemagick and libimage-exiftool-perl
# (apt-get install ffmpeg imagemagick libimage-exiftool-perl).
# Usage: bench/make-corpus.sh [OUT] [MEDIA_COUNT] [IMAGE_COUNT] [SAMPLES]
set -euo pipefail
out=${1:-/tmp/veltrix-bench-corpus}
media_count=${2:-420}
image_count=${3:-400}
samples=${4:-$(dirname "$0")/../../shared/corpus}
for tool in ffmpeg convert exiftool; do
  command -v "$tool" >/dev/null || { echo "make-corpus: $tool is missing" >&2; exit 2; }
done
mkdir -p "$out/media" "$out/images"
ff() { ffmpeg -v error -y -nostdin "$@"; }

# container, video codec options, audio codec options
variants=(
  "mp4|-c:v libx264 -preset ultrafast -pix_fmt yuv420p|-c:a aac -b:a 48k"
  "mkv|-c:v libx264 -preset ultrafast -pix_fmt yuv420p|-c:a libvorbis -q:a 1"
  "mov|-c:v mpeg4 -q:v 8|-c:a aac -b:a 48k"
  "avi|-c:v mpeg4 -q:v 8|-c:a libmp3lame -b:a 48k"
  "webm|-c:v libvpx -b:v 100k -deadline realtime|-c:a libopus -b:a 32k"
  "ts|-c:v mpeg2video -q:v 8|-c:a mp2 -b:a 64k"
  "mp3||-c:a libmp3lame -b:a 32k"
  "flac||-c:a flac"
  "ogg||-c:a libvorbis -q:a 1"
  "wav||-c:a pcm_s16le"
  "m4a||-c:a aac -b:a 48k"
  "opus||-c:a libopus -b:a 24k"
)
for i in $(seq 1 "$media_count"); do
  IFS='|' read -r ext vopts aopts <<<"${variants[$(( (i - 1) % ${#variants[@]} ))]}"
  target=$out/media/clip-$i.$ext
  [ -s "$target" ] && continue
  freq=$((200 + (i * 37) % 800))
  if [ -n "$vopts" ]; then
    # shellcheck disable=SC2086
    ff -f lavfi -i "testsrc=size=$((64 + (i % 4) * 32))x$((48 + (i % 3) * 24)):rate=$((12 + i % 13)):duration=1" \
       -f lavfi -i "sine=frequency=$freq:duration=1" $vopts $aopts -metadata title="Clip $i" "$target"
  else
    # shellcheck disable=SC2086
    ff -f lavfi -i "sine=frequency=$freq:duration=1" $aopts -metadata title="Tone $i" "$target"
  fi
done

formats=(jpg jpg jpg png tif webp)
makes=(Canon NIKON SONY FUJIFILM Panasonic OLYMPUS)
for i in $(seq 1 "$image_count"); do
  ext=${formats[$(( (i - 1) % ${#formats[@]} ))]}
  target=$out/images/photo-$i.$ext
  [ -s "$target" ] && continue
  convert -size "$((80 + i % 5 * 40))x$((60 + i % 4 * 30))" "plasma:fractal" -seed "$i" "$target"
  if [ "$ext" = jpg ] || [ "$ext" = tif ]; then
    exiftool -q -overwrite_original \
      "-Make=${makes[$((i % ${#makes[@]}))]}" "-Model=Model $((i % 17))" "-FNumber=$((2 + i % 6)).8" \
      "-ExposureTime=1/$((60 + i % 500))" "-ISO=$((100 * (1 + i % 32)))" "-DateTimeOriginal=2024:01:$((1 + i % 28)) 10:00:00" \
      "-GPSLatitude=$((i % 80)).5" "-GPSLatitudeRef=N" "-GPSLongitude=$((i % 170)).25" "-GPSLongitudeRef=E" \
      "-Keywords=bench" "-Keywords=photo $i" "-XMP-dc:Creator=Bench $i" "$target"
  fi
done
if [ -d "$samples/camera-and-media" ]; then
  mkdir -p "$out/camera"
  cp -n "$samples"/camera-and-media/* "$samples"/heif/* "$out/camera/" 2>/dev/null || true
fi
echo "$(find "$out/media" -type f | wc -l) media files, $(find "$out/images" -type f | wc -l) images and" \
  "$(find "$out/camera" -type f 2>/dev/null | wc -l) sample files in $out"
