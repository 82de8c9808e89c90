#!/usr/bin/env bash
# Mosaiq beside its peers, run by run under one virtual X server with openbox:
#   start-up   exec to the first painted window (the window mapped and its pixels no longer
#              one flat colour; polled, so each figure carries the poll's few milliseconds)
#   RSS, PSS   3 s after exec, from /proc/PID/smaps_rollup
#   animating  processor time of the program and of the X server over a fixed window:
#              Mosaiq's opening solve (it starts by itself); a peer slides tiles back and
#              forth under arrow keys sent every 60 ms (Mosaiq's pace: a move per 60 ms)
#   wait       processor time over 2 s while nothing moves: Mosaiq's Auto-Run wait after
#              its solve, a peer left alone
# Processor figures are percent of one core, from utime+stime in /proc/PID/stat (10 ms
# ticks, so over 5 s one tick is 0.2 %; threads that ended count) and from the living
# threads' run times in /proc/PID/task/*/schedstat (nanoseconds, but threads that ended
# inside the window are missed: where the two differ, the first holds); context switches
# are summed over the living threads.
# Programs alternate run by run (the order rotates), and the table gives each figure's
# median over the runs and its ratio to Mosaiq's.
#
# The peers are optional Debian packages; a missing one is skipped:
#   sudo apt-get install sgt-puzzles gnome-taquin     # /usr/games/sgt-fifteen, gnome-taquin
#
# Usage: bench/peers.sh [--runs N] [--window S] [--mosaiq PATH] [--also NAME=PATH]...
#   --runs N        runs of each program (default 5)
#   --window S      seconds of each processor measurement (default 5)
#   --mosaiq PATH   the program (default build/app/mosaiq)
#   --also NAME=PATH  another build of Mosaiq, measured the same way (an A/B run)
#   --no-peers      Mosaiq's builds only
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
runs=5
window=5
declare -a names=() paths=() kinds=()
mosaiq="$here/build/app/mosaiq"
declare -a also=()
with_peers=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --mosaiq) mosaiq=$2; shift 2 ;;
    --also) also+=("$2"); shift 2 ;;
    --no-peers) with_peers=0; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "peers.sh: unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool xwd gzip; do
  command -v "$tool" >/dev/null || { echo "peers.sh: $tool is missing (scripts/packages.txt)" >&2; exit 2; }
done
[[ -x "$mosaiq" ]] || { echo "peers.sh: no program at $mosaiq (build it first)" >&2; exit 2; }

names+=(mosaiq); paths+=("$mosaiq"); kinds+=(mosaiq)
for entry in ${also[@]+"${also[@]}"}; do
  [[ "$entry" == *=* && -x "${entry#*=}" ]] || { echo "peers.sh: bad --also $entry" >&2; exit 2; }
  names+=("${entry%%=*}"); paths+=("${entry#*=}"); kinds+=(mosaiq)
done
for peer in /usr/games/sgt-fifteen /usr/games/gnome-taquin; do
  if (( ! with_peers )); then
    break
  elif [[ -x "$peer" ]]; then
    names+=("$(basename "$peer")"); paths+=("$peer"); kinds+=(peer)
  else
    echo "# $(basename "$peer") not installed: skipped (sudo apt-get install sgt-puzzles gnome-taquin)"
  fi
done

# shellcheck source=../scripts/xvfb.sh
source "$here/scripts/xvfb.sh"
xpid=
wm_pid=
# Each run has an X server and a window manager of its own: nothing a program leaves on
# the display (a session bus started for it, a selection) reaches the next one.
start_display() {
  start_xvfb 1280x1024
  export DISPLAY=$XVFB_DISPLAY
  xpid=$XVFB_PID
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
  fi
}
stop_display() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null || true
  wm_pid=
  xpid=
  return 0
}
cleanup() { stop_display; }
trap cleanup EXIT

tck=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
# utime+stime of a process (its threads, living and ended), in ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Run time of a process's living threads, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
# Context switches (voluntary and not) of a process's living threads.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'
}
# Threads named as the process itself: Mosaiq's solver worker is one while a solve runs.
named_threads() {
  local comm
  comm=$(cat "/proc/$1/comm" 2>/dev/null) || { echo 0; return; }
  grep -lxF "$comm" /proc/"$1"/task/*/comm 2>/dev/null | wc -l
}
sleep_until() { # ns since epoch
  local left=$(( $1 - $(now_ns) ))
  (( left > 0 )) && sleep "$(awk -v n="$left" 'BEGIN { printf "%.3f", n / 1e9 }')"
  return 0
}

# Processor share over $window seconds: prints "prog% prog_ns% x% switches/s".
measure() {
  local pid=$1 t0 c0 n0 s0 x0 t1 c1 n1 s1 x1
  t0=$(now_ns); c0=$(cpu_ticks "$pid"); n0=$(cpu_ns "$pid"); s0=$(switches "$pid")
  x0=$(cpu_ticks "$xpid")
  sleep "$window"
  t1=$(now_ns); c1=$(cpu_ticks "$pid"); n1=$(cpu_ns "$pid"); s1=$(switches "$pid")
  x1=$(cpu_ticks "$xpid")
  awk -v dt=$(( t1 - t0 )) -v c=$(( c1 - c0 )) -v n=$(( n1 - n0 )) -v s=$(( s1 - s0 )) \
    -v x=$(( x1 - x0 )) -v tck="$tck" 'BEGIN {
      sec = dt / 1e9
      printf "%.2f %.2f %.2f %.0f\n", 100 * c / tck / sec, 100 * n / 1e9 / sec,
        100 * x / tck / sec, s / sec }'
}

# The first visible window of a process, painted: its pixels are not one flat colour
# (a flat dump compresses to almost nothing).
painted() {
  local id size raw
  id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1) || return 1
  [[ -n "$id" ]] || return 1
  raw=$(xwd -silent -id "$id" 2>/dev/null | tee >(wc -c >"$tmp/raw") | gzip -1 | wc -c)
  size=$(cat "$tmp/raw")
  (( size > 0 && raw * 100 > size ))
}

tmp=$(mktemp -d)
trap 'cleanup; rm -rf "$tmp"' EXIT
results="$tmp/results"
: >"$results"

trial() { # name path kind run
  local name=$1 path=$2 kind=$3 run=$4 pid t0 start rss pss anim wait_fig keys=() ok=1
  start_display
  t0=$(now_ns)
  NO_AT_BRIDGE=1 "$path" >/dev/null 2>&1 &
  pid=$!
  start=
  for _ in $(seq 1000); do
    if painted "$pid"; then start=$(( ($(now_ns) - t0) / 1000000 )); break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  if [[ -z "$start" ]]; then
    echo "# $name run $run: no painted window" >&2
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    return
  fi
  sleep_until $(( t0 + 1000000000 ))
  if [[ "$kind" == peer ]]; then
    xdotool search --onlyvisible --pid "$pid" windowactivate --sync 2>/dev/null || true
    for _ in $(seq $(( window * 1000 / 120 + 10 ))); do keys+=(Left Right); done
    xdotool key --delay 60 "${keys[@]}" &
    local keys_pid=$!
  fi
  # Memory 3 s after exec, in the middle of the animation window.
  ( sleep_until $(( t0 + 3000000000 ))
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r, p }' "/proc/$pid/smaps_rollup" \
      >"$tmp/mem" ) &
  local mem_pid=$!
  anim=$(measure "$pid")
  wait "$mem_pid" || true
  read -r rss pss <"$tmp/mem" || { rss=0; pss=0; }
  if [[ "$kind" == peer ]]; then
    kill "$keys_pid" 2>/dev/null; wait "$keys_pid" 2>/dev/null || true
    sleep 1
  else
    (( $(named_threads "$pid") >= 2 )) || ok=0 # the solve ended inside the window
    for _ in $(seq 600); do (( $(named_threads "$pid") < 2 )) && break; sleep 0.05; done
    sleep 0.2 # the solved display settles; the Auto-Run wait lasts 4 s
  fi
  if (( ok == 0 )); then
    # A board a few moves from solved (the shuffle is random): the Auto-Run wait began
    # inside the window too. Another start gets another board.
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo "# $name run $run: the solve ended inside the window: run again" >&2
    return 3
  fi
  # Two seconds of the four-second wait, whatever the lag of the poll above.
  local saved=$window
  window=2
  wait_fig=$(measure "$pid")
  window=$saved
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  printf '%-14s run %d  start %4d ms  RSS %6d kB  PSS %6d kB  anim %s  wait %s\n' \
    "$name" "$run" "$start" "$rss" "$pss" "$anim" "$wait_fig"
  echo "$name $start $rss $pss $anim $wait_fig" >>"$results"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -srm), $(nproc) processors," \
  "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "# anim / wait: program % (ticks), program % (schedstat), X server % (ticks), switches/s"
count=${#names[@]}
for run in $(seq "$runs"); do
  for i in $(seq 0 $(( count - 1 ))); do
    j=$(( (i + run - 1) % count ))
    for _ in 1 2 3; do
      status=0
      trial "${names[j]}" "${paths[j]}" "${kinds[j]}" "$run" || status=$?
      stop_display
      (( status == 0 )) && break
    done
  done
done

echo
echo "# medians over $runs runs; (x mosaiq) is the figure over Mosaiq's"
awk -v order="${names[*]}" '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    if (n == 0) return "-"
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { for (f = 2; f <= NF; f++) if ($f != "-") v[$1, f] = v[$1, f] " " $f }
  END {
    split("start_ms RSS_kB PSS_kB anim_cpu% anim_cpu%ns anim_X% anim_csw/s wait_cpu% wait_cpu%ns wait_X% wait_csw/s", label, " ")
    n = split(order, prog, " ")
    printf "%-14s", "figure"; for (p = 1; p <= n; p++) printf " %22s", prog[p]; printf "\n"
    for (f = 2; f <= 12; f++) {
      printf "%-14s", label[f - 1]
      base = median(v[prog[1], f])
      for (p = 1; p <= n; p++) {
        m = median(v[prog[p], f])
        if (p > 1 && m != "-" && base != "-" && base + 0 > 0) printf " %12s (%5.2fx)", m, m / base
        else printf " %22s", m
      }
      printf "\n"
    }
  }' "$results"
