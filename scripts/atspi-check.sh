#!/usr/bin/env bash
# A screen reader's view of the puzzle window, read over AT-SPI (at-spi2-core, pyatspi) on
# a virtual X server: every button named, no never-shown button exposed, the list labelled
# "Picture", the tiles named by piece and place, and a tile's name following it as it moves.
# usage: scripts/atspi-check.sh [path/to/mosaiq]     (default build/app/mosaiq)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "${1:-build/app/mosaiq}")
if [[ -z "${MOSAIQ_ATSPI_INNER:-}" ]]; then
  MOSAIQ_ATSPI_INNER=1 exec dbus-run-session -- "$0" "$program"
fi
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] || { echo "atspi-check: at-spi2-core is missing (scripts/packages.txt)" >&2; exit 1; }
source scripts/xvfb.sh
pids=()
trap 'end_processes "${pids[@]}"' EXIT
start_xvfb 1280x1024
pids+=("$XVFB_PID")
export DISPLAY=$XVFB_DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$launcher" --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>>"${MOSAIQ_ATSPI_LOG:-/dev/null}" &
pids+=($!)
/usr/bin/python3 scripts/atspi-read.py
