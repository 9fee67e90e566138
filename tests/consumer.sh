#!/usr/bin/env bash
# Builds the example programs against the toolkit twice: from the source tree
# with add_subdirectory, and with find_package from an installed copy; then
# runs the C one under a script that clicks its button.
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$src/examples/hello" -B "$work/sub" -DKEWO_SOURCE_DIR="$src" >/dev/null
cmake --build "$work/sub" -j 4 >/dev/null

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$src/examples/hello" -B "$work/pkg" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/pkg" -j 4 >/dev/null

# A plain Makefile's way with an upper-case .C file: C, not C++ ("class" is a name).
printf '#include <stdio.h>\n#include <stdlib.h>\nint main(void) { int class = 42; printf("%%d", max(class, 7)); return 0; }\n' > "$work/PLAIN.C"
export PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name kewo.pc)")
cc -c $(pkg-config --variable=dos_cflags_c kewo) "$work/PLAIN.C" -o "$work/plain.o"
cc "$work/plain.o" $(pkg-config --cflags --libs kewo) -o "$work/plain"
[ "$("$work/plain")" = 42 ] || { echo "PLAIN.C through dos_cflags_c printed '$("$work/plain")'" >&2; exit 1; }
echo "PLAIN.C through pkg-config's dos_cflags_c: built and ran"

printf 'click 70 105\n' > "$work/quit.script"
for exe in "$work/sub/hello_c" "$work/pkg/hello_c"; do
  KEWO_VIDEO=headless KEWO_SCRIPT="$work/quit.script" "$exe"
  echo "$exe: exit 0"
done
