#!/usr/bin/env bash
# The puzzle window on real X desktops (Xvfb): with no window manager, openbox, xfwm4 and
# xfwm4's thick Default-xhdpi frame, the client area of the first picture as it opens and
# of the second once Auto-Run has moved on must be the same everywhere, the second at
# least 545 pixels wide (525 + two 10-pixel margins). Under openbox, Enter and Space a
# second after the start must leave Auto-Run running, and while the window is minimised
# Auto-Run must rest (same picture, under 1 % of a core) until it is shown again. The key 4
# under openbox must give a 4 x 4 board in the same client area (a screenshot is kept).
# usage: scripts/desktop-check.sh [path/to/mosaiq]     (default build/app/mosaiq)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "${1:-build/app/mosaiq}")
for tool in Xvfb xdotool openbox xfwm4 xfconf-query dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "desktop-check: $tool is missing (scripts/packages.txt)" >&2; exit 1; }
done

# Runs inside a D-Bus session (xfwm4 reads its theme through xfconf).
if [[ -z "${MOSAIQ_DESKTOP_CHECK_INNER:-}" ]]; then
  MOSAIQ_DESKTOP_CHECK_INNER=1 exec dbus-run-session -- "$0" "$program"
fi

source scripts/xvfb.sh
pids=()
cleanup() { end_processes "${pids[@]}"; wait 2>/dev/null || true; }
trap cleanup EXIT

start_xvfb 1280x1024
pids+=("$XVFB_PID")
export DISPLAY=$XVFB_DISPLAY

client_size() { # window id -> WIDTHxHEIGHT of its client area
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT}"
}

wait_for_window() { # pid -> window id of its visible window
  local w=""
  for _ in $(seq 200); do
    w=$(xdotool search --pid "$1" --onlyvisible 2>/dev/null | head -1 || true)
    [[ -n "$w" ]] && break
    sleep 0.05
  done
  [[ -n "$w" ]] || { echo "desktop-check: no window" >&2; return 1; }
  echo "$w"
}

wait_for_change() { # window id, size -> the new size once it differs (the next picture)
  local now
  for _ in $(seq 400); do
    now=$(client_size "$1")
    [[ "$now" != "$2" ]] && { echo "$now"; return 0; }
    sleep 0.1
  done
  echo "$2"
}

start_wm() {
  case $1 in
    none) ;;
    openbox) openbox >/dev/null 2>&1 & pids+=($!) ;;
    xfwm4 | xfwm4-xhdpi)
      local theme=Default
      [[ $1 == xfwm4-xhdpi ]] && theme=Default-xhdpi
      xfconf-query -c xfwm4 -p /general/theme -n -t string -s "$theme" >/dev/null 2>&1 || true
      xfwm4 --compositor=off >/dev/null 2>&1 & pids+=($!) ;;
  esac
  sleep 1
}

stop_last() { # ends the newest process (a window manager may ignore a plain TERM)
  local pid=${pids[-1]}
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  unset 'pids[-1]'
}

failed=0
reference=""
for wm in none openbox xfwm4 xfwm4-xhdpi; do
  start_wm "$wm"
  QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
  pids+=($!)
  window=$(wait_for_window "${pids[-1]}")
  sleep 0.3
  first=$(client_size "$window")
  second=$(wait_for_change "$window" "$first")
  echo "$wm: first picture $first, second picture $second"
  if [[ -z "$reference" ]]; then
    reference="$first $second"
  elif [[ "$first $second" != "$reference" ]]; then
    echo "desktop-check: $wm differs from no window manager ($reference)" >&2
    failed=1
  fi
  if (( ${second%x*} < 545 )); then
    echo "desktop-check: the second picture's client is ${second%x*} wide, under 545" >&2
    failed=1
  fi
  stop_last
  [[ $wm != none ]] && stop_last
done

# Keys during the opening solve: neither Enter nor Space may stop the demo.
start_wm openbox
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
window=$(wait_for_window "${pids[-1]}")
sleep 1
first=$(client_size "$window")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" Return space
second=$(wait_for_change "$window" "$first")
if [[ "$second" == "$first" ]]; then
  echo "desktop-check: after Enter and Space, Auto-Run did not move on" >&2
  failed=1
else
  echo "openbox: Enter and Space a second in, Auto-Run moved on ($first -> $second)"
fi
stop_last

# Minimised during the opening solve: that solve ends, but no next picture comes, and the
# program all but sleeps; shown again, the next picture follows about 4 s later.
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
pid=${pids[-1]}
window=$(wait_for_window "$pid")
sleep 1
first=$(client_size "$window")
xdotool windowminimize --sync "$window" >/dev/null 2>&1 || xdotool windowminimize "$window"
sleep 14 # the solve's end and a whole Auto-Run wait
ticks=$(getconf CLK_TCK)
cpu_before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 5
cpu_after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
share=$(( (cpu_after - cpu_before) * 100 * 100 / (ticks * 5) )) # hundredths of a percent
now=$(client_size "$window")
if [[ "$now" != "$first" ]]; then
  echo "desktop-check: minimised, Auto-Run still moved on ($first -> $now)" >&2
  failed=1
elif (( share >= 100 )); then
  echo "desktop-check: minimised, the program used $((share / 100)).$((share % 100)) % of a core" >&2
  failed=1
else
  echo "openbox: minimised 19 s, same picture, $((share / 100)).$(printf %02d $((share % 100))) % of a core"
fi
xdotool windowmap "$window" >/dev/null 2>&1 || true
xdotool windowactivate "$window" >/dev/null 2>&1 || true
shown=$(date +%s%N)
second=$(wait_for_change "$window" "$first")
after=$(( ($(date +%s%N) - shown) / 1000000 ))
if [[ "$second" == "$first" ]]; then
  echo "desktop-check: shown again, Auto-Run did not move on" >&2
  failed=1
elif (( after < 3500 )); then
  echo "desktop-check: shown again, the next picture came after only $after ms" >&2
  failed=1
else
  echo "openbox: shown again, the next picture after $after ms"
fi
stop_last

# The key 4 with Auto-Run unchecked, once the opening solve has ended (during a solve it does
# nothing): the first picture ("VX Box", 323 x 441) is rebuilt at 4 x 4, shuffled, in the same
# client area, and its blank is the top-left 4 x 4 cell, one colour (kept as a screenshot).
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
window=$(wait_for_window "${pids[-1]}")
sleep 0.3
first=$(client_size "$window")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
# Auto-Run's box: 400 pixels from the left and 50 above the client's bottom (template 102).
xdotool mousemove --window "$window" 410 $(( ${first#*x} - 43 )) click 1
shot=${TMPDIR:-/tmp}/mosaiq-desktop-check-4x4.png
sized=0
for _ in $(seq 60); do
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key 4
  sleep 0.5
  import -window "$window" "$shot"
  uniform=$(convert "$shot" -crop "$((323 / 4 - 4))x$((441 / 4 - 4))+12+12" \
    -format '%[fx:standard_deviation < 0.001]' info: 2>/dev/null || echo 0)
  if [[ $uniform == 1 ]]; then
    sized=1
    break
  fi
done
now=$(client_size "$window")
if (( !sized )); then
  echo "desktop-check: the key 4 gave no 4 x 4 board (last screenshot $shot)" >&2
  failed=1
elif [[ "$now" != "$first" ]]; then
  echo "desktop-check: at 4 x 4 the client is $now, not the picture's $first" >&2
  failed=1
else
  echo "openbox: the key 4 gave a 4 x 4 board in the same client area $now ($shot)"
fi
stop_last
stop_last
exit "$failed"
