#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch and runs the whole test suite: unit tests
# offscreen, integration and end-to-end tests against the controller simulator over pseudo-terminals.
# Then the robustness stages: the unit and integration tests again in an AddressSanitizer +
# UndefinedBehaviorSanitizer build (build-asan, gcc), and each libFuzzer target for a bounded time
# (build-fuzz, clang). Prints the time of every stage at the end.
#
#   ZENIR_FUZZ_SECONDS=N   seconds per fuzz target (default 30)
#   ZENIR_FUZZ_JOBS=N      fuzzing processes per target (default 2, or 1 on a single core)
#   ZENIR_SKIP_ASAN=1      leave out the sanitizer stage
#   ZENIR_SKIP_FUZZ=1      leave out the fuzz stage
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
timings=()
stage() { # stage <name> <command...>: runs the command and records its time
  local name="$1" t0=$SECONDS
  shift
  echo "==== $name"
  "$@"
  timings+=("$(printf '%-32s %4d s' "$name" $((SECONDS - t0)))")
}

# 1. The program, its tests and benchmarks.
normal_build() {
  rm -rf build
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENIR_BENCH=ON
  cmake --build build -j"$jobs"
}
stage "build" normal_build
stage "tests" ctest --test-dir build --output-on-failure -j"$jobs"

# 2. Unit and integration tests under ASan + UBSan. Only the test programs are built; the end-to-end tests
#    (label e2e) drive the released program and stay in stage 1. -O1 keeps the build short; gcc's
#    -Wmaybe-uninitialized gives false alarms in libstdc++ under the sanitizers.
asan_build() {
  rm -rf build-asan
  cmake -S . -B build-asan -DZENIR_SANITIZE=ON -DZENIR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized
  local targets
  targets=$(ctest --test-dir build-asan -N -LE e2e | awk '/Test +#[0-9]+:/ {print $3}')
  # shellcheck disable=SC2086
  cmake --build build-asan -j"$jobs" --target $targets
}
asan_tests() {
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE e2e --timeout 600
}
if [ "${ZENIR_SKIP_ASAN:-0}" != 1 ]; then
  stage "sanitizer build" asan_build
  stage "sanitizer tests" asan_tests
fi

# 3. libFuzzer targets (clang, with ASan + UBSan): only the fuzzers and the libraries they fuzz are built.
fuzz_build() {
  rm -rf build-fuzz
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZENIR_FUZZ=ON -DZENIR_SANITIZE=ON -DZENIR_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j"$jobs" --target fuzz_reply_path fuzz_mbtcp_reply fuzz_config_reader fuzz_splash_line
}
if [ "${ZENIR_SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzz build" fuzz_build
  # A fixed seed makes the test command repeat itself; fuzz/run.sh alone draws a new seed every time.
  # Two fuzzing processes per target where there are two cores: nothing else runs in this stage.
  fuzz_jobs=$((jobs >= 2 ? 2 : 1))
  stage "fuzz runs (${ZENIR_FUZZ_SECONDS:-30} s each)" env ZENIR_FUZZ_SECONDS="${ZENIR_FUZZ_SECONDS:-30}" \
    ZENIR_FUZZ_SEED="${ZENIR_FUZZ_SEED:-1}" ZENIR_FUZZ_JOBS="${ZENIR_FUZZ_JOBS:-$fuzz_jobs}" \
    bash fuzz/run.sh build-fuzz
fi

echo "==== all green; time per stage:"
printf '  %s\n' "${timings[@]}"
