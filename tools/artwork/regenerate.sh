#!/bin/sh
# Rebuilds zenir-artgen and redraws every compiled-in picture into resources/.
# The pictures are committed; run this after changing the artwork and review the result.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZENIR_ARTGEN_BUILD:-"$root/build-artgen"}
cmake -S "$root" -B "$build" -DZENIR_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target zenir-artgen
QT_QPA_PLATFORM=offscreen "$build/tools/artwork/zenir-artgen" "$root/resources"
