#!/usr/bin/env bash
# Fuzzes our own parsers of untrusted bytes: builds the libFuzzer targets of tests/fuzz/ with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ (nothing else of the project), makes
# seed corpora from the fixtures, replays the kept findings, then runs every target for SECONDS
# seconds (default 60). Exits non-zero on any finding (crash, sanitizer report, leak, broken
# invariant, timeout, memory blow-up); the input is left in build-fuzz/findings/<target>/. Keep it,
# once fixed, in tests/fuzz/regressions/<target>/, which the unit tests replay too.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${VELTRIX_FUZZ_BUILD_DIR:-build-fuzz}

./scripts/ensure-packages.sh
export CC=clang-14 CXX=clang++-14
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRIX_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz-all -j "$(nproc)"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

rm -rf "$build/seeds"
"$build/fuzz/fuzz-seeds" "$build/seeds" >/dev/null

failed=()
for program in "$build"/fuzz/fuzz_*; do
  name=${program##*/fuzz_}
  regressions=tests/fuzz/regressions/$name
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  echo "== $name: ${seconds}s" >&2
  inputs=("$corpus")
  [ -d "$build/seeds/$name" ] && inputs+=("$build/seeds/$name")
  [ -d "$regressions" ] && inputs+=("$regressions")
  # The whole corpus is run once before fuzzing starts, so a kept finding that returns fails here.
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "${inputs[@]}" >"$build/findings/$name.log" 2>&1; then
    failed+=("$name")
    echo "!! $name: finding, see $build/findings/$name.log and $findings/" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*invariant broken|.*runtime error)' "$build/findings/$name.log" | head -5 >&2 || true
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/findings/$name.log" | tr '\n' ' ' >&2
    echo >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings" >&2
