#!/usr/bin/env bash
# DOS programs built as they stand. doscc.sh MODE SOURCE_DIR BUILD_DIR
#   cc       kewo-cc of the build tree: the fixtures of tests/doscc (CR LF,
#            Ctrl+Z, .C names, includes in another case, implicit int, calls
#            before declarations), also with gcc 14's errors asked for; its
#            messages; C++; -c; the smoke program run under a script
#   cmake    the same sources through kewo_add_dos_program (add_subdirectory),
#            rebuilt after one of their headers changes; an ordinary C program
#   install  an installed toolkit: its kewo-cc, find_package, pkg-config
set -euo pipefail
mode=$1 src=$2 build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=$src/tests/doscc
smoke=$src/examples/classic/smoke/SMOKE.C
# What gcc 14 makes errors by default, asked for on gcc 12 the same way.
gcc14="-Werror=implicit-int -Werror=implicit-function-declaration -Werror=int-conversion -Werror=incompatible-pointer-types"

fail() { echo "FAIL: $*" >&2; exit 1; }

check_output() {   # PROGRAM: its output must be tests/doscc/expected.txt
  "$1" > "$work/out.txt" || fail "$1 exited with $?"
  diff -u "$fixtures/expected.txt" "$work/out.txt" || fail "$1: output differs"
  echo "$1: output as expected"
}

check_own() {   # PROGRAM built from OWNNAMES.C: its own names won, pointers whole, status 0
  local out status=0
  out=$("$1") || status=$?
  [ "$status" -eq 0 ] || fail "$1 (a void main) ended with status $status"
  [ "$out" = $'cursor 2000 max 70 getline 9 kr delay 42\nhigh 1 7 home 1 copied' ] || fail "$1 printed '$out'"
  echo "$1: its own names, whole pointers and status 0"
}

check_oldio() {   # PROGRAM built from OLDIO.CPP
  local out status=0
  out=$("$1") || status=$?
  [ "$status" -eq 0 ] || fail "$1 (a void main) ended with status $status"
  [ "$out" = "   42 old 3 streams 2 kept" ] || fail "$1 printed '$out'"
  echo "$1: old C++ streams and status 0"
}

run_smoke() {   # PROGRAM: the shapes and the code-page-437 block are on screen
  cat > "$work/smoke.script" <<'EOF'
# the bar, the frame, the line, the full block (DBh) and the space after it
expect 150 125 1
expect 50 120 14
expect 175 50 14
expect 320 300 12
expect 400 400 15
expect 407 407 15
expect 408 403 0
snap smoke.png
key Esc
EOF
  rm -f "$work/smoke.png"
  (cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT="$work/smoke.script" "$1") || fail "$1 under the script: status $?"
  [ "$(head -c 8 "$work/smoke.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$1: no snapshot"
  echo "$1: screen as expected"
}

case $mode in
cc)
  cc=$build/kewo-cc
  # The fixtures are DOS text, as the program's author left them.
  grep -q $'\r$' "$fixtures/OLDPROG.C" || fail "OLDPROG.C has no CR LF lines"
  [ "$(tail -c 1 "$fixtures/OLDPROG.C" | od -An -tx1 | tr -d ' ')" = 1a ] || fail "OLDPROG.C ends without Ctrl+Z"
  [ -e "$fixtures/mydefs.h" ] && [ ! -e "$fixtures/MYDEFS.H" ] || fail "mydefs.h must exist in lower case only"

  "$cc" "$fixtures/OLDPROG.C" "$fixtures/HELPER.C" -o "$work/oldprog"
  check_output "$work/oldprog"

  KEWO_CC_EXTRA_FLAGS="$gcc14" "$cc" "$fixtures/OLDPROG.C" "$fixtures/HELPER.C" -o "$work/oldprog14" 2> "$work/err.txt" ||
    { cat "$work/err.txt"; fail "the old forms stopped the build"; }
  grep -q 'OLDPROG.C:21:8: warning:.*incompatible-pointer-types' "$work/err.txt" || { cat "$work/err.txt"; fail "no warning on OLDPROG.C line 21"; }
  check_output "$work/oldprog14"
  # The same flags stop a plain build, so the one above proves something.
  if gcc $gcc14 -std=gnu89 -x c -c "$fixtures/HELPER.C" -o "$work/h.o" 2>/dev/null; then
    fail "gcc accepted HELPER.C with $gcc14"
  fi

  # Compiled and linked apart; the messages name the user's file and line.
  (cd "$work" && "$cc" -c "$fixtures/HELPER.C" && [ -f HELPER.o ]) || fail "-c made no HELPER.o"
  "$cc" "$fixtures/OLDPROG.C" "$work/HELPER.o" -o "$work/oldprog2" 2>/dev/null
  check_output "$work/oldprog2"
  if "$cc" "$fixtures/BAD.C" -o "$work/bad" 2> "$work/err.txt"; then fail "BAD.C built"; fi
  grep -q "^$fixtures/BAD.C:4:13: error:" "$work/err.txt" || { cat "$work/err.txt"; fail "the error does not name BAD.C:4"; }

  # clang has no -fpermissive: the const dropped in OLDCPP.CPP stays an error there.
  cxx=$(sed -n 's/^cxx=//p' "$build/kewo-cc.conf")
  if "$cxx" --version | grep -q clang; then
    echo "OLDCPP.CPP: not built, $cxx takes no -fpermissive"
  else
    "$cc" "$fixtures/OLDCPP.CPP" "$fixtures/HELPER.C" -o "$work/oldcpp" 2>/dev/null
    [ "$("$work/oldcpp")" = "cpp 21" ] || fail "OLDCPP.CPP printed '$("$work/oldcpp")'"
  fi

  # A Makefile's own rules, with kewo-cc as CC and as CXX (make builds .C with CXX).
  mkdir "$work/mk"
  cp -r "$fixtures/OLDPROG.C" "$fixtures/HELPER.C" "$fixtures/mydefs.h" "$fixtures/inc" "$work/mk/"
  # Its dependency files name the user's headers, so a changed header rebuilds.
  printf 'CFLAGS = -MMD\nCXXFLAGS = -MMD\noldprog: OLDPROG.o HELPER.o\n\t$(CC) $^ -o $@\n-include *.d\n' > "$work/mk/Makefile"
  make -s -C "$work/mk" CC="$cc" CXX="$cc" 2>/dev/null || fail "make with kewo-cc"
  check_output "$work/mk/oldprog"
  grep -q "$work/mk/mydefs.h" "$work/mk/OLDPROG.d" || fail "OLDPROG.d does not name mydefs.h"
  if grep -q kewo-cc "$work/mk/OLDPROG.d"; then fail "OLDPROG.d names kewo-cc's copies"; fi
  sleep 1
  sed -i 's/"mydefs"/"remade"/' "$work/mk/mydefs.h"
  make -s -C "$work/mk" CC="$cc" CXX="$cc" 2>/dev/null || fail "make again"
  "$work/mk/oldprog" | grep '^name remade' >/dev/null || fail "make did not rebuild after mydefs.h changed"

  # The library's extras give way to a program's own definitions.
  "$cc" "$fixtures/OWNITOA.C" -o "$work/ownitoa" 2>/dev/null
  [ "$("$work/ownitoa")" = "mine AB 4" ] || fail "OWNITOA.C printed '$("$work/ownitoa")'"
  # A putpixel of the program's own wins over the inline one of the header
  # in its other sources too (as written, through a pointer, after #undef),
  # and one with a signature of its own stands beside the graphics header.
  "$cc" "$fixtures/PIXUSE.C" "$fixtures/PIXOWN.C" -o "$work/pixuse" 2> "$work/err.txt" ||
    { cat "$work/err.txt"; fail "PIXUSE.C PIXOWN.C did not build"; }
  [ "$(KEWO_VIDEO=headless "$work/pixuse")" = "own 12 page 0 0 0" ] || fail "PIXUSE printed '$(KEWO_VIDEO=headless "$work/pixuse")'"
  "$cc" "$fixtures/PIX13.C" -o "$work/pix13" 2> "$work/err.txt" || { cat "$work/err.txt"; fail "PIX13.C did not build"; }
  [ "$(KEWO_VIDEO=headless "$work/pix13")" = "own13 200 0" ] || fail "PIX13 printed '$(KEWO_VIDEO=headless "$work/pix13")'"

  # Names of the library the program defines itself, library calls without
  # their headers (gcc 14's error for them asked for), and a void main.
  KEWO_CC_EXTRA_FLAGS="$gcc14" "$cc" "$fixtures/OWNNAMES.C" -o "$work/own" 2> "$work/err.txt" ||
    { cat "$work/err.txt"; fail "OWNNAMES.C did not build"; }
  if grep -q 'implicit declaration' "$work/err.txt"; then cat "$work/err.txt"; fail "a library call warned of its declaration"; fi
  check_own "$work/own"
  grep -q 'OLDPROG.C:22:26: warning: implicit declaration of function .twice' <("$cc" "$fixtures/OLDPROG.C" "$fixtures/HELPER.C" -o "$work/o3" 2>&1) ||
    fail "the program's own function used before its declaration does not warn"
  printf 'void main() { exit(5); }\n' > "$work/exit5.c"
  "$cc" "$work/exit5.c" -o "$work/exit5" 2>/dev/null
  status=0; "$work/exit5" || status=$?
  [ "$status" -eq 5 ] || fail "exit(5) in a void main ended with $status"

  # The library's functions declared again by the program, with the old prototypes.
  "$cc" "$fixtures/REDECL.C" -o "$work/redecl" 2> "$work/err.txt" || { cat "$work/err.txt"; fail "REDECL.C did not build"; }
  [ "$(KEWO_VIDEO=headless "$work/redecl")" = "10" ] || fail "REDECL printed '$(KEWO_VIDEO=headless "$work/redecl")'"

  # MK_FP in a file-scope initialiser of C.
  "$cc" "$fixtures/FARPTR.C" -o "$work/farptr" 2> "$work/err.txt" || { cat "$work/err.txt"; fail "FARPTR.C did not build"; }
  [ "$(KEWO_VIDEO=headless "$work/farptr")" = "1 65 3" ] || fail "FARPTR printed '$(KEWO_VIDEO=headless "$work/farptr")'"

  # C++ of its time: the old stream headers, void main.
  "$cc" "$fixtures/OLDIO.CPP" -o "$work/oldio" 2> "$work/err.txt" || { cat "$work/err.txt"; fail "OLDIO.CPP did not build"; }
  check_oldio "$work/oldio"

  # Nested comments only when asked for.
  if "$cc" "$fixtures/NESTED.C" -o "$work/nested" 2>/dev/null; then fail "NESTED.C built without --nested-comments"; fi
  "$cc" --nested-comments "$fixtures/NESTED.C" -o "$work/nested"
  [ "$("$work/nested")" = "nested /* not a comment */" ] || fail "NESTED.C printed '$("$work/nested")'"

  # The memory model's macro: large by default, another by --model.
  "$cc" "$fixtures/MODEL.C" -o "$work/model" && [ "$("$work/model")" = "model large" ] || fail "MODEL.C, large"
  "$cc" --model=huge "$fixtures/MODEL.C" -o "$work/model" && [ "$("$work/model")" = "model huge" ] || fail "MODEL.C, huge"
  if "$cc" --model=small "$fixtures/MODEL.C" -o "$work/model" 2> "$work/err.txt"; then fail "the small model passed the guard"; fi
  grep -Eq 'MODEL.C:5:2: error: (#error )?Large data model required!' "$work/err.txt" || { cat "$work/err.txt"; fail "no #error from the guard"; }
  if "$cc" --model=big "$fixtures/MODEL.C" 2> "$work/err.txt"; then fail "--model=big accepted"; fi
  [ "$(cat "$work/err.txt")" = "kewo-cc: --model=big: tiny, small, medium, compact, large or huge" ] || fail "--model=big said '$(cat "$work/err.txt")'"

  # A call the old library had and this one has not: one line each, at the call.
  if "$cc" "$fixtures/MISSING.C" -o "$work/missing" 2> "$work/err.txt"; then fail "MISSING.C linked"; fi
  printf '%s\n' "$fixtures/MISSING.C:7: absread: not part of the DOS library here" \
    "$fixtures/MISSING.C:8: biosdisk: not part of the DOS library here" > "$work/want.txt"
  diff -u "$work/want.txt" "$work/err.txt" || fail "the messages for calls not emulated"
  # A name of no library keeps the linker's message, naming the source.
  printf 'int nothere(int);\nmain() { return nothere(1); }\n' > "$work/u.c"
  if "$cc" "$work/u.c" -o "$work/u" 2> "$work/err.txt"; then fail "u.c linked"; fi
  grep -q "undefined reference to .nothere" "$work/err.txt" || { cat "$work/err.txt"; fail "no linker message for nothere"; }
  grep -q "$work/u.c: in function" "$work/err.txt" || { cat "$work/err.txt"; fail "the linker's message names the temporary object"; }

  "$cc" --help | grep '^Usage: kewo-cc' >/dev/null || fail "--help"
  "$cc" --version | grep '^kewo-cc [0-9]' >/dev/null || fail "--version"
  if "$cc" 2> "$work/err.txt"; then fail "no inputs accepted"; fi
  grep -q '^kewo-cc: no input files' "$work/err.txt" || fail "no one-line error without inputs"

  "$cc" "$smoke" -o "$work/smoke" 2>/dev/null
  run_smoke "$work/smoke"
  ;;
cmake)
  # A copy of the fixtures, so one of their headers can change.
  cp -r "$fixtures" "$work/fx"
  cmake -S "$fixtures/project" -B "$work/b" -DKEWO_SOURCE_DIR="$src" -DFIXTURES="$work/fx" -DSMOKE="$smoke" \
    -DCMAKE_C_FLAGS="$gcc14" >/dev/null
  cmake --build "$work/b" -j 4 >/dev/null 2> "$work/err.txt" || { cat "$work/err.txt"; fail "the DOS build failed"; }
  check_output "$work/b/oldprog"
  [ "$("$work/b/oldcpp")" = "cpp 21" ] || fail "oldcpp"
  "$work/b/ordinary" | grep '^glibc random ' >/dev/null || fail "ordinary"
  check_own "$work/b/ownnames"
  check_oldio "$work/b/oldio"
  [ "$("$work/b/nested")" = "nested /* not a comment */" ] || fail "nested through kewo_add_dos_program"
  [ "$("$work/b/model")" = "model huge" ] || fail "MODEL huge through kewo_add_dos_program"
  run_smoke "$work/b/smoke"
  # The header is reached as MYDEFS.H; changing mydefs.h rebuilds the program.
  sleep 1
  printf '#ifndef MYDEFS_H\r\n#define MYDEFS_H\r\n#define NAME "changed"\r\nint triple();\r\n#endif\r\n\x1a' > "$work/fx/mydefs.h"
  cmake --build "$work/b" -j 4 >/dev/null 2>&1
  "$work/b/oldprog" | grep '^name changed$' >/dev/null || fail "oldprog was not rebuilt after mydefs.h changed"
  echo "rebuilt after mydefs.h changed"
  ;;
install)
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  p=$work/prefix
  "$p/bin/kewo-cc" "$fixtures/OLDPROG.C" "$fixtures/HELPER.C" -o "$work/oldprog" 2>/dev/null
  check_output "$work/oldprog"
  "$p/bin/kewo-cc" "$smoke" -o "$work/smoke" 2>/dev/null
  run_smoke "$work/smoke"
  # A moved installation still finds its pieces.
  mv "$p" "$work/moved"
  p=$work/moved
  "$p/bin/kewo-cc" "$fixtures/OLDPROG.C" "$fixtures/HELPER.C" -o "$work/oldprog3" 2>/dev/null
  check_output "$work/oldprog3"

  cmake -S "$fixtures/project" -B "$work/b" -DCMAKE_PREFIX_PATH="$p" -DFIXTURES="$fixtures" -DSMOKE="$smoke" >/dev/null
  cmake --build "$work/b" -j 4 >/dev/null 2> "$work/err.txt" || { cat "$work/err.txt"; fail "the find_package build failed"; }
  check_output "$work/b/oldprog"
  "$work/b/ordinary" | grep '^glibc random ' >/dev/null || fail "ordinary"
  run_smoke "$work/b/smoke"

  # A plain Makefile's way: pkg-config for an ordinary build and, for sources
  # already in Linux text form, the DOS settings.
  pcdir=$(dirname "$(find "$p" -name kewo.pc)")
  export PKG_CONFIG_PATH=$pcdir
  # shellcheck disable=SC2046
  cc "$src/examples/hello/hello.c" $(pkg-config --cflags --libs kewo) -o "$work/hello"
  printf 'click 70 105\n' > "$work/quit.script"
  KEWO_VIDEO=headless KEWO_SCRIPT="$work/quit.script" "$work/hello" || fail "hello from pkg-config: status $?"
  printf '#include <stdio.h>\n#include <stdlib.h>\nmain() { char b[40]; puts(itoa(-42, b, 10)); return random(1); }\n' > "$work/plain.c"
  # shellcheck disable=SC2046
  cc $(pkg-config --variable=dos_cflags kewo) "$work/plain.c" $(pkg-config --cflags --libs kewo) -o "$work/plain" 2>/dev/null
  [ "$("$work/plain")" = "-42" ] || fail "dos_cflags build printed '$("$work/plain")'"
  echo "pkg-config builds run"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
