#!/usr/bin/env bash
# Pictures of the main window on the fixtures (every tab, the Sheet tab also sorted with its
# differences marked), and of the sheets, panels and windows it opens (comparison, export sheet,
# rule editor, preview panel, preferences), under a virtual X server,
# for a person to look at.
#   tests/gui/screenshots.sh [BUILD_DIR] [OUT_DIR]     (default: build-dbg, BUILD_DIR/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-dbg}
out=${2:-$build/screenshots}
mkdir -p "$out"
ninja -C "$build" gui_ScreenshotTests >/dev/null
out=$(cd "$out" && pwd)
VELTRIX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/tests/gui_ScreenshotTests" --gtest_brief=1
ls "$out"/*.png
