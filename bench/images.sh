#!/usr/bin/env bash
# Per-file time of `veltrix-cli` (full report through the image engine) against `exiv2 -pa` on
# the still images and raw files of ../shared/corpus (or the image fixtures when it is absent),
# each run once over the whole list (given ROUNDS times), in the same run.
# Usage: bench/images.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
cli=$build/bin/veltrix-cli
[ -x "$cli" ] || cmake --build "$build" --target veltrix-cli >/dev/null
command -v exiv2 >/dev/null || { echo "exiv2 is not installed" >&2; exit 2; }
corpus=../shared/corpus/camera-and-media
if [ -d "$corpus" ]; then
  mapfile -t images < <(find "$corpus" -maxdepth 1 -type f \
    \( -iname '*.jpg' -o -iname '*.tif' -o -iname '*.png' -o -iname '*.cr2' -o -iname '*.nef' -o -iname '*.dng' \
       -o -iname '*.rw2' -o -iname '*.raf' -o -iname '*.mrw' -o -iname '*.psd' -o -iname '*.webp' \) | sort)
else
  images=(tests/fixtures/image/*.{jpg,png,tif})
fi
files=()
for _ in $(seq "$rounds"); do files+=("${images[@]}"); done

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
"$cli" --quiet "${images[@]}" >/dev/null 2>&1 || true  # warm the caches
ours=$(seconds "$cli" --quiet "${files[@]}")
peer=$(seconds exiv2 -pa "${files[@]}")
n=${#files[@]}
printf 'veltrix-cli: %.2f ms per file\n' "$(echo "$ours * 1000 / $n" | bc -l)"
printf 'exiv2 -pa:   %.2f ms per file\n' "$(echo "$peer * 1000 / $n" | bc -l)"
printf 'ratio: %.2f (%d files)\n' "$(echo "$ours / $peer" | bc -l)" "$n"
