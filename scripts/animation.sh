#!/usr/bin/env bash
# The README's animated picture: a fewest-moves solve of a fresh board, from screenshots of
# the real program under Xvfb and openbox. It is driven as a user would: Tab and Space stop
# the opening solve, the window's own menu (Shift+F10, then F) checks Fewest Moves, Down in
# the picture list builds the next picture's board and Space on Solve solves it. The window is grabbed every 120 ms (about every
# second move) until the whole picture has stood still for a second, each grab cropped to
# the picture, and ImageMagick puts the frames together as a looping GIF.
# usage: scripts/animation.sh [path/to/mosaiq] [output.gif]
#        (defaults build/app/mosaiq and docs/fewest-moves.gif)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "${1:-build/app/mosaiq}")
output=${2:-docs/fewest-moves.gif}
for tool in Xvfb openbox xdotool xwd convert md5sum; do
  command -v "$tool" >/dev/null || { echo "animation: $tool is missing (scripts/packages.txt)" >&2; exit 1; }
done

frames=$(mktemp -d)
source scripts/xvfb.sh
pids=()
cleanup() { end_processes "${pids[@]}"; wait 2>/dev/null || true; rm -rf "$frames"; }
trap cleanup EXIT

start_xvfb 1024x900
pids+=("$XVFB_PID")
export DISPLAY=$XVFB_DISPLAY
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 200); do
  window=$(xdotool search --pid "${pids[-1]}" --onlyvisible 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.05
done
[[ -n "$window" ]] || { echo "animation: the program showed no window" >&2; exit 1; }
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
sleep 1

# The opening solve runs with OK disabled, so the first Tab reaches Solve (reading Cancel).
xdotool key --clearmodifiers Tab
xdotool key --clearmodifiers space
sleep 0.5
xdotool key --clearmodifiers shift+F10
sleep 0.5
xdotool key --clearmodifiers f
sleep 0.3
# The next picture, on a freshly shuffled board: Tab past Reset to the list, Down; then
# back to Solve.
xdotool key --clearmodifiers Tab Tab Down
sleep 1
xdotool key --clearmodifiers shift+Tab shift+Tab
sleep 0.3

grab() { xwd -silent -id "$window" -out "$1"; }
grab "$frames/first.xwd"

# The picture and its margin: the client area less the row of controls under it, which
# runs from the top of OK (41 of the template's 143 dialog units up from the bottom, 67
# pixels at 13 pixels per 8 units) to the bottom.
geometry=$(convert "$frames/first.xwd" -format '%wx%h' info:)
width=${geometry%x*}
height=${geometry#*x}
crop="${width}x$((height - 68))+0+0"

picture_sum() { convert "$1" -crop "$crop" rgb:- | md5sum; }

xdotool key --clearmodifiers space # Solve, with Fewest Moves

# The search comes first (the board stands still meanwhile, the button reading Cancel):
# wait for the first move, then grab at a steady pace until eight grabs in a row are the
# same, the whole picture standing still.
first_sum=$(picture_sum "$frames/first.xwd")
for _ in $(seq 600); do
  grab "$frames/f0000.xwd"
  [[ "$(picture_sum "$frames/f0000.xwd")" != "$first_sum" ]] && break
done
period_ms=120
start=$(date +%s%N)
ticks=0
same=0
last=$(md5sum <"$frames/f0000.xwd")
count=1
while ((count < 600)); do
  ticks=$((ticks + 1))
  next=$((start + ticks * period_ms * 1000000))
  now=$(date +%s%N)
  ((next > now)) && sleep "$(printf '0.%09d' $((next - now)))"
  frame=$(printf '%s/f%04d.xwd' "$frames" "$count")
  grab "$frame"
  sum=$(md5sum <"$frame")
  if [[ "$sum" == "$last" ]]; then
    same=$((same + 1))
    rm -f "$frame"
    ((same >= 8)) && break
  else
    same=0
    last=$sum
    count=$((count + 1))
  fi
done
((count > 2)) || { echo "animation: the board did not move" >&2; exit 1; }

mkdir -p "$(dirname "$output")"
list=("$frames"/f[0-9]*.xwd)
convert -delay 100 "$frames/first.xwd[$crop]" \
  -delay 12 "${list[@]:0:${#list[@]}-1}" \
  -delay 300 "${list[-1]}" \
  -crop "$crop" +repage -layers Optimize -loop 0 "$output"
echo "$output: $((count)) frames, $(stat -c %s "$output") bytes"
