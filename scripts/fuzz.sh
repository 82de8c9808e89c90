#!/bin/sh
# Builds every libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz, and runs each for a bounded time on its seed corpus
# (tests/fuzz/corpus/NAME for the target NAME), as many side by side as there are
# processors. Fails when any of them crashes.
#
#   scripts/fuzz.sh [SECONDS]     (each target's run time, default 60)
set -eu

seconds=${1:-60}
case $seconds in
'' | *[!0-9]*)
    echo "fuzz.sh: the time must be a whole number of seconds, got '$seconds'" >&2
    exit 2
    ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

# Line tables are all a crash's stack trace needs, and cheaper to compile than full
# debugging information.
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DMOSAIQ_FUZZ=ON \
    -DMOSAIQ_BENCHMARKS=OFF \
    "-DMOSAIQ_SANITIZE=address;undefined" >/dev/null
# Only the fuzz targets: their folder's phony target builds them and what they use.
cmake --build "$build" --target tests/fuzz/all

# The targets run side by side, as many at a time as there are processors, each with a
# processor of its own for its whole time; each one's output is shown when it ends.
slots=$(nproc)
found=0
running=0
failed=0
pids=""
# finish PID NAME: waits for one run, shows its output, and notes a crash.
finish() {
    status=0
    wait "$1" || status=$?
    cat "$build/fuzz-work/$2.log"
    if [ "$status" -ne 0 ]; then
        failed=$((failed + 1))
        echo "fuzz.sh: $2 failed (exit status $status)" >&2
    fi
}
# wait_oldest: finishes the run started first of those still running.
wait_oldest() {
    set -- $pids
    oldest=$1
    shift
    pids=$*
    finish "${oldest%%:*}" "${oldest#*:}"
    running=$((running - 1))
}
for target in "$build"/tests/fuzz/*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$root/tests/fuzz/corpus/$name
    if [ ! -d "$corpus" ]; then
        echo "fuzz.sh: no seed corpus for $name (expected $corpus)" >&2
        exit 1
    fi
    found=$((found + 1))
    # New inputs go to a scratch folder so the seed corpus stays as it is in the tree.
    work=$build/fuzz-work/$name
    mkdir -p "$work"
    if [ "$running" -ge "$slots" ]; then
        wait_oldest
    fi
    echo "fuzz.sh: $name for $seconds s"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-work/$name-" "$work" "$corpus" \
        >"$build/fuzz-work/$name.log" 2>&1 &
    pids="$pids $!:$name"
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait_oldest
done
if [ "$found" -eq 0 ]; then
    echo "fuzz.sh: no fuzz target in $build/tests/fuzz" >&2
    exit 1
fi
if [ "$failed" -ne 0 ]; then
    echo "fuzz.sh: $failed of $found target(s) crashed or failed" >&2
    exit 1
fi
echo "fuzz.sh: $found target(s) ran without a crash"
