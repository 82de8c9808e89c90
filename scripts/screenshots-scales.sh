#!/usr/bin/env bash
# Screenshots of the puzzle window under xfwm4 at screen scales 1, 1.5 and 2, two seconds
# into the opening solve, written to docs/screenshot-scale-<scale>.png.
# usage: scripts/screenshots-scales.sh [path/to/mosaiq]     (default build/app/mosaiq)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "${1:-build/app/mosaiq}")
if [[ -z "${MOSAIQ_SCREENSHOTS_INNER:-}" ]]; then
  MOSAIQ_SCREENSHOTS_INNER=1 exec dbus-run-session -- "$0" "$program"
fi
source scripts/xvfb.sh
pids=()
trap 'end_processes "${pids[@]}"' EXIT
start_xvfb 1600x1400
pids+=("$XVFB_PID")
export DISPLAY=$XVFB_DISPLAY
for scale in 1 1.5 2; do
  theme=Default
  [[ $scale == 2 ]] && theme=Default-xhdpi
  [[ $scale == 1.5 ]] && theme=Default-hdpi
  xfconf-query -c xfwm4 -p /general/theme -n -t string -s "$theme" >/dev/null 2>&1 || true
  xfwm4 --compositor=off >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$program" >/dev/null 2>&1 &
  pids+=($!)
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --pid "${pids[-1]}" --onlyvisible 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.05
  done
  sleep 2
  import -frame -window "$window" "docs/screenshot-scale-$scale.png"
  echo "docs/screenshot-scale-$scale.png"
  end_processes "${pids[-1]}" "${pids[-2]}"
  unset 'pids[-1]' 'pids[-1]'
  sleep 0.3
done
