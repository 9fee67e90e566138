#!/usr/bin/env bash
# The classic programs of examples/classic, each built by kewo-cc as it
# stands and run headless under a script that checks a few of its pixels.
#   classic.sh PROGRAM SOURCE_DIR BUILD_DIR
set -euo pipefail
name=$1 src=$2 build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $name: $*" >&2; exit 1; }

sources=("$src/examples/classic/$name/"*.C)
"$build/kewo-cc" "${sources[@]}" -o "$work/$name" 2> "$work/cc.txt" || { cat "$work/cc.txt"; fail "does not build"; }
# Written for this platform: they build without a warning.
[ ! -s "$work/cc.txt" ] || { cat "$work/cc.txt"; fail "warnings"; }

script=$work/$name.script
case $name in
clock)
  # The seconds lamp is grey at second 0 and green at second 1 only if the
  # program's 1Ch handler counts ticks; the face and the hub.
  cat > "$script" <<'EOF'
expect 15 15 8
wait 1200
expect 15 15 10
expect 320 175 12
expect 470 175 15
expect 170 175 15
snap clock.png
key q
EOF
  ;;
sprites)
  # XOR images: once the balls are taken away, the backdrop is whole.
  cat > "$script" <<'EOF'
wait 300
snap sprites.png
key Space
expect 0 0 15
expect 60 350 1
expect 620 350 15
expect 300 299 15
EOF
  for y in 40 100 160 220 280; do
    for x in 60 180 300 420 540; do echo "expect $x $y 0" >> "$script"; done
  done
  echo "key Space" >> "$script"
  ;;
pages)
  # VGAMED: 350 lines, the frame drawn on each page in turn.
  cat > "$script" <<'EOF'
wait 300
expect 0 349 15
expect 639 349 15
expect 639 0 15
expect 300 300 0
snap pages.png
key Esc
EOF
  ;;
menu)
  # Text mode, 8x16 cells: the highlight follows Down, Enter shows bars
  # in graphics mode, a key comes back to the menu; a click on "Lines" (cell
  # 35, 9 of the 640x400 screen shown) draws lines.
  cat > "$script" <<'EOF'
expect 250 82 7
expect 250 114 1
expect 0 0 1
key Down
expect 250 82 1
expect 250 114 7
key Enter
expect 100 390 2
expect 560 399 10
key x
expect 250 114 7
move 284 152
down left
up left
expect 0 48 2
expect 0 0 1
key x
expect 250 146 7
snap menu.png
key Esc
EOF
  ;;
game)
  # The keyboard handler on 09h sees make and break codes: the block moves
  # while Right is held, stops when it is released, Esc ends the game.
  cat > "$script" <<'EOF'
expect 305 205 10
expect 0 0 15
hold Right
wait 300
release Right
expect 305 205 0
snap game1.png
wait 200
snap game2.png
key Esc
EOF
  ;;
tune)
  cat > "$script" <<'EOF'
expect 40 390 13
expect 460 100 13
snap tune.png
key x
EOF
  ;;
chart)
  # A solid bar, the axes, and a hatched bar with the background in its gaps.
  cat > "$script" <<'EOF'
expect 60 400 1
expect 40 300 15
expect 300 419 15
snap chart.png
key Esc
EOF
  ;;
paint)
  # The program's own int86 33h calls: the left button draws, the right clears.
  cat > "$script" <<'EOF'
move 100 100
down left
move 200 100
up left
expect 100 100 11
expect 150 100 11
expect 200 100 11
expect 150 101 0
snap paint.png
down right
up right
expect 150 100 0
expect 0 100 15
key x
EOF
  ;;
bands)
  # Mode 13h: every colour index written straight into A000:0000, the
  # palette turned through the DAC's ports while it waits for a key.
  cat > "$script" <<'EOF'
expect 0 0 0
expect 100 50 150
expect 319 199 6
wait 200
snap bands.png
key x
EOF
  ;;
vesa)
  # 640x480 in 256 colours, the grid written bank by bank: the frame's
  # corners, cells in the first bank, across bank ends and in the last.
  cat > "$script" <<'EOF'
expect 0 0 15
expect 639 479 15
expect 20 15 0
expect 620 15 15
expect 100 110 50
expect 300 409 215
expect 620 465 255
snap vesa.png
key x
EOF
  ;;
modex)
  # 320x240 unchained, three pages drawn plane by plane: each page shown in
  # turn as Space flips the start address, then the first again.
  cat > "$script" <<'EOF'
expect 0 0 15
expect 319 239 15
expect 10 10 1
expect 50 120 14
expect 150 120 1
snap modex0.png
key Space
expect 10 10 2
expect 50 120 2
expect 150 120 14
snap modex1.png
key Space
expect 10 10 3
expect 250 120 14
expect 150 120 3
expect 319 239 15
snap modex2.png
key Space
expect 10 10 1
key Esc
EOF
  ;;
flip16)
  # Mode 10h's two pages, filled through set/reset and the bit mask by the
  # read-and-write-back idiom, shown in turn by the start address.
  cat > "$script" <<'EOF'
expect 0 0 1
expect 100 100 14
expect 299 199 14
expect 300 199 1
expect 639 349 1
snap flip0.png
key Space
expect 0 0 4
expect 341 150 10
expect 340 150 4
expect 538 249 10
expect 539 249 4
expect 150 150 4
snap flip1.png
key Space
expect 150 150 14
key Esc
EOF
  ;;
*) fail "no such program" ;;
esac

status=0
(cd "$work" && KEWO_VIDEO=headless KEWO_AUDIO="$work/$name.wav" KEWO_SCRIPT="$script" \
  timeout 60 "./$name") || status=$?
[ "$status" -eq 0 ] || fail "ended with status $status under its script"
if [ "$name" = bands ]; then
  # 256 colours: an 8-bit palette image (the IHDR's bit depth, byte 24).
  [ "$(od -An -tu1 -j24 -N1 "$work/bands.png" | tr -d ' ')" = 8 ] || fail "bands.png is not 8 bits a pixel"
fi
if [ "$name" = modex ]; then
  # The snapshots are the picture the CRTC shapes: 320 x 240.
  for n in 0 1 2; do
    [ "$(od -An -tu1 -j16 -N8 "$work/modex$n.png" | tr -s ' ')" = " 0 0 1 64 0 0 0 240" ] || fail "modex$n.png is not 320x240"
  done
  ! cmp -s "$work/modex0.png" "$work/modex1.png" || fail "pages 0 and 1 look the same"
fi
if [ "$name" = flip16 ]; then
  ! cmp -s "$work/flip0.png" "$work/flip1.png" || fail "pages 0 and 1 look the same"
fi
if [ "$name" = vesa ]; then
  # The snapshot is the mode's size: 640 x 480 (the IHDR's width and height).
  [ "$(od -An -tu1 -j16 -N8 "$work/vesa.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 224" ] || fail "vesa.png is not 640x480"
fi
for png in "$work"/*.png; do
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
done

case $name in
game)
  # Nothing moves once the key is up.
  cmp -s "$work/game1.png" "$work/game2.png" || fail "the block moved after Right was released"
  ;;
tune)
  # The scale's first note, 262 Hz, in the first 150 ms of the recording.
  wav=$work/tune.wav
  [ -s "$wav" ] || fail "no recording"
  rate=$(od -An -t u4 -j 24 -N 4 "$wav" | tr -d ' ')
  [ "$rate" -gt 0 ] || fail "no sample rate"
  n=$((rate * 15 / 100))
  hz=$(od -An -v -t d2 -j 44 -N $((n * 2)) "$wav" | tr -s ' ' '\n' | grep -v '^$' |
       awk -v secs=0.15 'NR > 1 && (($1 < 0) != (prev < 0)) { z++ } { prev = $1 } END { printf "%d", z / 2 / secs }')
  [ "$hz" -ge 252 ] && [ "$hz" -le 272 ] || fail "the first note is $hz Hz, not 262"
  bytes=$(($(stat -c %s "$wav") - 44))
  ms=$((bytes * 1000 / 2 / rate))
  # Eight notes of 1.8 s in all, with their gaps.
  [ "$ms" -ge 1800 ] || fail "the recording lasts $ms ms"
  ;;
esac
echo "$name: as expected"
