#!/usr/bin/env bash
# The program's main job without hardware: builds zenir-screen and the controller simulator, starts the
# simulator on a pseudo-terminal and the program polling it. Options:
#   --model N        controller model 1..10 to simulate (default 1, a 2 x 16 character display)
#   --xvfb FILE.png  run under a virtual X server for a few seconds and save a screenshot instead
#   --seconds S      how long the --xvfb run lasts (default 12)
#   --tcp | --mbtcp  reach the simulator over the network on 127.0.0.1 (RTU over TCP or Modbus TCP)
#   --devices A:M,.. several controllers on the one line, ADDRESS:MODEL each (up to 16), for example
#                    --devices 1:5,2:9,3:10; the program opens a panel for each (the first is the main one)
# ZENIR_BUILD_DIR names the build tree to use (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

model=1
shot=""
seconds=12
net=""
devices=""
while [ $# -gt 0 ]; do
  case "$1" in
    --model) model="$2"; shift 2 ;;
    --xvfb) shot="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --tcp|--mbtcp) net="$1"; shift ;;
    --devices) devices="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

# The simulator's devices and the addresses the program shows: one device of --model at address 1, or the
# --devices list.
sim_devices=(--model "$model")
main_address=1
program_args=()
if [ -n "$devices" ]; then
  sim_devices=()
  addresses=()
  IFS=',' read -r -a specs <<<"$devices"
  for spec in "${specs[@]}"; do
    case "$spec" in
      [0-9]*:[0-9]*) ;;
      *) echo "--devices takes ADDRESS:MODEL,...: $spec" >&2; exit 2 ;;
    esac
    sim_devices+=(--device "$spec")
    addresses+=("${spec%%:*}")
  done
  main_address="${addresses[0]}"
  model="${specs[0]#*:}"
  model="${model%%:*}"
  program_args=(--devices "$(IFS=','; echo "${addresses[*]}")")
fi

bash scripts/install-deps.sh
# The build tree is the one the other set-up commands use: a tree configured already keeps its own build type
# (the test command's or the install's); a new one is configured as the install configures it.
build="${ZENIR_BUILD_DIR:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target zenir-screen zenir-sim

if [ -z "$shot" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the panel cannot be shown."
  answer="n"
  if [ -t 0 ]; then
    read -r -p "Run it under a virtual X server (Xvfb) and save a screenshot to demo.png instead? [Y/n] " answer || true
    answer=${answer:-y}
  fi
  case "$answer" in
    y|Y|yes) shot="$root/demo.png" ;;
    *) echo "Run again with --xvfb demo.png to get a screenshot, or from a desktop session."; exit 1 ;;
  esac
fi

# The simulator's line is reached through a symbolic link that the program lists as a port; over the
# network the simulator prints the entry to use (TCP:127.0.0.1:PORT or MBTCP:127.0.0.1:PORT).
# Everything the demo makes (the line's link, its settings file, the program's per-user settings) lives in a
# folder of its own, so the user's own "config" and preferences stay as they were.
demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/zenir-demo.XXXXXX")
link="$demo_dir/line"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$demo_dir"
}
trap cleanup EXIT INT TERM

if [ -n "$net" ]; then
  "$build/zenir-sim" "${sim_devices[@]}" "$net" 0 >"$link.out" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$link.out" ] && break; sleep 0.1; done
  port=$(head -n 1 "$link.out")
  [ -n "$port" ] || { echo "the simulator did not start" >&2; exit 1; }
else
  "$build/zenir-sim" "${sim_devices[@]}" --link "$link" --persist >/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  [ -e "$link" ] || { echo "the simulator did not start" >&2; exit 1; }
  port="$link"
  export ZENIR_EXTRA_PORTS="$link"
fi

# The demo's own settings file, named with --config; the glyph sheets are read from the working directory.
printf '2\r\n%s\r\n%s\r\nbr19200\r\npaEven\r\nsb1\r\n100' "$main_address" "$port" >"$demo_dir/config"
program_args=(--config "$demo_dir/config" ${program_args[@]+"${program_args[@]}"})
export XDG_CONFIG_HOME="$demo_dir/user-settings"
cd "$build"

# A program that does not know --devices yet shows the first device only.
program_help=$(./zenir-screen --help 2>/dev/null || true)
if [ -n "$devices" ] && [[ "$program_help" != *--devices* ]]; then
  echo "This zenir-screen has no --devices: it shows the device at address $main_address only." >&2
  program_args=(--config "$demo_dir/config")
fi

if [ -z "$shot" ]; then
  what="model $model"
  [ -z "$devices" ] || what="devices $devices (address:model)"
  echo "Polling the simulated $what on $port. Click the keys or use the arrows; F1 shows the hot keys, F5 closes."
  ./zenir-screen "${program_args[@]}"
  exit 0
fi

case "$shot" in /*) ;; *) shot="$root/$shot" ;; esac
# Several panels go side by side (the main one in the middle): a wide screen has room for three big ones.
screen=1280x1024x24
[ -z "$devices" ] || screen=2600x1200x24
# Xvfb picks a free display number itself and writes it once it accepts clients; a server that did not start
# ends the demo here instead of letting another desktop be photographed.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$demo_dir/display" >"$demo_dir/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$demo_dir/display" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$demo_dir/display" ]; then
  echo "The virtual X server (Xvfb) did not start, so no screenshot was taken:" >&2
  tail -n 5 "$demo_dir/xvfb.log" >&2 || true
  exit 1
fi
display=":$(head -n 1 "$demo_dir/display")"
DISPLAY="$display" ./zenir-screen "${program_args[@]}" &
pids+=($!)
sleep "$seconds"
kill -0 "${pids[-1]}" 2>/dev/null || { echo "zenir-screen ended before the screenshot was taken" >&2; exit 1; }
DISPLAY="$display" /usr/bin/import -window root "$shot"
if [ -n "$devices" ]; then
  echo "Screenshot of the live panels (devices $devices) saved to $shot"
else
  echo "Screenshot of the live panel (model $model) saved to $shot"
fi
