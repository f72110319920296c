#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch and runs the whole test suite: unit tests
# offscreen, integration and end-to-end tests against the controller simulator over pseudo-terminals.
# Then the robustness stages from one clang AddressSanitizer + UndefinedBehaviorSanitizer build (build-san): the
# unit and integration tests again, and each libFuzzer target for a bounded time. Prints the time of every stage
# at the end.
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

# Both builds: Ninja, lld as the linker (dozens of test programs are linked), and unity builds (a target's
# sources compiled a few at a time as one translation unit, so the Qt headers are read once per group).
fast_build=(-G Ninja -DCMAKE_UNITY_BUILD=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)

# 1. The program, its tests and benchmarks. Optimised as released; line tables only (-g1) instead of full
#    debug information, which no test reads and which costs much of the compile time.
normal_build() {
  rm -rf build
  cmake -S . -B build "${fast_build[@]}" -DZENIR_BENCH=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  cmake --build build -j"$jobs"
}
stage "build" normal_build

# The programs that the non-e2e tests of a configured build tree run: the tests' names that are build targets
# (a program that serves several tests, as the system-scale test at two factors, is built once).
test_programs() {
  local targets
  targets=$(cmake --build "$1" --target help | awk '/^\.\.\. / {print $2} /: phony$/ {sub(/: phony$/, ""); print}')
  ctest --test-dir "$1" -N -LE e2e | awk '/Test +#[0-9]+:/ {print $3}' | grep -Fx -f <(printf '%s\n' "$targets")
}

# 2. One clang build with AddressSanitizer + UndefinedBehaviorSanitizer (build-san) for the unit and integration
#    tests and the libFuzzer targets, so both share one compilation. Only the test programs and the fuzzers are
#    built; the end-to-end tests (label e2e) drive the released program and stay in stage 1. The libraries carry
#    libFuzzer's coverage instrumentation (-fsanitize=fuzzer-no-link), which the test programs link through the
#    sanitizer runtime without libFuzzer's main(). Debug keeps Qt's own assertions on; -O2 keeps the fuzzers as
#    fast as an optimised build, -g1 gives line numbers to the reports at a fraction of full debug information.
#    It runs while the tests of stage 1 run, at the lowest priority: those tests mostly wait (on the simulator's
#    line timings, on timers, on the X server) and leave most of the processors idle, and whenever they want a
#    processor they get it before the compiler.
fuzz_targets=(fuzz_reply_path fuzz_mbtcp_reply fuzz_config_reader fuzz_splash_line fuzz_traffic_log
  fuzz_http_head)
sanitizer_build() {
  rm -rf build-san
  CC=clang CXX=clang++ cmake -S . -B build-san "${fast_build[@]}" -DZENIR_SANITIZE=ON -DZENIR_FUZZ=ON \
    -DZENIR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O2 -g1"
  local targets=()
  [ "${ZENIR_SKIP_ASAN:-0}" = 1 ] ||
    mapfile -t targets < <(test_programs build-san)
  [ "${ZENIR_SKIP_FUZZ:-0}" = 1 ] || targets+=("${fuzz_targets[@]}")
  nice -n 19 cmake --build build-san -j"$jobs" --target "${targets[@]}"
}
sanitizer_tests() {
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1" \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build-san --output-on-failure -j"$jobs" -LE e2e --timeout 600
}
san_pid=""
san_log="$root/build/sanitizer-build.log"
if [ "${ZENIR_SKIP_ASAN:-0}" != 1 ] || [ "${ZENIR_SKIP_FUZZ:-0}" != 1 ]; then
  echo "==== sanitizer build (beside the tests; its output goes to $san_log)"
  san_t0=$SECONDS
  set -m # a process group of its own, so that it can be ended as a whole
  sanitizer_build >"$san_log" 2>&1 &
  san_pid=$!
  set +m
  # A failing test ends the script: the build beside it ends too.
  trap '[ -z "$san_pid" ] || kill -- "-$san_pid" 2>/dev/null || true' EXIT
fi
stage "tests" ctest --test-dir build --output-on-failure -j"$jobs"
if [ -n "$san_pid" ]; then
  echo "==== sanitizer build: waiting for it to end"
  # The tests are over: the rest of the build at normal priority, where raising it again is allowed.
  renice -n 0 -g "$san_pid" >/dev/null 2>&1 || true
  t0=$SECONDS
  san_status=0
  wait "$san_pid" || san_status=$?
  san_pid=""
  cat "$san_log"
  [ "$san_status" = 0 ] || { echo "!! sanitizer build failed (exit $san_status)"; exit "$san_status"; }
  timings+=("$(printf '%-32s %4d s' "sanitizer build (beside tests)" $((SECONDS - san_t0)))")
  timings+=("$(printf '%-32s %4d s' "  of which after the tests" $((SECONDS - t0)))")
fi
if [ "${ZENIR_SKIP_ASAN:-0}" != 1 ]; then
  stage "sanitizer tests" sanitizer_tests
fi

# 3. Each libFuzzer target for a bounded time, from the same build.
if [ "${ZENIR_SKIP_FUZZ:-0}" != 1 ]; then
  # A fixed seed makes the test command repeat itself; fuzz/run.sh alone draws a new seed every time.
  # Two fuzzing processes per target where there are two cores: nothing else runs in this stage.
  fuzz_jobs=$((jobs >= 2 ? 2 : 1))
  stage "fuzz runs (${ZENIR_FUZZ_SECONDS:-30} s each)" env ZENIR_FUZZ_SECONDS="${ZENIR_FUZZ_SECONDS:-30}" \
    ZENIR_FUZZ_SEED="${ZENIR_FUZZ_SEED:-1}" ZENIR_FUZZ_JOBS="${ZENIR_FUZZ_JOBS:-$fuzz_jobs}" \
    bash fuzz/run.sh build-san
fi

echo "==== all green; time per stage:"
printf '  %s\n' "${timings[@]}"
printf '  %-32s %4d s\n' "total" "$SECONDS"
