#!/usr/bin/env python3
"""Writes the binary seed inputs of fuzz/corpus/ in the byte order the
targets decode (fuzz/reader.h): little-endian numbers, counted strings.
The script target's seeds are plain text files kept by hand."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(v):
    return bytes([v & 0xFF])


def i16(v):
    return struct.pack("<H", v & 0xFFFF)


def i32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def text(s):
    b = s.encode("latin-1") if isinstance(s, str) else s
    return i16(len(b)) + b


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# ------------------------------------------------------------- toolkit
OPEN_GRAPH = u8(14)


def window(x, y, x1, y1, title, parent=None):
    tail = u8(1) + u8(parent) if parent is not None else u8(0)
    return u8(0) + i16(x) + i16(y) + i16(x1) + i16(y1) + text(title) + tail + u8(0)


def control(kind, win, x, y, txt, times=1):
    return u8(2) + u8(kind) + u8(win) + i16(x) + i16(y) + text(txt) + u8(0) + u8(times - 1)


def mouse_call(sel):
    return u8(12) + u8(sel)


def show(win):
    return u8(4) + u8(win)


def hide(win):
    return u8(5) + u8(win)


def click(win, slot, budget):
    return u8(15) + u8(win) + u8(slot) + u8(2) + u8(2) + u8(budget)


def move(x, y):
    return u8(10) + i16(x) + i16(y)


def button(which, down):
    return u8(11) + u8(which) + u8(1 if down else 0)


write("fuzz_toolkit", "demo",
      OPEN_GRAPH + mouse_call(0) + mouse_call(2) + window(40, 40, 260, 140, "Hello")
      + control(1, 0, 10, 60, "Quit") + show(0) + click(0, 0, 3) + hide(0))
write("fuzz_toolkit", "parents",
      OPEN_GRAPH + mouse_call(0) + window(100, 100, 500, 400, "Test")
      + window(150, 150, 450, 350, "Test", parent=0) + control(0, 1, 20, 30, "A label")
      + control(2, 1, 20, 90, "Run") + control(1, 1, 20, 60, "Bug?") + show(1) + hide(1) + show(0))
write("fuzz_toolkit", "full-slots",
      OPEN_GRAPH + mouse_call(0) + window(0, 0, 639, 479, "Many")
      + control(1, 0, 10, 30, "B", times=20) + control(0, 0, 10, 30, "T", times=18)
      + control(3, 0, 5, 5, "", times=17) + show(0) + move(20, 40) + button(0, True)
      + u8(9) + u8(0) + u8(4) + button(0, False) + u8(8) + u8(0) + u8(2) + u8(0) + i16(-1))
write("fuzz_toolkit", "extremes",
      OPEN_GRAPH + window(-32768, -32768, 32767, 32767, "x" * 600)
      + control(1, 0, 32767, -32768, "y" * 300) + show(0) + u8(13) + u8(0) + i16(-5) + u8(1)
      + show(0) + hide(0))
write("fuzz_toolkit", "records",
      OPEN_GRAPH + window(10, 10, 200, 100, "R") + control(1, 0, 5, 30, "Press")
      + u8(7) + u8(0) + u8(0) + u8(1) + u8(0) + u8(1) + i16(10) + i16(10) + i16(0) + i16(1) + u8(1) + u8(0x41)
      + u8(1) + i16(90) + i16(30)
      + u8(7) + u8(1) + u8(0) + u8(1) + u8(0) + u8(0) + u8(0) + u8(0)
      + u8(7) + u8(2) + u8(0) + u8(0) + u8(1) + i16(630) + i16(470) + i16(1) + i16(1) + u8(1) + u8(0xDB)
      + u8(7) + u8(3) + u8(0) + u8(0) + u8(0) + u8(0))

# ------------------------------------------------------------- graphics


def g_init(driver=0):
    return u8(0) + i16(driver) + i16(0) + u8(0)


def g4(op, a, b, c, d):
    return u8(op) + i16(a) + i16(b) + i16(c) + i16(d)


def g_text(x, y, s):
    return u8(7) + i16(x) + i16(y) + text(s) + u8(0)


write("fuzz_graphics", "shapes",
      u8(0) + g_init() + u8(3) + i16(1) + i16(14) + g4(4, 10, 10, 100, 50) + u8(2) + i16(4)
      + g4(5, 20, 20, 620, 460) + g4(6, 0, 0, 639, 479) + g_text(8, 8, "Hello") + u8(8) + i16(5)
      + i16(5) + i16(12) + u8(9) + i16(5) + i16(5) + u8(11) + u8(1))
write("fuzz_graphics", "clipping",
      u8(1) + g_init(3) + g4(4, -32768, -32768, 32767, 32767) + g4(5, 700, -10, -700, 500)
      + g4(6, -32768, 100, 32767, 101) + g_text(-20, 345, "\xdb" * 300) + u8(14) + u8(0) + u8(2)
      + u8(1) + u8(0) + u8(13) + u8(1))
write("fuzz_graphics", "modes",
      u8(0) + u8(1) + g4(4, 0, 0, 10, 10) + u8(9) + i16(1) + i16(1) + g_init(9) + g_init(3)
      + g_init(-7) + u8(10) + u8(12) + u8(1) + g_init(0) + u8(1) + u8(10) + u8(11))

# ------------------------------------------------------------- interrupts


def regs(ax, bx=0, cx=0, dx=0):
    return i16(ax) + u8(0) + i16(bx) + i16(cx) + i16(dx) + i16(0) * 4


def call(intsel, ax, bx=0, cx=0, dx=0):
    return u8(0) + u8(intsel) + regs(ax, bx, cx, dx) + u8(0)


def call_seg(intsel, ax, es_sel, bx=0, cx=0, dx=0):
    # ES from the selector, DS a fixed known segment, outputs to a record
    return (u8(2) + u8(intsel) + regs(ax, bx, cx, dx) + es_sel + u8(0) + u8(0) + u8(0)
            + i16(0) + i16(0) + u8(0) + u8(0))


MOUSE, EMS, DOS = 0, 2, 3
OWN = u8(3) + i16(16)

write("fuzz_interrupts", "mouse",
      call(MOUSE, 0) + call(MOUSE, 1) + call(MOUSE, 4, cx=100, dx=50) + call(MOUSE, 3)
      + u8(4) + i32(300) + i32(200) + u8(5) + u8(1) + u8(0) + u8(1) + call(MOUSE, 5, bx=0)
      + call(MOUSE, 6, bx=7) + call(MOUSE, 7, cx=600, dx=10) + call(MOUSE, 8, cx=-5, dx=9000)
      + call_seg(MOUSE, 9, OWN, bx=2, cx=3) + u8(8) + call(MOUSE, 2))
write("fuzz_interrupts", "ems",
      call(EMS, 0x4000) + call(EMS, 0x4100) + call(EMS, 0x4200) + call(EMS, 0x4300, bx=4)
      + call(EMS, 0x4401, bx=3, dx=1) + u8(6) + i16(0x4000) + u8(2) + call(EMS, 0x4500, dx=1)
      + call(EMS, 0x4600) + call(EMS, 0x4700) + call(EMS, 0x4300, bx=0)
      + b"".join(u8(9) + i16(2) + i16(1) + i16(0) + u8(k) for k in range(7)))
write("fuzz_interrupts", "dos",
      call(DOS, 0x3533) + call_seg(DOS, 0x2560, u8(0) + u8(2), dx=0x30) + u8(7) + u8(1) + u8(0x60)
      + u8(0) + u8(7) + u8(1) + u8(0x61) + u8(2) + i16(8) + u8(6) + i16(0x0180) + u8(0) + u8(0)
      + u8(6) + i16(0xFFFF) + OWN + u8(10) + u8(1) + u8(0) + call(MOUSE, 3) + u8(10) + u8(0))
