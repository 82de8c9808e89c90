#!/usr/bin/env bash
# The puzzle window on Wayland, under headless weston compositors of its own (a private
# runtime folder each), measured from outside the program:
#  - natively, on a Wayland-only session (no DISPLAY, no platform named: the program's own
#    choice): through the first picture change, with the client sizes of the first two
#    pictures equal to those under a bare Xvfb; the app id is the desktop entry's name;
#    the window lies whole on the output after it grew; alive at the end;
#  - through Xwayland, as the program chooses on a session that offers both: the same
#    client sizes, as weston's X window manager leaves it (no _NET_FRAME_EXTENTS) and with
#    _NET_FRAME_EXTENTS set on the window;
#  - the GUI test that asks the compositor to maximize the real dialog and to make it
#    fullscreen, and checks it is still running at its size.
# Native client sizes are read from the size hints the toolkit sends with the window
# (xdg_toplevel.set_min_size / set_max_size, the fixed client size), checked against the
# window geometry it commits (xdg_surface.set_window_geometry, the client plus the title
# bar the toolkit draws, which must be the same for every picture).
# usage: scripts/wayland-check.sh [build folder]     (default build)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=$(realpath "${1:-build}")
program=$build/app/mosaiq
gui_test=$build/tests/wayland/mosaiq_wayland_tests
for tool in weston weston-debug Xvfb Xwayland xdotool xdpyinfo xprop; do
  command -v "$tool" >/dev/null || { echo "wayland-check: $tool is missing (scripts/packages.txt)" >&2; exit 1; }
done
[[ -x "$program" && -x "$gui_test" ]] || { echo "wayland-check: build $build first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "wayland-check: $*" >&2; failed=1; }

# A headless weston in its own runtime folder: start_weston NAME [weston options].
start_weston() {
  local name=$1
  shift
  mkdir -m 700 "$work/$name"
  XDG_RUNTIME_DIR=$work/$name weston --backend=headless-backend.so --socket=wayland-check \
    --idle-time=0 "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    [[ -S "$work/$name/wayland-check" ]] && return 0
    sleep 0.05
  done
  cat "$work/$name.log" >&2
  echo "wayland-check: weston ($name) did not start" >&2
  exit 1
}

# The client size of an X window: WIDTHxHEIGHT.
x_client_size() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(DISPLAY=$1 xdotool getwindowgeometry --shell "$2")"
  echo "${WIDTH}x${HEIGHT}"
}

# X11 (bare Xvfb or Xwayland): the program's first two client sizes, in the file $3. With
# a fourth argument "extents", the window gets a _NET_FRAME_EXTENTS of 7/9/41/5 pixels
# (left, right, top, bottom) as it appears, as a window manager that sets them would.
x_sizes() { # display, extra environment, output file, [extents]
  local display=$1 out=$3 pid window="" first now
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" $2 "$program" >"$out.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 200); do
    window=$(DISPLAY=$display xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.05
  done
  [[ -n "$window" ]] || { echo "no window" >"$out"; return; }
  if [[ "${4:-}" == extents ]]; then
    DISPLAY=$display xprop -id "$window" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "7,9,41,5"
  fi
  sleep 0.3
  first=$(x_client_size "$display" "$window")
  now=$first
  for _ in $(seq 400); do
    now=$(x_client_size "$display" "$window")
    [[ "$now" != "$first" ]] && break
    sleep 0.1
  done
  echo "$first $now" >"$out"
  kill "$pid" 2>/dev/null || true
}

# Bare Xvfb: the reference.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 1280x1024
xvfb=$XVFB_DISPLAY
pids+=("$XVFB_PID")
x_sizes "$xvfb" "" "$work/xvfb.sizes" &
xvfb_job=$!

# Native Wayland, an output narrow enough that a window which grows in place would often
# reach past its right edge.
start_weston native --width=640 --height=640 --debug
export_native=(env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/native" WAYLAND_DISPLAY=wayland-check)
"${export_native[@]}" WAYLAND_DEBUG=1 "$program" >"$work/native.protocol" 2>&1 &
native_pid=$!
pids+=("$native_pid")

# Through Xwayland: both displays offered, no platform named.
start_weston xwayland --width=1280 --height=1024 --xwayland
xdisplay=""
for _ in $(seq 100); do
  xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/xwayland.log" | head -1)
  [[ -n "$xdisplay" ]] && break
  sleep 0.05
done
[[ -n "$xdisplay" ]] || { cat "$work/xwayland.log" >&2; echo "wayland-check: no Xwayland display" >&2; exit 1; }
x_sizes "$xdisplay" "XDG_RUNTIME_DIR=$work/xwayland WAYLAND_DISPLAY=wayland-check" "$work/xwayland.sizes" &
xwayland_job=$!
x_sizes "$xdisplay" "XDG_RUNTIME_DIR=$work/xwayland WAYLAND_DISPLAY=wayland-check" "$work/xwayland-extents.sizes" extents &
xwayland_extents_job=$!

# The maximize and fullscreen requests, in the GUI test, under the native compositor.
"${export_native[@]}" QT_QPA_PLATFORM=wayland "$gui_test" >"$work/gui-test.log" 2>&1 &
gui_pid=$!

# The native window's sizes as the toolkit sends them: the hints (client) and geometry.
native_sizes() {
  grep -o -E 'set_max_size\([0-9]+, [0-9]+\)|set_window_geometry\(0, 0, [0-9]+, [0-9]+\)' \
    "$work/native.protocol" | sed -E 's/set_max_size\(([0-9]+), ([0-9]+)\)/client \1x\2/;
      s/set_window_geometry\(0, 0, ([0-9]+), ([0-9]+)\)/window \1x\2/' | uniq
}
native_clients() { native_sizes | sed -n 's/^client //p' | grep -v '^0x0$' | uniq; }
native_view() { # the window's place on the output: X1 Y1 X2 Y2
  XDG_RUNTIME_DIR=$work/native WAYLAND_DISPLAY=wayland-check timeout 5 weston-debug scene-graph 2>/dev/null |
    grep -A1 "of io.github.vexa.Mosaiq" |
    sed -n 's/.*position: (\(-*[0-9]*\), \(-*[0-9]*\)) -> (\(-*[0-9]*\), \(-*[0-9]*\)).*/\1 \2 \3 \4/p' | head -1
}
# Until the second picture is shown: its size hints sent and a window of its size on the
# output (at most 40 seconds).
native_first="" native_second="" view=""
for _ in $(seq 400); do
  kill -0 "$native_pid" 2>/dev/null || break
  read -r native_first native_second < <(native_clients | head -2 | tr '\n' ' ') || true
  if [[ -n "$native_second" ]]; then
    mapfile -t native_windows < <(native_sizes | sed -n 's/^window //p' | uniq)
    view=$(native_view)
    if [[ -n "$view" && ${#native_windows[@]} -ge 2 ]]; then
      read -r x1 y1 x2 y2 <<<"$view"
      (( x2 - x1 == ${native_windows[1]%x*} && y2 - y1 == ${native_windows[1]#*x} )) && break
    fi
  fi
  sleep 0.1
done
native_alive=no
kill -0 "$native_pid" 2>/dev/null && native_alive=yes
gui_ok=yes
wait "$gui_pid" || gui_ok=no
wait "$xvfb_job" "$xwayland_job" "$xwayland_extents_job" || true
read -r xvfb_first xvfb_second <"$work/xvfb.sizes"
read -r xwayland_first xwayland_second <"$work/xwayland.sizes"
echo "bare Xvfb:            first picture $xvfb_first, second $xvfb_second"
echo "native Wayland:       first picture ${native_first:-none}, second ${native_second:-none}" \
  "(windows with the title bar: ${native_windows[*]:-none}); alive after it: $native_alive"
read -r extents_first extents_second <"$work/xwayland-extents.sizes"
echo "Xwayland (no extents): first picture $xwayland_first, second $xwayland_second"
echo "Xwayland (extents set): first picture $extents_first, second $extents_second"

[[ "$native_first $native_second" == "$xvfb_first $xvfb_second" ]] ||
  fail "native client sizes differ from bare Xvfb's"
[[ "$xwayland_first $xwayland_second" == "$xvfb_first $xvfb_second" ]] ||
  fail "Xwayland client sizes differ from bare Xvfb's"
[[ "$extents_first $extents_second" == "$xvfb_first $xvfb_second" ]] ||
  fail "Xwayland client sizes with _NET_FRAME_EXTENTS differ from bare Xvfb's"
[[ $native_alive == yes ]] || fail "the native program ended: $(grep -i -m3 -E 'error|fatal' "$work/native.protocol")"
# The title bar the toolkit draws is the same around every picture.
frames=()
for size in "${native_windows[@]}"; do
  frames+=("$size")
done
if (( ${#frames[@]} >= 2 )); then
  f1=$(( ${frames[0]%x*} - ${native_first%x*} ))x$(( ${frames[0]#*x} - ${native_first#*x} ))
  f2=$(( ${frames[-1]%x*} - ${native_second%x*} ))x$(( ${frames[-1]#*x} - ${native_second#*x} ))
  echo "native title bar and borders: $f1 around the first picture, $f2 around the second"
  [[ "$f1" == "$f2" ]] || fail "the native frame changed between pictures"
else
  fail "the native window committed fewer than two sizes"
fi
grep -q 'set_app_id("io.github.vexa.Mosaiq")' "$work/native.protocol" ||
  fail "the app id is not io.github.vexa.Mosaiq: $(grep -o -m1 'set_app_id([^)]*)' "$work/native.protocol")"
echo "native app id: $(grep -o -m1 'set_app_id([^)]*)' "$work/native.protocol")"
# Whole on the output once grown: the window's view lies inside 640 x 640.
if [[ -z "$view" ]]; then
  fail "the compositor shows no Mosaiq window"
else
  read -r x1 y1 x2 y2 <<<"$view"
  echo "native window on the 640 x 640 output after it grew: ($x1, $y1) to ($x2, $y2)"
  (( x1 >= 0 && y1 >= 0 && x2 <= 640 && y2 <= 640 )) || fail "the grown window reaches past the output"
fi
if [[ $gui_ok == yes ]]; then
  echo "GUI test: maximize and fullscreen requests undone, the dialog running at its size"
else
  # The failed expectations first (the log's end holds only the summary), then the end.
  grep -A8 -E '^[^ ]*:[0-9]+: Failure' "$work/gui-test.log" >&2
  tail -20 "$work/gui-test.log" >&2
  fail "the GUI test under weston failed"
fi
exit "$failed"
