#!/usr/bin/env bash
# The fewest-moves solver's work counted rather than timed: valgrind's cachegrind runs
# mosaiq-solve --optimal on shuffle seeds and counts instructions, mispredicted branches
# and misses of a simulated cache (32 KB first level, 512 KB second level). The counts are
# the same run after run whatever else the machine does, so two builds compare by them
# where their times, on a shared machine, move by 15-35 % from one run to the next.
# The tables' read is counted once, on a solved board, and taken off each seed's counts,
# so a seed's figures are its search's (bench_optimal gives the boards it searched).
#
# valgrind is a Debian package of its own:
#   sudo apt-get install valgrind
#
# Usage: bench/solver/counts.sh [--solve PATH] [SEED ...]
#   --solve PATH   the mosaiq-solve to count (default build/tools/mosaiq-solve/mosaiq-solve)
#   SEED           shuffle seeds of 5 x 5 boards (default 23 549: the 10th slowest and the
#                  slowest of seeds 0-999)
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
solve="$here/build/tools/mosaiq-solve/mosaiq-solve"
declare -a seeds=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --solve) solve=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) seeds+=("$1"); shift ;;
  esac
done
[[ ${#seeds[@]} -gt 0 ]] || seeds=(23 549)
command -v valgrind > /dev/null || { echo "counts.sh: valgrind is missing: sudo apt-get install valgrind" >&2; exit 1; }
[[ -x "$solve" ]] || { echo "counts.sh: no program at $solve (build it first)" >&2; exit 1; }

# Prints "instructions mispredicted first-level-read-misses second-level-read-misses".
count() {
  valgrind --tool=cachegrind --cache-sim=yes --branch-sim=yes --D1=32768,8,64 \
    --LL=524288,8,64 --cachegrind-out-file=/dev/null "$solve" --optimal "$@" 2>&1 > /dev/null |
    awk '/ I +refs:/ {gsub(",", "", $4); i = $4}
         / Mispredicts:/ {gsub(",", "", $3); m = $3}
         / D1 +misses:/ {gsub("[(,]", "", $6); d = $6}
         / LLd misses:/ {gsub("[(,]", "", $6); l = $6}
         END {print i, m, d, l}'
}

mapfile -t solved < <(seq 0 24)
read -r ri rm rd rl <<< "$(count 5 5 "${solved[@]}")"
printf '%-10s %16s %14s %14s %14s\n' "" instructions mispredicted "L1 read miss" "L2 read miss"
printf '%-10s %16s %14s %14s %14s\n' "tables" "$ri" "$rm" "$rd" "$rl"
for seed in "${seeds[@]}"; do
  read -r i m d l <<< "$(count --seed "$seed")"
  printf '%-10s %16s %14s %14s %14s\n' "seed $seed" $((i - ri)) $((m - rm)) $((d - rd)) $((l - rl))
done
