#!/usr/bin/env bash
# scripts/ensure-packages.sh [SECTION...]
# Installs whatever Debian package of the named sections of scripts/packages.txt is missing
# (every section when none is named): run, wayland, display, package, test.
# As root it uses apt-get; otherwise it prints the exact install line and fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
list="$here/packages.txt"
mapfile -t sections < <(sed -n 's/^## \([a-z][a-z0-9-]*\):.*/\1/p' "$list")
for name in "$@"; do
  if [[ " ${sections[*]} " != *" $name "* ]]; then
    echo "ensure-packages: no section '$name' in $list (there are: ${sections[*]})" >&2
    exit 2
  fi
done
# The packages of the named sections: a header line starts a section, comments and blank
# lines are skipped.
mapfile -t wanted < <(awk -v names=" ${*:-${sections[*]}} " '
  /^## [a-z][a-z0-9-]*:/ { name = substr($2, 1, length($2) - 1); keep = index(names, " " name " ") > 0; next }
  { sub(/#.*/, ""); gsub(/[[:space:]]/, "") }
  keep && $0 != "" { print }' "$list")
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
