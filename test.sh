#!/usr/bin/env bash
# Installs what is missing (every section of scripts/packages.txt), builds everything and
# runs every test through CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/ensure-packages.sh
cmake --preset default
cmake --build --preset default
ctest --preset default "$@"
