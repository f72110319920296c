#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build, each for a bounded time, starting from the seed corpora in
# fuzz/corpus/<target>. New inputs go to a scratch corpus (the seeds stay as they are); a finding leaves its
# input as <build>/fuzz/findings/<target>/crash-* and makes the script fail.
#
#   fuzz/run.sh [build-dir] [target...]      build-dir defaults to build-fuzz, targets to all of them
#   ZENIR_FUZZ_SECONDS=600 fuzz/run.sh       run each target longer (default 45 s)
#   ZENIR_FUZZ_JOBS=2 fuzz/run.sh            parallel fuzzing processes per target (default 1)
#   ZENIR_FUZZ_SEED=1 fuzz/run.sh            fixed random seed, so a run repeats itself (default: a new one)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-fuzz}" && pwd)"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_reply_path fuzz_mbtcp_reply fuzz_config_reader fuzz_splash_line)
seconds="${ZENIR_FUZZ_SECONDS:-45}"
jobs="${ZENIR_FUZZ_JOBS:-1}"
seed="${ZENIR_FUZZ_SEED:-0}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  [ -x "$bin" ] || { echo "missing $bin (build it with -DZENIR_FUZZ=ON)"; status=1; continue; }
  work="$build/fuzz/work/$t"
  findings="$build/fuzz/findings/$t"
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  echo "== $t: ${seconds} s"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/")
  [ "$jobs" -le 1 ] || args+=(-jobs="$jobs" -workers="$jobs")
  [ "$seed" = 0 ] || args+=(-seed="$seed")
  if ! (cd "$work" && "$bin" "${args[@]}" "$work" "$root/fuzz/corpus/$t" > "$work/log" 2>&1); then
    echo "!! $t: finding (input in $findings/)"
    tail -n 60 "$work/log"
    status=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$work/log" | tr '\n' ' '
    echo
  fi
done
exit $status
