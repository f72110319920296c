#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch and runs the whole test suite: unit tests
# offscreen, integration and end-to-end tests against the controller simulator over pseudo-terminals.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
rm -rf build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENIR_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
