#!/usr/bin/env bash
# Builds the command line's fuzz target with clang's libFuzzer and runs it for a while.
# usage: tests/fuzz/build-fuzz.sh [SECONDS]     (default 30; needs clang and a configured build/)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
command -v clang++ >/dev/null || { echo "clang++ is not installed" >&2; exit 77; }
out=build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Ibuild/generated \
  tests/fuzz/CommandLineFuzz.cpp app/CommandLine.cpp -o "$out/command_line_fuzz"
"$out/command_line_fuzz" -max_total_time="${1:-30}" -max_len=512 -artifact_prefix="$out/" "$out/corpus"
