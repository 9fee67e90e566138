#!/usr/bin/env bash
# Every build type with one compiler, as consumers build: the project at the
# top level (the libraries, kewo-cc and TEST; then a DOS program built with
# that kewo-cc) and through add_subdirectory (examples/hello). Each program
# runs headless under a script that checks it. Warnings are errors here, so a
# build type's optimiser cannot bring one in unseen.
set -euo pipefail
compiler=$1 src=$2
case $compiler in
  gcc) cc=gcc cxx=g++ ;;
  clang) cc=clang cxx=clang++ ;;
  *) echo "buildtypes.sh: unknown compiler '$compiler'" >&2; exit 2 ;;
esac
jobs=${KEWO_TEST_JOBS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $compiler $*" >&2; exit 1; }
build() {  # DIR WHAT: builds, shows the log only on failure
  cmake --build "$1" -j "$jobs" > "$work/log" 2>&1 || { cat "$work/log" >&2; fail "$2: the build failed"; }
}
printf 'click 70 105\n' > "$work/hello.script"
printf 'expect 150 125 1\nexpect 404 404 15\nkey Esc\n' > "$work/smoke.script"

for type in Release Debug RelWithDebInfo MinSizeRel; do
  top=$work/top-$type sub=$work/sub-$type
  CC=$cc CXX=$cxx cmake -S "$src" -B "$top" -DCMAKE_BUILD_TYPE=$type -DKEWO_WERROR=ON >/dev/null
  build "$top" "$type, top level"
  "$top/kewo-cc" "$src/examples/classic/smoke/SMOKE.C" -o "$work/smoke-$type" 2> "$work/log" ||
    { cat "$work/log" >&2; fail "$type: kewo-cc failed"; }
  KEWO_VIDEO=headless KEWO_SCRIPT="$work/smoke.script" "$work/smoke-$type" ||
    fail "$type: SMOKE.C built by kewo-cc ended with status $?"

  CC=$cc CXX=$cxx cmake -S "$src/examples/hello" -B "$sub" -DKEWO_SOURCE_DIR="$src" \
    -DCMAKE_BUILD_TYPE=$type -DKEWO_WERROR=ON >/dev/null
  build "$sub" "$type, add_subdirectory"
  KEWO_VIDEO=headless KEWO_SCRIPT="$work/hello.script" "$sub/hello_c" ||
    fail "$type: hello_c through add_subdirectory ended with status $?"
  rm -rf "$top" "$sub"
  echo "$compiler $type: top level and add_subdirectory built and ran"
done
