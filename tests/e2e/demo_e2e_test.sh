#!/usr/bin/env bash
# The demo against the simulator under its own Xvfb: it leaves the build tree's settings file, build type and
# the user's own settings as they were, photographs its own X server, and ends with a clear message when that
# server does not start.
# usage: demo_e2e_test.sh <source-dir> <build-dir>
set -uo pipefail
src="$1"
build="$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/zenir-demo-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

fingerprint() { # what the demo must leave alone in the build tree
  { [ -e "$build/config" ] && md5sum <"$build/config" || echo "no config"; } 
  grep '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt"
}
before=$(fingerprint)
export ZENIR_BUILD_DIR="$build"
export XDG_CONFIG_HOME="$work/user"  # the user's own settings folder, which the demo must not write
mkdir -p "$XDG_CONFIG_HOME" "$work/tmp"

# 1. A screenshot of the live panel.
if ! TMPDIR="$work/tmp" timeout 300 bash "$src/scripts/demo.sh" --xvfb "$work/shot.png" --seconds 4 \
  >"$work/out1" 2>&1; then
  fail "the demo failed:"; cat "$work/out1" >&2
fi
grep -q "saved to $work/shot.png" "$work/out1" || fail "no screenshot reported: $(tail -n 3 "$work/out1")"
# A live panel has its picture, its display and its keys: many colours, not the one of an empty screen.
colours=$(/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert("RGB"); print(len(im.getcolors(1 << 24)))' "$work/shot.png" 2>/dev/null || echo 0)
[ "$colours" -gt 50 ] || fail "the screenshot shows no panel ($colours colours)"
[ "$(fingerprint)" = "$before" ] || fail "the demo changed the build tree's config or build type"
[ -z "$(find "$XDG_CONFIG_HOME" -mindepth 1 -print -quit)" ] || fail "the demo wrote the user's settings: $(find "$XDG_CONFIG_HOME" -mindepth 1)"
[ -z "$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name 'zenir-demo.*' -print -quit)" ] ||
  fail "the demo left its folder behind: $(ls "$work/tmp")"

# 2. An X server that does not start: a clear message, a failure, and no screenshot.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "Fatal server error: cannot open display" >&2\nexit 1\n' >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
if PATH="$work/bin:$PATH" TMPDIR="$work/tmp" timeout 300 bash "$src/scripts/demo.sh" --xvfb "$work/shot2.png" \
  --seconds 1 >"$work/out2" 2>&1; then
  fail "the demo succeeded without its X server"
fi
grep -q "Xvfb) did not start" "$work/out2" || fail "no clear message: $(cat "$work/out2")"
grep -q "Fatal server error" "$work/out2" || fail "the server's own words are not shown"
[ ! -e "$work/shot2.png" ] || fail "a screenshot was taken without the demo's X server"

[ "$failures" -eq 0 ] && echo "demo: all checks passed"
exit $((failures > 0))
