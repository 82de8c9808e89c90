#!/usr/bin/env bash
# Runs a test program on the wayland platform under a headless weston of its own (a
# private runtime folder and socket), and ends that weston afterwards. Exit 77 (skipped)
# when weston or the toolkit's wayland platform is not installed.
# usage: run-under-weston.sh PROGRAM [ARGS...]
set -uo pipefail
if ! command -v weston >/dev/null; then
  echo "weston is not installed: skipped" >&2
  exit 77
fi
if ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null; then
  echo "the toolkit's wayland platform (qt6-wayland) is not installed: skipped" >&2
  exit 77
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=mosaiq-test
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" \
  --width=1280 --height=1024 --idle-time=0 --no-config >"$runtime/weston.log" 2>&1 &
weston_pid=$!
cleanup() {
  kill -CONT "$weston_pid" 2>/dev/null # a test may have stopped it
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
# The compositor is ready once its socket is there (at most ten seconds).
for _ in $(seq 200); do
  [[ -S "$runtime/$socket" ]] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.05
done
if [[ ! -S "$runtime/$socket" ]]; then
  echo "weston did not start:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi
# The compositor is the test's own: a test may stop it for a while (MOSAIQ_TEST_COMPOSITOR_PID).
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland \
  MOSAIQ_TEST_COMPOSITOR_PID=$weston_pid "$@"
