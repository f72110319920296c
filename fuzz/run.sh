#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build, each for a bounded time, starting from the seed corpora in
# fuzz/corpus/<target>. New inputs go to a scratch corpus (the seeds stay as they are); a finding leaves its
# input as <build>/fuzz/findings/<target>/crash-* and makes the script fail.
#
#   fuzz/run.sh [build-dir] [target...]      build-dir defaults to build-san, targets to all of them
#   ZENIR_FUZZ_SECONDS=600 fuzz/run.sh       run each target longer (default 45 s)
#   ZENIR_FUZZ_JOBS=2 fuzz/run.sh            parallel fuzzing processes per target (default 1), each with its
#                                            own seed, all adding to the same scratch corpus
#   ZENIR_FUZZ_SEED=1 fuzz/run.sh            fixed random seed, so a run repeats itself (default: a new one);
#                                            with several jobs, job j runs with seed+j
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-san}" && pwd)"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_reply_path fuzz_mbtcp_reply fuzz_config_reader fuzz_splash_line fuzz_traffic_log
  fuzz_http_head)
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
  # Each job is a fuzzing process of its own; with a fixed seed, job j takes seed+j so that no two of them
  # repeat each other's inputs. New inputs of any job go to the same scratch corpus, which the others
  # read again as they run.
  pids=()
  for ((j = 0; j < jobs; j++)); do
    job_args=("${args[@]}")
    [ "$seed" = 0 ] || job_args+=(-seed=$((seed + j)))
    (cd "$work" && exec "$bin" "${job_args[@]}" "$work" "$root/fuzz/corpus/$t" > "$work/log.$j" 2>&1) &
    pids+=($!)
  done
  found=()
  for j in "${!pids[@]}"; do
    wait "${pids[$j]}" || found+=("$j")
  done
  if [ ${#found[@]} -gt 0 ]; then
    for j in "${found[@]}"; do
      echo "!! $t, job $j: finding (input in $findings/)"
      tail -n 60 "$work/log.$j"
    done
    status=1
  else
    total=0
    for ((j = 0; j < jobs; j++)); do
      units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.$j")
      total=$((total + ${units:-0}))
      grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$work/log.$j" | tr '\n' ' '
      echo
    done
    [ "$jobs" -le 1 ] || echo "   $t: $total inputs in all, $jobs jobs"
  fi
done
exit $status
