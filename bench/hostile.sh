#!/usr/bin/env bash
# Damaged files: a deterministic set of COUNT copies of the fixtures and the corpus's camera, raw,
# HEIF and media files with bit flips and truncations (seeded, so every run builds the same set),
# analysed by veltrix-cli with the default settings and with --time-limit 2, and by the mediainfo
# program one process per file with a 60 s timeout. Prints the three times and the two ratios.
# Usage: bench/hostile.sh [BUILD_DIR] [COUNT] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
count=${2:-3000}
seed=${3:-25}
cli=$build/bin/veltrix-cli
[ -x "$cli" ] || cmake --build "$build" --target veltrix-cli >/dev/null
command -v mediainfo >/dev/null || { echo "mediainfo is not installed" >&2; exit 2; }
corpus=${VELTRIX_CORPUS:-../shared/corpus}
set_dir=${TMPDIR:-/tmp}/veltrix-hostile-$seed-$count

if [ ! -f "$set_dir/.complete" ]; then
  rm -rf "$set_dir"
  mkdir -p "$set_dir"
  python3 - "$set_dir" "$count" "$seed" tests/fixtures/image tests/fixtures/media \
    "$corpus/camera-and-media" "$corpus/heif" <<'PY'
import os, random, sys
out, count, seed, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
sources = sorted(os.path.join(f, n) for f in folders if os.path.isdir(f) for n in os.listdir(f)
                 if os.path.isfile(os.path.join(f, n)) and os.path.getsize(os.path.join(f, n)) <= 8 << 20)
rng = random.Random(seed)
for i in range(count):
    path = sources[i % len(sources)]
    data = bytearray(open(path, 'rb').read())
    if not data:
        continue
    kind = rng.random()
    if kind < 0.35:  # a truncation anywhere after the first bytes
        data = data[:rng.randint(min(16, len(data)), len(data))]
    if kind >= 0.2:  # bit flips, more of them in the first kilobyte where the headers are
        for _ in range(rng.randint(1, 24)):
            at = rng.randint(0, min(len(data), 1024) - 1) if rng.random() < 0.6 else rng.randint(0, len(data) - 1)
            data[at] ^= 1 << rng.randint(0, 7)
    name = '%05d-%s' % (i, os.path.basename(path))
    open(os.path.join(out, name), 'wb').write(data)
PY
  touch "$set_dir/.complete"
fi
files=$(find "$set_dir" -type f ! -name .complete | wc -l)

timed() {  # seconds the command takes
  local s e
  s=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  e=$(date +%s.%N)
  echo "$e - $s" | bc -l
}
per_file_mediainfo() {
  find "$set_dir" -type f ! -name .complete -print0 | sort -z |
    xargs -0 -n1 -P2 timeout 60 mediainfo >/dev/null 2>&1 || true
}

defaults=$(timed "$cli" --quiet --threads 2 -f summary "$set_dir")
limited=$(timed "$cli" --quiet --threads 2 -f summary --time-limit 2 "$set_dir")
peer=$(timed per_file_mediainfo)
printf '%d damaged files (seed %d)\n' "$files" "$seed"
printf 'veltrix-cli defaults %.1f s, --time-limit 2 %.1f s, mediainfo (2 at a time, 60 s timeout) %.1f s\n' \
  "$defaults" "$limited" "$peer"
printf 'defaults / time-limit 2: %.2f (goal <= 1.15); defaults / mediainfo: %.2f (goal <= 0.5)\n' \
  "$(echo "$defaults / $limited" | bc -l)" "$(echo "$defaults / $peer" | bc -l)"
