#!/usr/bin/env bash
# Brings the translation sources (translations/veltrix_*.ts) up to date with the code: lupdate
# collects every text given to tr(), QCoreApplication::translate() and the .ui files, adds the
# new ones as unfinished, and marks those gone from the code as obsolete (kept for reuse).
#   scripts/update-translations.sh             update every translations/veltrix_*.ts
#   scripts/update-translations.sh de          also start translations/veltrix_de.ts
# Then translate the unfinished entries (linguist translations/veltrix_fr.ts, or by hand) and
# rerun this script: it prints how many remain; the build compiles the .qm files with lrelease.
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "lupdate is missing: run scripts/ensure-packages.sh" >&2; exit 1; }

sources=(app cli export pipeline analysis engines)
targets=(translations/veltrix_*.ts)
[ -e "${targets[0]}" ] || targets=()
for language in "$@"; do
  targets+=("translations/veltrix_${language}.ts")
done
[ ${#targets[@]} -gt 0 ] || { echo "no translations/veltrix_*.ts and no language given" >&2; exit 2; }

# Locations relative to the previous entry's: small diffs when code only moves.
"$lupdate" -I . -no-ui-lines -locations relative -extensions cpp,h,ui "${sources[@]}" -ts "${targets[@]}"
for ts in "${targets[@]}"; do
  unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
  echo "$ts: $unfinished to translate" >&2
done
