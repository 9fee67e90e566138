#!/usr/bin/env bash
# Old-style programs of the machine (tests/dosprog) built with kewo-cc and
# run headless under scripts: their own 09h and 1Ch handlers, busy loops,
# the text screen, printf in graphics mode, the retrace bit, the speaker,
# DOS's console through interrupt 21h, DOS file names.
#   dosprog.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc=$build/kewo-cc
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cc" "$src/tests/dosprog/KEYVIEW.C" -o "$work/keyview"
"$cc" "$src/tests/dosprog/GFXTEXT.C" -o "$work/gfxtext"

# KEYVIEW: 'a' makes 1E and 9E, written in the framed window in yellow on blue.
cat > "$work/keyview.script" <<'S'
key a
# the '1' of "1E make" in cell (10, 4), and the blue beside its stroke
expect 83 75 14
expect 80 75 1
# the frame's top left corner, written straight into B800h
expect 76 54 15
expect 320 152 1
snap keyview.png
key Up
snap keyview2.png
key Esc
S
(cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT=keyview.script timeout 30 ./keyview > keyview.out) ||
  fail "keyview under its script: status $?"
[ "$(cat "$work/keyview.out")" = $'KEYVIEW - scan codes as they arrive\nbye' ] ||
  fail "keyview printed '$(cat "$work/keyview.out")'"
for f in keyview.png keyview2.png; do
  [ "$(head -c 8 "$work/$f" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "no $f"
done
# The text screen's snapshot is 640 x 400.
[ "$(od -An -tx1 -j16 -N8 "$work/keyview.png" | tr -d ' ')" = 0000028000000190 ] ||
  fail "keyview.png is not 640 x 400"
echo "keyview: screen and output as expected"

# GFXTEXT: printf after gotoxy in the 8x16 BIOS font, a bar bouncing at the
# retrace and beeping at the wall.
cat > "$work/gfxtext.script" <<'S'
# the blue bar left of the text, untouched; the 'G' in light grey on black
expect 5 8 1
expect 18 2 7
expect 16 2 0
wait 1800
key x
snap gfxtext.png
key y
S
(cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT=gfxtext.script KEWO_AUDIO=beep.wav timeout 30 ./gfxtext > gfxtext.out) ||
  fail "gfxtext under its script: status $?"
[ "$(cat "$work/gfxtext.out")" = "GFXTEXT 640x480Press a key to stopstoppedGFXTEXT ran frames" ] ||
  fail "gfxtext printed '$(cat "$work/gfxtext.out")'"
[ -s "$work/gfxtext.png" ] || fail "no gfxtext.png"
[ "$(stat -c %s "$work/beep.wav")" -gt 1000 ] || fail "no beep recorded"
echo "gfxtext: screen, output and sound as expected"

# TICKS: a program that calls nothing of the PC and waits on the tick count
# through its flat address; the count starts from the time of day and runs.
# (The sanitizers' shadow leaves the first look without the fault that starts
# the clock there: skipped.)
if ! grep -q '^KEWO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  "$cc" "$src/tests/dosprog/TICKS.C" -o "$work/ticks" 2>/dev/null
  (cd "$work" && KEWO_VIDEO=headless timeout 30 ./ticks) || fail "ticks: status $?"
  echo "ticks: the clock ran for a program that only reads the data area"
fi

# DOSCALL: the console through interrupt 21h: a '$' string, characters, a
# key without echo, a line typed with echo and backspace, and the exit code.
"$cc" "$src/tests/dosprog/DOSCALL.C" -o "$work/doscall"
cat > "$work/doscall.script" <<'S'
key x
type "hi yoz"
key Backspace
key u
key Enter
S
status=0
(cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT=doscall.script timeout 30 ./doscall > doscall.out) || status=$?
[ "$status" -eq 7 ] || fail "doscall ended with status $status, not the 7 it gave function 4Ch"
printf 'DOSCALL 5\n[x]\nhi yoz\b \bu\r\n6hi you.\n' > "$work/doscall.want"
cmp -s "$work/doscall.out" "$work/doscall.want" || fail "doscall printed '$(cat -A "$work/doscall.out")'"
echo "doscall: output and exit code as expected"

# DOSPATH: the program's own file calls with DOS names, drives of KEWO_DRIVES.
"$cc" "$src/tests/dosprog/DOSPATH.C" -o "$work/dospath"
mkdir -p "$work/dp/c/Data" "$work/dp/cd"
printf 'kaynak\n' > "$work/dp/c/KAYNAK01.XCP"
printf 'level one\n' > "$work/dp/c/Data/level.dat"
printf 'on the cd\n' > "$work/dp/cd/README.TXT"
printf 'outside\n' > "$work/dp/OUTSIDE.TXT"
(cd "$work/dp/c" && KEWO_DRIVES=C=.,D=../cd,E=../none timeout 30 "$work/dospath" > ../out.txt 2> ../err.txt) ||
  fail "dospath: status $?"
cat > "$work/dp/want.txt" <<'W'
kaynak01.xcp: kaynak
DATA\LEVEL.DAT: level one
c:\data\Level.Dat: level one
D:\readme.txt: on the cd
E:\README.TXT: not found
C:\..\..\OUTSIDE.TXT: not found
NEWFILE.TXT: new
rename 0
stat 0 4
access 0 -1
open 1
remove 0 -1
mkdir 0
chdir 0
cwd C:\Saves
..\kaynak01.xcp: kaynak
rmdir 0
W
diff -u "$work/dp/want.txt" "$work/dp/out.txt" || fail "dospath printed otherwise"
[ "$(cd "$work/dp/c" && echo *)" = "Data KAYNAK01.XCP Kept.Dat" ] || fail "dospath left $(cd "$work/dp/c" && echo *)"
grep -q "^KEWO_DRIVES: E: ../none is not a directory; the drive is not ready$" "$work/dp/err.txt" ||
  fail "no word of the drive that is not ready: $(cat "$work/dp/err.txt")"
echo "dospath: DOS names, drives and a new file's spelling as expected"

# BREAK: Ctrl+Break found by kbhit, as DOS found it; ^C shown,
# then 23h: the end with status 3, a ctrlbrk handler, or the program's own 1Bh.
"$cc" "$src/tests/dosprog/BREAK.C" -o "$work/break"
printf 'key x\nkey Ctrl+Break\nkey x\n' > "$work/break.script"
status=0
(cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT=break.script timeout 30 ./break > break.out) || status=$?
[ "$status" = 3 ] || fail "break without a handler: status $status"
[ "$(tr -d '\r' < "$work/break.out")" = $'waiting\n^C' ] || fail "break without a handler printed '$(cat "$work/break.out")'"
printf 'key Ctrl+C\nkey x\nkey Ctrl+Break\nkey Ctrl+Break\nkey x\n' > "$work/break.script"
status=0
(cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT=break.script timeout 30 ./break C > break.out) || status=$?
[ "$status" = 3 ] || fail "break with ctrlbrk: status $status"
[ "$(tr -d '\r' < "$work/break.out")" = $'waiting\n^C\n^C\n^C' ] || fail "break with ctrlbrk printed '$(cat "$work/break.out")'"
printf 'key Ctrl+Break\nkey x\nkey Ctrl+Break\n' > "$work/break.script"
(cd "$work" && KEWO_VIDEO=headless KEWO_SCRIPT=break.script timeout 30 ./break B > break.out) ||
  fail "break with its own 1Bh: status $?"
# The BIOS still queues 0000h after each Ctrl+Break: x and two zeros.
[ "$(tr -d '\r' < "$work/break.out")" = $'waiting\nbreaks 0 own 2 keys 3' ] || fail "break with its own 1Bh printed '$(cat "$work/break.out")'"
echo "break: Ctrl+Break and Ctrl+C as DOS met them"
