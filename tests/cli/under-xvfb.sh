#!/usr/bin/env bash
# Runs mosaiq on a virtual X server of its own and checks how it ends. Exit 77 (skipped)
# where Xvfb or xdotool is missing.
# usage: under-xvfb.sh MOSAIQ CASE
#   display-gone   the server goes away under the open window: exit status 1, one line
#                  on standard error, nothing freed twice
#   abstract-only  a server that answers only on its abstract socket is used: the window
#                  opens on it
#   no-such-screen a screen number the server does not have: exit status 1, one line
#   icewm-minimise under icewm (skipped where it is missing), which obeys the window's
#                  Motif hints, the window manager can minimise the window
#   icewm-small-screen under icewm on a 640 x 480 screen, too small for the window: its
#                  frame's top-left corner (the title bar) stays on the screen
set -uo pipefail
mosaiq=$1
case_name=$2
tools=(Xvfb xdotool)
[[ $case_name == icewm-* ]] && tools+=(icewm xprop xwininfo)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped" >&2
    exit 77
  fi
done
work=$(mktemp -d)
chmod 700 "$work"
server_pid=
program_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- standard error of mosaiq:" >&2
  cat "$work/err" >&2 2>/dev/null
  exit 1
}

listen=()
[[ $case_name == abstract-only ]] && listen=(-nolisten unix)
# -displayfd: the server picks a free display number and writes it once it takes
# connections.
exec 3>"$work/number"
screen=1024x768
[[ $case_name == icewm-small-screen ]] && screen=640x480
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp "${listen[@]}" >"$work/xvfb.log" 2>&1 &
server_pid=$!
exec 3>&-
for _ in $(seq 600); do
  [[ -s $work/number ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -s $work/number ]] || { cat "$work/xvfb.log" >&2; fail "no virtual X server came up"; }
display=:$(tr -d '[:space:]' <"$work/number")
# Whether a socket is bound to the display's path in the file system. The file alone says
# nothing: a server that was killed leaves its socket file behind, and the number is then
# free again for this one.
listens_on_path() {
  local path=/tmp/.X11-unix/X${display#:}
  if [[ -r /proc/net/unix ]]; then
    grep -q " $path\$" /proc/net/unix
  else
    [[ -S $path ]]
  fi
}
if [[ $case_name == abstract-only ]] && listens_on_path; then
  fail "the server listens on /tmp/.X11-unix/X${display#:} too"
fi

export XDG_RUNTIME_DIR=$work
# Under LeakSanitizer, the table of suppressions used would follow the program's line.
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0
unset WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM

# Waits (at most 60 s) until the program's window is mapped on the server.
wait_for_window() {
  DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --pid "$program_pid" \
    >/dev/null 2>&1 || fail "no window appeared on $display"
}

# icewm on the server, then the program; sets window.
start_icewm_and_program() {
  DISPLAY=$display icewm >"$work/icewm.log" 2>&1 &
  # The window manager has taken the screen once it names itself on the root window.
  local managed=
  for _ in $(seq 600); do
    if DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      managed=yes
      break
    fi
    sleep 0.05
  done
  [[ -n $managed ]] || { cat "$work/icewm.log" >&2; fail "icewm did not take the screen in 30 s"; }
  DISPLAY=$display "$mosaiq" 2>"$work/err" &
  program_pid=$!
  wait_for_window
  window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$program_pid" | head -1)
}

case $case_name in
display-gone)
  DISPLAY=$display "$mosaiq" 2>"$work/err" &
  program_pid=$!
  wait_for_window
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null
  server_pid=
  timeout 60 tail --pid="$program_pid" -f /dev/null
  wait "$program_pid"
  status=$?
  program_pid=
  [[ $status -eq 1 ]] || fail "exit status $status, not 1"
  grep -q "double free" "$work/err" && fail "a double free"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "not one line on standard error"
  grep -q "^mosaiq: lost the connection to the display" "$work/err" ||
    fail "the line does not say the display was lost"
  ;;
abstract-only)
  DISPLAY=$display "$mosaiq" 2>"$work/err" &
  program_pid=$!
  wait_for_window
  ;;
no-such-screen)
  DISPLAY=$display.5 timeout 60 "$mosaiq" 2>"$work/err"
  status=$?
  [[ $status -eq 1 ]] || fail "exit status $status, not 1"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "not one line on standard error"
  grep -q "^mosaiq: .*$display\.5" "$work/err" || fail "the line does not name the display"
  ;;
icewm-minimise)
  start_icewm_and_program
  DISPLAY=$display xdotool windowminimize "$window"
  iconic=
  for _ in $(seq 600); do
    if DISPLAY=$display xprop -id "$window" WM_STATE | grep -q "state: Iconic"; then
      iconic=yes
      break
    fi
    sleep 0.05
  done
  [[ -n $iconic ]] || fail "icewm did not minimise the window"
  ;;
icewm-small-screen)
  start_icewm_and_program
  # The frame is known once the window manager has framed the window.
  extents=
  for _ in $(seq 600); do
    extents=$(DISPLAY=$display xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null |
      sed -n 's/.*= *//p')
    [[ -n $extents ]] && break
    sleep 0.05
  done
  [[ -n $extents ]] || fail "icewm gave the window no frame"
  frame_top=$(echo "$extents" | cut -d, -f3 | tr -d ' ')
  client_top=$(DISPLAY=$display xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
  ((client_top - frame_top >= 0)) ||
    fail "the title bar is above the screen (client at y = $client_top, frame $frame_top above)"
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
echo "$case_name: passed"
