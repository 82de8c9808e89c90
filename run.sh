#!/usr/bin/env bash
# Installs what is missing, builds the program and opens the puzzle window.
# With no display at hand it runs the window on a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/ensure-packages.sh
cmake --preset default
cmake --build --preset default
program=build/app/mosaiq
if [[ ! -x "$program" ]]; then
  echo "Everything is built; the puzzle window is not there yet." >&2
  exit 0
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running the window on a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
fi
exec "$program"
