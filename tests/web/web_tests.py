#!/usr/bin/python3
"""The web build in headless Chromium, driven over the DevTools protocol.

  web_tests.py CASE NATIVE_BUILD WEB_BUILD SOURCE_DIR

Each page is served by kewo-serve on 127.0.0.1. Cases:
  test-snap  TEST under a script: the canvas, when the script's snap is
             written, is the native headless snapshot at the same step,
             pixel for pixel; then the script's click ends it with [exit 0].
  key-exit   a key sent through the protocol reaches the program, which ends
             with [exit 0] in the page's title.
  idle-cpu   prints Chromium's CPU while the program waits for a key (a
             figure, not a check), then ends it with a key.
  no-freeze  the page answers while its program computes without a call.
  classic-*  an example of examples/classic, its canvas against the native
             snapshot.
  spin       a program spinning on its own handlers' counts ends with [exit 0].
  pixels     putpixel inline in a program's own loops (one its 1Ch handler
             ends), clipped and not: the canvas against the native snapshot
             of the library's own putpixel.
  stdout     standard output and error on the canvas as natively, and in the
             page's console.
  speaker    the speaker's frequency read by the page, played after a click.
  page-keys  Ctrl+F5's PNG of the canvas and Alt+Enter's full screen, neither
             reaching the program.
  cmake-web  kewo_add_dos_program(NAME WEB ...) builds a page that runs.
  script-key a script's key step reaches the program blocked in getch.
"""
import asyncio
import base64
import faulthandler
import signal
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402
import pngrgb  # noqa: E402

CASE = sys.argv[1]
NATIVE, WEB, SRC = (os.path.abspath(p) for p in sys.argv[2:5])
TIMEOUT = 180   # generous: a loaded two-core machine
faulthandler.register(signal.SIGUSR1)   # where a hung run is, for its timeout to show


def fail(msg):
    print(f"FAIL: {CASE}: {msg}", file=sys.stderr)
    sys.exit(1)


class Server:
    def __init__(self, folder):
        self.proc = subprocess.Popen([os.path.join(SRC, "tools", "kewo-serve"), folder, "0"],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("kewo-serve: http://"):
            fail(f"kewo-serve did not start: {line!r}")
        self.url = line.split(" ", 1)[1].strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


async def open_page(b, folder, query="", files=None):
    server = Server(folder)
    if files:
        await b.call("Page.addScriptToEvaluateOnNewDocument", session=True,
                     source="window.kewoFiles = " + json.dumps(files) + ";")
    await b.go(server.url + "index.html" + query)
    return server


async def exit_status(b):
    title = await b.until("/ \\[exit -?\\d+\\]$/.test(document.title) && document.title", TIMEOUT, 0.1)
    return int(title.rsplit("[exit ", 1)[1].rstrip("]"))


TEST_SCRIPT = """wait 200
expect 5 5 1
click 127 182
expect 120 120 1
expect 200 190 0
move 400 300
snap shot.png
wait 20000
click 214 197
expect 5 5 1
click 50 182
"""


# The time of day standing still for a program that shows it: natively by
# this in front of the C library, in the page by the workers' Date.now.
FIXED_CLOCK = """#define _GNU_SOURCE
#include <time.h>
#include <unistd.h>
#include <sys/syscall.h>
int clock_gettime(clockid_t c, struct timespec *t) {
    if (c != CLOCK_REALTIME) return syscall(SYS_clock_gettime, c, t);
    t->tv_sec = %d;
    t->tv_nsec = 0;
    return 0;
}
"""


def native_snapshot(program, script, indexed=False, clock=None):
    """Runs the native program headless under `script` (its long rest cut
    short); the snapshot the script took, decoded (see pngrgb.decode). With
    `clock`, its time of day stands at that many seconds since 1970 (UTC)."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "run.kws"), "w") as f:
            f.write(script.replace("wait 20000", "wait 10"))
        env = dict(os.environ, KEWO_VIDEO="headless", KEWO_SCRIPT="run.kws", TZ="UTC")
        if clock is not None:
            with open(os.path.join(work, "clock.c"), "w") as f:
                f.write(FIXED_CLOCK % clock)
            shim = os.path.join(work, "clock.so")
            subprocess.run(["cc", "-shared", "-fPIC", "-o", shim, os.path.join(work, "clock.c")], check=True)
            env["LD_PRELOAD"] = shim
            # A sanitizer build's runtime would have to come first; the shim only replaces a call.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        r = subprocess.run([program], cwd=work, env=env, timeout=TIMEOUT, capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"native {program} ended with {r.returncode}: {r.stderr}")
        with open(os.path.join(work, "shot.png"), "rb") as f:
            return pngrgb.decode(f.read(), indexed)


def first_diff(want, got, why):
    if got[:2] != want[:2]:
        fail(f"{why} is {got[0]}x{got[1]}, the native snapshot {want[0]}x{want[1]}")
    diff = [i // 3 for i in range(0, len(want[2]), 3) if got[2][i:i + 3] != want[2][i:i + 3]]
    if diff:
        x, y = diff[0] % want[0], diff[0] // want[0]
        fail(f"{len(diff)} pixels of {why} differ from the native snapshot, the first at {x},{y}")


def turned(indices, palette, got):
    """Whether the RGB `got` is `indices` under `palette` turned some steps
    (entry i showing what entry i + n did): the palette's phase."""
    rgb = [palette[i:i + 3] for i in range(0, len(palette), 3)] + [b"\0\0\0"] * 256
    rgb = rgb[:256]
    for n in range(256):
        if rgb[(indices[0] + n) % 256] != got[0:3]:
            continue
        row = [rgb[(i + n) % 256] for i in range(256)]
        if b"".join(row[i] for i in indices) == got:
            return True
    return False


async def same_as_native(b, program, page, script, end_key=None, turning=False, clock=None):
    """The page under `script`: when its `snap shot.png` is on the page's
    drive, the canvas is the native snapshot; the rest of the script ends
    the program with status 0. The script rests 20 s after the snap while
    the canvas is compared. With `end_key`, the page is ended by that key
    sent through the protocol instead, after the comparison. A program whose
    palette `turning` goes on meanwhile: the page's own snapshot is the
    native one pixel for pixel, and the canvas the native indices under
    the palette at some later turn. With `clock`, the time of day stands at
    that many seconds since 1970 natively and in the page."""
    want = native_snapshot(program, script, clock=clock)
    if turning:
        indexed = native_snapshot(program, script, indexed=True)
    if clock is not None:
        await b.fix_clock(clock * 1000)
    page_script = script
    if end_key:
        page_script = script[:script.index("wait 20000")] + "wait 600000\n"
    server = await open_page(b, page, "?KEWO_SCRIPT=run.kws", {"run.kws": page_script})
    try:
        await b.until("typeof Module !== 'undefined' && Module.FS && Module.FS.analyzePath('/shot.png').exists",
                      TIMEOUT, 0.05)
        # The frame of that step reaches the canvas at the next animation
        # frame: wait for it while the script rests.
        end = time.monotonic() + 15
        while True:
            got = await b.canvas_rgb()
            if (turning and got[:2] == want[:2] and turned(indexed[2], indexed[3], got[2])) or got == want \
                    or time.monotonic() > end:
                break
            await asyncio.sleep(0.1)
        if not turning or got[:2] != want[:2]:
            first_diff(want, got, "the canvas")
        elif not turned(indexed[2], indexed[3], got[2]):
            fail("the canvas is not the native snapshot's indices under any turn of its palette")
        # The page's own snapshot, written on its drive, is the same picture.
        page_png = await b.js("""(() => { const d = Module.FS.readFile('/shot.png'); let s = '';
            for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            return btoa(s); })()""")
        first_diff(want, pngrgb.decode(base64.b64decode(page_png)), "the page's snapshot")
        if end_key:
            await b.key(*end_key)
        status = await exit_status(b)
        if status != 0:
            fail(f"ended with {status}")
    finally:
        server.close()
    return want


async def test_snap(b):
    want = await same_as_native(b, os.path.join(NATIVE, "TEST"), os.path.join(WEB, "TEST"), TEST_SCRIPT)
    print(f"test-snap: {want[0]}x{want[1]} canvas equals the native snapshot; [exit 0]")


# Classic examples: the script to a deterministic screen and its snap; the
# end key comes through the protocol (natively, from the script).
CLASSIC = {
    # Text mode, 8x16 cells shown 640x400.
    "menu": ("expect 250 82 7\nexpect 250 114 1\nsnap shot.png\n", ("Escape", "Escape", "", 27)),
    # 640x480, before the block moves.
    "game": ("expect 305 205 10\nexpect 0 0 15\nsnap shot.png\n", ("Escape", "Escape", "", 27)),
    "chart": ("expect 60 400 1\nexpect 300 419 15\nsnap shot.png\n", ("Escape", "Escape", "", 27)),
    # The program's own mouse calls draw.
    "paint": ("move 100 100\ndown left\nmove 200 100\nup left\nexpect 200 100 11\nsnap shot.png\n",
              ("KeyX", "x", "x", 88)),
    # 640x350.
    "pages": ("wait 300\nexpect 0 349 15\nexpect 639 349 15\nsnap shot.png\n", ("Escape", "Escape", "", 27)),
    # Mode 13h written straight into memory, the palette turned each retrace:
    # the snap comes at the same keyboard look, so at the same turn, as natively.
    "bands": ("expect 0 0 0\nexpect 100 50 150\nexpect 319 199 6\nsnap shot.png\n", ("KeyX", "x", "x", 88)),
    # The face, the hands at a fixed time of day, the seconds lamp green at
    # the second second only if the program's 1Ch handler counts ticks.
    "clock": ("expect 15 15 8\nwait 1200\nexpect 15 15 10\nexpect 320 175 12\nexpect 470 175 15\n"
              "snap shot.png\n", ("KeyQ", "q", "q", 81)),
    # XOR images: once a key took the balls away, the backdrop is whole.
    "sprites": ("wait 300\nkey Space\nexpect 0 0 15\nexpect 60 350 1\nexpect 300 150 0\nsnap shot.png\n",
                ("Space", " ", " ", 32)),
    # The whole scale drawn and the last line written, at its getch.
    "tune": ("expect 40 390 13\nexpect 460 100 13\nexpect 10 30 15\nsnap shot.png\n", ("KeyX", "x", "x", 88)),
    # 640x480 in 256 colours, written bank by bank through 4F05h.
    "vesa": ("expect 0 0 15\nexpect 639 479 15\nexpect 100 110 50\nexpect 300 409 215\nexpect 620 465 255\n"
             "snap shot.png\n", ("KeyX", "x", "x", 88)),
    # Mode X's planes, its second page shown by the start address.
    "modex": ("expect 10 10 1\nexpect 50 120 14\nkey Space\nexpect 10 10 2\nexpect 150 120 14\n"
              "expect 319 239 15\nsnap shot.png\n", ("Escape", "Escape", "", 27)),
    # Mode 10h's planes filled through set/reset and the bit mask by reading
    # each byte and storing it back, its second page shown by the start address.
    "flip16": ("expect 0 0 1\nexpect 100 100 14\nexpect 299 199 14\nexpect 300 199 1\nkey Space\n"
               "expect 0 0 4\nexpect 341 150 10\nexpect 340 150 4\nexpect 538 249 10\nexpect 539 249 4\n"
               "snap shot.png\n", ("Escape", "Escape", "", 27)),
}
KEY_STEP = {"Escape": "key Esc", "KeyX": "key x", "Space": "key Space", "KeyQ": "key q"}
TURNING = {"bands"}
# The hands show 10:08:42.
CLOCK = {"clock": 1700000000 + 10 * 3600 + 8 * 60 + 42 - 1700000000 % 86400}


async def classic(b, name):
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(SRC, "examples", "classic", name)
        sources = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.upper().endswith(".C"))
        kewo_cc([*sources, "-o", os.path.join(work, name)])
        kewo_cc(["--web", *sources, "-o", os.path.join(work, "page")])
        script, key = CLASSIC[name]
        want = await same_as_native(b, os.path.join(work, name), os.path.join(work, "page"),
                                    script + "wait 20000\n" + KEY_STEP[key[0]] + "\n", key, name in TURNING,
                                    CLOCK.get(name))
    how = "the page's snapshot equals the native one, the canvas its palette turned" if name in TURNING \
        else "canvas equals the native snapshot"
    print(f"classic {name}: {want[0]}x{want[1]} {how}; [exit 0]")


def bar_is(rgb):
    return """(() => { const c = document.getElementById('screen');
        const d = c && c.getContext('2d').getImageData(150, 150, 1, 1).data;
        return !!d && d[0] === %d && d[1] === %d && d[2] === %d; })()""" % rgb


async def wait_drawn(b):
    # The program's bar is on the canvas: it is waiting for its key.
    await b.until(bar_is((0x55, 0x55, 0xFF)), TIMEOUT, 0.05)


async def quit_with_q(b, why=""):
    # 'q' ends the page's test programs with status 0.
    await b.key("KeyQ", "q", "q", 81)
    status = await exit_status(b)
    if status != 0:
        fail(f"ended with {status}{why}")


async def key_exit(b):
    server = await open_page(b, os.path.join(WEB, "waitkey"))
    try:
        await wait_drawn(b)
        await quit_with_q(b, ": the key did not arrive as 'q'")
    finally:
        server.close()
    print("key-exit: 'q' through the protocol ended the program with [exit 0]")


async def script_key(b):
    # A script's key step for a program waiting in getch, as natively.
    server = await open_page(b, os.path.join(WEB, "waitkey"), "?KEWO_SCRIPT=run.kws", {"run.kws": "key q\n"})
    try:
        status = await exit_status(b)
        if status != 0:
            fail(f"ended with {status}: the script's key did not arrive as 'q'")
    finally:
        server.close()
    print("script-key: the script's 'key q' reached getch, [exit 0]")


def chromium_cpu_s(root):
    """CPU seconds of Chromium's processes (the browser and its children)."""
    total = 0.0
    tick = os.sysconf("SC_CLK_TCK")
    pids, todo = set(), [root]
    while todo:
        p = todo.pop()
        pids.add(p)
        try:
            for t in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{t}/children") as f:
                    todo += [int(c) for c in f.read().split() if int(c) not in pids]
        except OSError:
            pass
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / tick
        except OSError:
            pass
    return total


async def idle_cpu(b):
    await asyncio.sleep(3)   # the browser's own start-up done
    blank = chromium_cpu_s(b.proc.pid)
    t0 = time.monotonic()
    await asyncio.sleep(5)
    blank = (chromium_cpu_s(b.proc.pid) - blank) / (time.monotonic() - t0)
    server = await open_page(b, os.path.join(WEB, "waitkey"))
    try:
        await wait_drawn(b)
        await asyncio.sleep(2)   # start-up's work done
        c0, t0 = chromium_cpu_s(b.proc.pid), time.monotonic()
        await asyncio.sleep(10)
        waiting = (chromium_cpu_s(b.proc.pid) - c0) / (time.monotonic() - t0)
        await quit_with_q(b)
    finally:
        server.close()
    print(f"idle-cpu: Chromium's CPU while the program waits for a key: {waiting:.3f} of a core "
          f"(about:blank: {blank:.3f}; ratio {waiting / blank if blank else float('inf'):.1f})")


async def no_freeze(b):
    # While the program computes on its worker, the page's own thread goes on
    # answering: each look at the page returns, and the program is still
    # computing for some of them. The slowest answer is printed, not judged.
    server = await open_page(b, os.path.join(WEB, "compute"))
    try:
        await wait_drawn(b)
        await b.key("Space", " ", " ", 32)
        answers, during, slowest = 0, 0, 0.0
        start = time.monotonic()
        while time.monotonic() < start + 3.0:
            t0 = time.monotonic()
            blue = await asyncio.wait_for(b.js(bar_is((0x55, 0x55, 0xFF))), TIMEOUT)
            slowest = max(slowest, time.monotonic() - t0)
            answers += 1
            # Half a second after the key the program is computing (4 s).
            during += 1 if blue and t0 > start + 0.5 else 0
            await asyncio.sleep(0.05)
        if during == 0:
            fail("the computation was over before the page was looked at")
        await b.until(bar_is((0xFF, 0x55, 0x55)), TIMEOUT, 0.05)
        await quit_with_q(b)
    finally:
        server.close()
    print(f"no-freeze: {answers} looks at the page while the program computed ({during} during it), "
          f"the slowest answered in {slowest * 1000:.1f} ms")


def kewo_cc(args):
    r = subprocess.run([os.path.join(NATIVE, "kewo-cc"), *args], capture_output=True, text=True, timeout=TIMEOUT)
    if r.returncode != 0:
        fail(f"kewo-cc {' '.join(args)}: {r.stderr}")


async def spin(b):
    # SPIN.C waits in loops that call nothing for counts its own 1Ch and 08h
    # handlers raise: only interrupts delivered into its own code end them.
    # Natively first, so that a fault of the program is not taken for the page's.
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(SRC, "tests", "web", "SPIN.C")
        kewo_cc([source, "-o", os.path.join(work, "spin")])
        kewo_cc(["--web", source, "-o", os.path.join(work, "page")])
        r = subprocess.run([os.path.join(work, "spin")], cwd=work, timeout=60,
                           env=dict(os.environ, KEWO_VIDEO="headless"), capture_output=True)
        if r.returncode != 0:
            fail(f"natively SPIN ended with {r.returncode}")
        server = await open_page(b, os.path.join(work, "page"))
        try:
            t0 = time.monotonic()
            status = await exit_status(b)
            if status != 0:
                fail(f"ended with {status}: 08h's chain to the BIOS did not raise 1Ch")
        finally:
            server.close()
    print(f"spin: the handlers' counts ended both loops, [exit 0] after {time.monotonic() - t0:.2f} s")


async def stdout(b):
    # Standard output and error on the PC's screen as natively (the canvas
    # against the native snapshot) and in the page's console, line by line.
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(SRC, "tests", "web", "STDOUT.C")
        kewo_cc([source, "-o", os.path.join(work, "stdout")])
        kewo_cc(["--web", source, "-o", os.path.join(work, "page")])
        want = await same_as_native(b, os.path.join(work, "stdout"), os.path.join(work, "page"),
                                    "snap shot.png\nwait 20000\nkey q\n", ("KeyQ", "q", "q", 81))
    for line in ("Standard output, line 1", "Standard error, line 3",
                 "tab:\tstop, and a prompt> write(1), line 4"):
        if line not in b.console:
            fail(f"{line!r} is not in the page's console: {b.console}")
    print(f"stdout: {want[0]}x{want[1]} canvas equals the native snapshot; the lines in the console; [exit 0]")


async def pixels(b):
    # PIXELS.C: the page's inline putpixel (src/pc/web/pixel.cpp) against
    # the library's, after a loop of it that only the timer's ticks end. The
    # page runs without a script: a script sends every putpixel to the
    # library, as it does natively, whose snapshot is taken so.
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(SRC, "tests", "web", "PIXELS.C")
        # Optimised, as the path is inline only when the compiler inlines.
        kewo_cc(["-O2", source, "-o", os.path.join(work, "pixels")])
        kewo_cc(["-O2", "--web", source, "-o", os.path.join(work, "page")])
        want = native_snapshot(os.path.join(work, "pixels"), "snap shot.png\nwait 10\nkey q\n")
        server = await open_page(b, os.path.join(work, "page"))
        try:
            end = time.monotonic() + 60   # booted and drawn, on a loaded machine
            while (got := await b.canvas_rgb()) != want and time.monotonic() < end:
                await asyncio.sleep(0.1)
            first_diff(want, got, "the canvas")
            await quit_with_q(b)
        finally:
            server.close()
    print(f"pixels: {want[0]}x{want[1]} canvas, drawn by the inline path, equals the library's native "
          "snapshot; [exit 0]")


async def speaker(b):
    # SOUND.C: 440 Hz, a key, 1000 Hz, a key, silence, 'q'. The page reads the
    # frequency from the program at once; its square wave starts only after
    # a click, then follows.
    with tempfile.TemporaryDirectory() as work:
        kewo_cc(["--web", os.path.join(SRC, "tests", "web", "SOUND.C"), "-o", work])
        server = await open_page(b, work)
        try:
            await b.until("window.kewoSpeaker && kewoSpeaker.hz === 440", TIMEOUT)
            if await b.js("kewoSpeaker.ctx !== null"):
                fail("the page made sound before a click")
            await b.click(5, 5)
            playing = """kewoSpeaker.ctx && kewoSpeaker.osc.type === 'square' &&
                kewoSpeaker.osc.frequency.value === %d && kewoSpeaker.gain.gain.value %s"""
            await b.until(playing % (440, "> 0"), 30)
            await b.key("Space", " ", " ", 32)
            await b.until("kewoSpeaker.hz === 1000 && " + playing % (1000, "> 0"), 30)
            await b.key("Space", " ", " ", 32)
            await b.until("kewoSpeaker.hz === 0 && kewoSpeaker.gain.gain.value === 0", 30)
            await quit_with_q(b)
        finally:
            server.close()
    print("speaker: 440 Hz read before the click, a square wave at 440 then 1000 Hz after it, then silent; [exit 0]")


async def page_keys(b):
    # Ctrl+F5 downloads the canvas as a PNG, Alt+Enter shows it full screen,
    # and neither key reaches the program: its one getch then takes 'q'.
    with tempfile.TemporaryDirectory() as downloads:
        await b.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        server = await open_page(b, os.path.join(WEB, "waitkey"))
        try:
            await wait_drawn(b)
            await b.key("F5", "F5", "", 116, modifiers=2)
            shot = os.path.join(downloads, "kewo-snap-000.png")
            end = time.monotonic() + 30
            while not os.path.exists(shot):
                if time.monotonic() > end:
                    fail(f"Ctrl+F5 downloaded no kewo-snap-000.png (the folder holds {os.listdir(downloads)})")
                await asyncio.sleep(0.1)
            with open(shot, "rb") as f:
                first_diff(await b.canvas_rgb(), pngrgb.decode(f.read()), "the snapshot")
            await b.key("Enter", "Enter", "\r", 13, modifiers=1)
            full = "document.fullscreenElement && document.fullscreenElement.id === 'monitor'"
            await b.until(full, 30)
            # Out of it, and in again by the button.
            await b.js("document.exitFullscreen().then(() => true)")
            await b.until("!document.fullscreenElement", 30)
            x, y = await b.js("""(() => { const r = document.getElementById('full').getBoundingClientRect();
                return [r.left + r.width / 2, r.top + r.height / 2]; })()""")
            await b.click(x, y)
            await b.until(full, 30)
            await quit_with_q(b, ": Ctrl+F5 or Alt+Enter reached the program")
        finally:
            server.close()
    print("page-keys: Ctrl+F5 downloaded the canvas's pixels as a PNG, Alt+Enter and the button went "
          "full screen; [exit 0]")


CONSUMER = """cmake_minimum_required(VERSION 3.20)
project(page NONE)
add_executable(kewo::kewo-cc IMPORTED)
set_target_properties(kewo::kewo-cc PROPERTIES IMPORTED_LOCATION "${KEWO_CC}")
include("${KEWO_SOURCE}/cmake/kewoDos.cmake")
kewo_add_dos_program(stdout WEB STDOUT.C FILES data)
"""


async def cmake_web(b):
    # kewo_add_dos_program(... WEB ...) in a project of its own: the page it
    # builds runs, with its FILES on drive C:.
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
            f.write(CONSUMER)
        shutil.copy(os.path.join(SRC, "tests", "web", "STDOUT.C"), work)
        os.mkdir(os.path.join(work, "data"))
        with open(os.path.join(work, "data", "LEVEL1.DAT"), "w") as f:
            f.write("level one\n")
        for cmd in (["cmake", "-S", work, "-B", os.path.join(work, "b"), f"-DKEWO_CC={NATIVE}/kewo-cc",
                     f"-DKEWO_SOURCE={SRC}"], ["cmake", "--build", os.path.join(work, "b")]):
            r = subprocess.run(cmd, capture_output=True, text=True, timeout=TIMEOUT)
            if r.returncode != 0:
                fail(f"{' '.join(cmd)}: {r.stdout}{r.stderr}")
        server = await open_page(b, os.path.join(work, "b", "stdout"))
        try:
            await b.until("document.body.dataset.frames", TIMEOUT)
            text = await b.until("Module.FS.analyzePath('/data/LEVEL1.DAT').exists && "
                                 "new TextDecoder().decode(Module.FS.readFile('/data/LEVEL1.DAT'))", TIMEOUT)
            if text != "level one\n":
                fail(f"drive C:'s data/LEVEL1.DAT holds {text!r}")
            await quit_with_q(b)
        finally:
            server.close()
    print("cmake-web: kewo_add_dos_program(stdout WEB ... FILES data) built a page that ran, "
          "data/LEVEL1.DAT on its drive; [exit 0]")


async def main():
    case = {"test-snap": test_snap, "key-exit": key_exit, "idle-cpu": idle_cpu,
            "no-freeze": no_freeze, "spin": spin, "pixels": pixels, "stdout": stdout, "speaker": speaker,
            "page-keys": page_keys, "cmake-web": cmake_web, "script-key": script_key}.get(CASE)
    if CASE.startswith("classic-") and CASE[8:] in CLASSIC:
        name = CASE[8:]
        case = lambda b: classic(b, name)  # noqa: E731
    if not case:
        fail("unknown case")
    b = Browser()
    try:
        await b.start()
        await case(b)
    finally:
        await b.close()


asyncio.run(main())
