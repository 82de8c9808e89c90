#!/usr/bin/env bash
# scripts/fresh-root.sh BASE WORK COMMAND
# Measures ./run.sh or ./test.sh (COMMAND: run or test) on a fresh Debian 12 root, as root:
# copies BASE (a root made by `debootstrap --variant=minbase bookworm BASE`) to WORK, copies
# the tree's files into WORK/src, runs the command there in a chroot with no display, and
# prints the packages and megabytes it added and the minutes it took (for run: until the
# puzzle window is mapped on the virtual X server, seen from outside the root; the abstract
# X socket is shared with the machine). WORK is removed first and left in place after.
set -euo pipefail
[[ $# -eq 3 && ( $3 == run || $3 == test ) ]] || { echo "usage: $0 BASE WORK run|test" >&2; exit 2; }
base=$1 work=$2 command=$3
tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $(id -u) -eq 0 ]] || { echo "fresh-root: needs root (chroot, mount)" >&2; exit 1; }
[[ -x "$base/usr/bin/apt-get" ]] || { echo "fresh-root: $base is not a Debian root" >&2; exit 1; }

rm -rf --one-file-system "$work"
cp -a "$base" "$work"
cp /etc/resolv.conf "$work/etc/resolv.conf"
mkdir -p "$work/src"
git -C "$tree" ls-files -z --cached --others --exclude-standard |
  (cd "$tree" && tar --null -T - -cf -) | tar -xf - -C "$work/src"
mounts=(proc sys dev dev/pts dev/shm)
mount -t proc proc "$work/proc"
mount -t sysfs sys "$work/sys"
mount --bind /dev "$work/dev"
mount -t devpts -o newinstance devpts "$work/dev/pts"
mount -t tmpfs tmpfs "$work/dev/shm"
# The command's processes end first (the chroot leads a session of its own), then the mounts
# go; one still busy is detached.
cleanup() {
  if [[ -n "${pid:-}" ]]; then
    kill -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "$work/${mounts[i]}" 2>/dev/null || umount -l "$work/${mounts[i]}" || true
  done
}
trap cleanup EXIT

packages() { chroot "$work" dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii'; }
# Megabytes of the root outside the tree, the downloaded packages and the mounts.
megabytes() {
  du -smx --exclude=./src --exclude=./var/cache/apt --exclude=./var/lib/apt/lists "$work" | cut -f1
}
before_packages=$(packages) before_mb=$(megabytes)
start=$(date +%s.%N)
log="$work/fresh-root-$command.log"
setsid chroot "$work" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  TERM=dumb bash -c "cd /src && ./$command.sh" >"$log" 2>&1 &
pid=$!
status=0
if [[ $command == run ]]; then
  # xvfb-run names its server by a lock file in the root's /tmp, and its cookie by a file
  # there.
  until [[ -n "${window:-}" ]]; do
    kill -0 "$pid" 2>/dev/null || { status=1; break; }
    for lock in "$work"/tmp/.X*-lock; do
      [[ -e "$lock" ]] || continue
      number=${lock##*/.X}
      number=${number%-lock}
      cookie=$(ls "$work"/tmp/xvfb-run.*/Xauthority 2>/dev/null | head -n 1)
      if [[ -n "$cookie" ]] && XAUTHORITY=$cookie DISPLAY=:$number xwininfo -root -tree 2>/dev/null | grep -q '"Vexa Development Team"'; then
        window=yes
      fi
    done
    sleep 0.5
  done
else
  wait "$pid" || status=$?
fi
end=$(date +%s.%N)
build_mb=$(du -smx "$work/src/build" 2>/dev/null | cut -f1)
after_packages=$(packages) after_mb=$(megabytes)
minutes=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) / 60 }')
echo "./$command.sh on a fresh root: $((after_packages - before_packages)) packages added" \
  "($before_packages before), $((after_mb - before_mb)) MB installed, build tree ${build_mb:-0} MB," \
  "$minutes minutes$([[ $command == run ]] && echo " to the window"), status $status, $(nproc) cores"
echo "log: $log"
exit "$status"
