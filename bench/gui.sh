#!/usr/bin/env bash
# The window's responsiveness with 10,000 files and its sheet with 100,000 (see
# bench/gui_bench.cpp), under a virtual X server so that drawing is real. Goals: launch < 0.5 s,
# keystroke < 50 ms, content < 300 ms, block < 50 ms; sheet: memory <= 1 KB per file, sort and
# column change <= 300 ms, scroll step < 50 ms; the walk of a dropped folder of 100,000 files:
# block < 50 ms.
#   bench/gui.sh [BUILD_DIR]        (default: build, the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ninja -C "$build" bench_gui >/dev/null
run() { QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/bench_gui" "$@" 2>/dev/null; }
for i in 1 2 3 4 5; do run --launch; done
run
