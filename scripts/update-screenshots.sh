#!/usr/bin/env bash
# Copies the pictures the end-to-end tests saved (BUILD/artifacts/e2e) into docs/screenshots, under the
# names the guides use. Run after the end-to-end tests:
#   ctest --test-dir build -L e2e && bash scripts/update-screenshots.sh build
# The table below is the only list: tests/docs/screenshots.py checks that every picture in docs/screenshots
# has a row here and that an end-to-end test saves its source.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
from="$build/artifacts/e2e"
# docs name          artifact the tests save
table="
three_panels        three-panels
link_monitor        link-monitor
replay_bar          replay-bar
scan                scan-window
browser_page        browser-page
model01             model01
model05             model05
model07             model07
model08             model08
model09             model09
model10             model10
"
missing=0
while read -r name artifact; do
  [ -n "$name" ] || continue
  if [ -f "$from/$artifact.png" ]; then
    cp "$from/$artifact.png" "$root/docs/screenshots/$name.png"
    echo "docs/screenshots/$name.png <- $artifact.png"
  else
    echo "no $artifact.png in $from (its test did not run or failed)" >&2
    missing=1
  fi
done <<< "$table"
exit $missing
