#!/usr/bin/env bash
# Builds the web configuration beside a native build: build.sh SOURCE_DIR NATIVE_BUILD_DIR
# (into NATIVE_BUILD_DIR/web, with the native build's generated font tables).
set -euo pipefail
src=$1 native=$2
for tool in emcmake em++ chromium; do
  command -v $tool > /dev/null || { echo "SKIPPED: web: $tool is not installed (scripts/install-deps test)"; exit 77; }
done
# Debian's Emscripten, offline: Debian's node modules, not the machine's node's.
export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
emcmake cmake -S "$src" -B "$native/web" -DCMAKE_BUILD_TYPE=Release \
  -DKEWO_NATIVE_GENERATED="$native/generated" > "$native/web-configure.log" 2>&1 ||
  { cat "$native/web-configure.log"; exit 1; }
cmake --build "$native/web" -j 4 > "$native/web-build.log" 2>&1 || { tail -40 "$native/web-build.log"; exit 1; }
size=$(stat -c %s "$native/web/TEST/TEST.wasm")
echo "web: TEST.wasm is $size bytes ($(awk "BEGIN { printf \"%.2f\", $size / 1048576 }") MB)"
