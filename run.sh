#!/usr/bin/env bash
# Installs what building and running need, builds the programs and opens the puzzle window.
# With no display at hand it runs the window on a virtual X server (Xvfb).
# The tests and benchmarks are left to ./test.sh, which builds them in the same tree.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# What this session needs on top: the toolkit's Wayland platform on a Wayland session, a
# virtual X server where there is no display at all.
sections=(run)
if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
  sections+=(wayland)
elif [[ -z "${DISPLAY:-}" ]]; then
  sections+=(display)
fi
scripts/ensure-packages.sh "${sections[@]}"
# A tree ./test.sh has set up keeps its tests; in it only the window is built.
if grep -qs '^MOSAIQ_TESTS:BOOL=ON$' build/CMakeCache.txt; then
  cmake --preset default
  cmake --build --preset default --target mosaiq
else
  cmake --preset run
  cmake --build --preset run
fi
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
