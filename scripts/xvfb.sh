# Sourced by the desktop scripts: start_xvfb WIDTHxHEIGHT starts a virtual X server on a
# display number it picks itself (so two runs never meet on one), waits until it takes
# connections, and sets XVFB_DISPLAY and XVFB_PID. It fails with a line on standard error
# when no server comes up within 30 s. end_processes PID... ends the scripts' processes.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 600); do
    [[ -s "$number_file" ]] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [[ ! -s "$number_file" ]]; then
    rm -f "$number_file"
    echo "no virtual X server came up" >&2
    return 1
  fi
  XVFB_DISPLAY=:$(tr -d '[:space:]' <"$number_file")
  rm -f "$number_file"
}

# Asks each process to end and kills what is left after 3 s: an X server asked to end
# removes its socket and lock file, which a SIGKILL leaves in /tmp/.X11-unix for the next
# server's display number to meet.
end_processes() {
  [[ $# -gt 0 ]] || return 0
  kill "$@" 2>/dev/null || true
  local pid alive
  for _ in $(seq 30); do
    alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [[ $alive == 0 ]] && return 0
    sleep 0.1
  done
  kill -9 "$@" 2>/dev/null || true
}
