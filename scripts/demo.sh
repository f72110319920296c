#!/usr/bin/env bash
# The program's main job without hardware: builds zenir-screen and the controller simulator, starts the
# simulator on a pseudo-terminal and the program polling it. Options:
#   --model N        controller model 1..10 to simulate (default 1, a 2 x 16 character display)
#   --xvfb FILE.png  run under a virtual X server for a few seconds and save a screenshot instead
#   --seconds S      how long the --xvfb run lasts (default 12)
#   --tcp | --mbtcp  reach the simulator over the network on 127.0.0.1 (RTU over TCP or Modbus TCP)
#   --devices A:M,.. several controllers on the one line, ADDRESS:MODEL each (up to 16), for example
#                    --devices 1:5,2:9,3:10; the program opens a panel for each (the first is the main one)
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
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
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
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target zenir-screen zenir-sim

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
link="/tmp/zenir-demo-$$"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$link" "$link.out"
}
trap cleanup EXIT INT TERM

if [ -n "$net" ]; then
  build/zenir-sim "${sim_devices[@]}" "$net" 0 >"$link.out" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$link.out" ] && break; sleep 0.1; done
  port=$(head -n 1 "$link.out")
  [ -n "$port" ] || { echo "the simulator did not start" >&2; exit 1; }
else
  build/zenir-sim "${sim_devices[@]}" --link "$link" --persist >/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  [ -e "$link" ] || { echo "the simulator did not start" >&2; exit 1; }
  port="$link"
  export ZENIR_EXTRA_PORTS="$link"
fi

# The program reads "config" from its own directory and the glyph sheets from its working directory.
printf '2\r\n%s\r\n%s\r\nbr19200\r\npaEven\r\nsb1\r\n100' "$main_address" "$port" > build/config
cd build

# A program that does not know --devices yet shows the first device only.
program_help=$(./zenir-screen --help 2>/dev/null || true)
if [ ${#program_args[@]} -gt 0 ] && [[ "$program_help" != *--devices* ]]; then
  echo "This zenir-screen has no --devices: it shows the device at address $main_address only." >&2
  program_args=()
fi

if [ -z "$shot" ]; then
  what="model $model"
  [ -z "$devices" ] || what="devices $devices (address:model)"
  echo "Polling the simulated $what on $port. Click the keys or use the arrows; F1 shows the hot keys, F5 closes."
  ./zenir-screen ${program_args[@]+"${program_args[@]}"}
  exit 0
fi

case "$shot" in /*) ;; *) shot="$root/$shot" ;; esac
display=":$(( 90 + $$ % 100 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY="$display" ./zenir-screen ${program_args[@]+"${program_args[@]}"} &
pids+=($!)
sleep "$seconds"
DISPLAY="$display" /usr/bin/import -window root "$shot"
if [ -n "$devices" ]; then
  echo "Screenshot of the live panels (devices $devices) saved to $shot"
else
  echo "Screenshot of the live panel (model $model) saved to $shot"
fi
