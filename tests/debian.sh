#!/usr/bin/env bash
# What a user of a fresh Debian 12 gets, in a root made by debootstrap (kept
# in BUILD/debian-root between runs; each test works on a copy of it).
#   deb   `make deb`, the package installed with apt-get, then a DOS program
#         built by the installed kewo-cc and run headless, and its man page
#   demo  `scripts/install-deps demo` installs no test tool, and `make demo`
#         builds the libraries, kewo-cc and TEST (and not the tests) and runs
#         the demo, headless under a script that presses "Exit Demo"
# Debian's mirror must answer: when it plainly cannot be reached (no name, no
# route, no connection) the test says so loudly and exits 77, which ctest
# reports as skipped; any other failure is a failure.
set -euo pipefail
mode=$1 src=$2 build=$3
cache=$build/debian-root
mkdir -p "$cache/archives"
fail() { echo "FAIL: $*" >&2; exit 1; }
# A log that shows the mirror out of reach, rather than a fault of ours.
unreachable() {
  grep -E -m1 'Temporary failure resolving|Could not resolve|Could not connect|Connection timed out|Network is unreachable|No route to host|Failed getting release file' "$1"
}
skip_if_unreachable() {  # LOG WHAT
  local line
  if line=$(unreachable "$1"); then
    echo "SKIPPED: Debian's mirror cannot be reached ($2): $line"
    exit 77
  fi
}

# The base root: made once, under a lock (the two tests may start together).
exec 9> "$cache/lock"
flock 9
if [ ! -x "$cache/base/usr/bin/apt-get" ]; then
  rm -rf "$cache/base" "$cache/base.new"
  echo "debootstrap: making a Debian 12 root in $cache/base (once)"
  if ! debootstrap --variant=minbase --cache-dir="$cache/archives" bookworm "$cache/base.new" \
        > "$cache/debootstrap.log" 2>&1; then
    tail -n 20 "$cache/debootstrap.log" >&2
    skip_if_unreachable "$cache/debootstrap.log" debootstrap
    fail "debootstrap failed (its log: $cache/debootstrap.log)"
  fi
  mv "$cache/base.new" "$cache/base"
fi
flock -u 9

work=$(mktemp -d "$cache/run-$mode.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
cp -a "$cache/base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Runs a shell script inside the root, in a mount namespace of its own: /proc
# and the shared package cache are mounted there and vanish with it.
in_root() {  # LOG SCRIPT
  unshare --mount --propagation private bash -c '
    set -e
    root=$1 cache=$2
    mount -t proc proc "$root/proc"
    mount --bind "$cache" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "$3"
  ' in_root "$root" "$cache/archives" "$2" > "$1" 2>&1
}
run() {  # WHAT SCRIPT: fails (or skips) with the log's end
  local log=$work/$1.log
  if ! in_root "$log" "$2"; then
    tail -n 30 "$log" >&2
    skip_if_unreachable "$log" "$1"
    fail "$mode: $1 failed"
  fi
  cat "$log"
}
run apt-update 'apt-get update -qq'
# apt-get update says fetch failures as warnings and may still exit 0.
skip_if_unreachable "$work/apt-update.log" "apt-get update"

case $mode in
deb)
  make -C "$src" deb DEB_BUILD="$cache/deb-build" JOBS="${KEWO_TEST_JOBS:-4}" > "$work/make-deb.log" 2>&1 ||
    { tail -n 30 "$work/make-deb.log" >&2; fail "make deb failed"; }
  deb=$(ls "$cache"/deb-build/kewo_*_amd64.deb)
  cp "$deb" "$root/tmp/"
  run install "apt-get install -y -qq /tmp/$(basename "$deb") > /dev/null"
  printf 'expect 150 125 1\nexpect 404 404 15\nkey Esc\n' > "$root/tmp/smoke.script"
  run smoke '
    cd /tmp
    for t in clang clang++ xvfb-run cmake; do
      if command -v $t; then echo "$t is installed: the package must work without it"; exit 1; fi
    done
    kewo-cc /usr/share/doc/kewo/examples/classic/smoke/SMOKE.C -o smoke
    KEWO_VIDEO=headless KEWO_SCRIPT=smoke.script ./smoke
    echo "SMOKE.C built by the installed kewo-cc ran and passed its checks"'
  run man '
    apt-get install -y -qq man-db > /dev/null
    man -w kewo-cc
    man -w 7 kewo
    # Rendered, the pages hold the README sections they were made from.
    MANPAGER=cat man kewo-cc 2>/dev/null | grep "THE DOS BUILD" >/dev/null
    MANPAGER=cat man 7 kewo 2>/dev/null | grep "KEWO_ADAPTER" >/dev/null
    echo "man pages found and rendered"'
  ;;
demo)
  mkdir "$root/src"
  tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$root/src" -xf -
  run install-deps 'cd /src && scripts/install-deps demo'
  # libx11-dev comes with libsdl2-dev: the tests name it, but it is no tool.
  test_only=$(comm -23 <("$src/scripts/install-deps" --list test | sort) \
                       <("$src/scripts/install-deps" --list demo | sort) | grep -v '^libx11-dev$' | tr '\n' ' ')
  printf 'click 50 182\n' > "$root/tmp/exit.script"
  run demo "
    for p in $test_only; do
      if dpkg-query -W -f='\${Status}' \$p 2>/dev/null | grep 'install ok installed' >/dev/null; then
        echo \"the demo's set installed \$p\"; exit 1
      fi
    done
    echo 'no test tool installed: $test_only'
    cd /src
    KEWO_VIDEO=headless KEWO_SCRIPT=/tmp/exit.script make demo BUILD=/tmp/b JOBS=${KEWO_TEST_JOBS:-4} > /tmp/make.log 2>&1 ||
      { tail -n 30 /tmp/make.log; exit 1; }
    test -x /tmp/b/TEST && test -x /tmp/b/kewo-cc
    if [ -e /tmp/b/tests ]; then echo 'make demo built the tests'; exit 1; fi
    echo 'make demo built the libraries, kewo-cc and TEST, and the demo ended by its button'"
  ;;
*) fail "unknown mode '$mode'" ;;
esac
