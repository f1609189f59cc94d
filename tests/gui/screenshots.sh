#!/usr/bin/env bash
# Pictures of the main window on the fixtures (the empty window first, every tab, the Sheet tab also
# sorted with its differences marked, the Extended tab with the stream timeline open), and of the
# sheets, panels and windows it opens (comparison, export sheet, rule editor, preview panel,
# preferences), under a virtual X server, for a person to look at: in the light and the dark
# palette, at scale 1 and 2. Then the timeline pane alone on a video and an audio file, light and dark.
#   tests/gui/screenshots.sh [BUILD_DIR] [OUT_DIR]     (default: build-dbg, BUILD_DIR/screenshots)
# OUT_DIR gets one folder per look: light-1x, dark-1x, light-2x, dark-2x, and timeline-1x,
# timeline-2x with both palettes.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-dbg}
out=${2:-$build/screenshots}
mkdir -p "$out"
ninja -C "$build" gui_ScreenshotTests gui_timeline_tests >/dev/null
out=$(cd "$out" && pwd)
for palette in light dark; do
  for scale in 1 2; do
    look="$out/$palette-${scale}x"
    mkdir -p "$look"
    VELTRIX_SCREENSHOT_DIR="$look" VELTRIX_SCREENSHOT_PALETTE="$palette" QT_SCALE_FACTOR="$scale" \
      QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 2560x1600x24" \
      "$build/tests/gui_ScreenshotTests" --gtest_brief=1
  done
done
for scale in 1 2; do
  look="$out/timeline-${scale}x"
  mkdir -p "$look"
  VELTRIX_SCREENSHOT_DIR="$look" QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 2560x1600x24" \
    "$build/tests/gui_timeline_tests" --gtest_brief=1 --gtest_filter='*Palettes*'
done
ls "$out"/*/*.png
