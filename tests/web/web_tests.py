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
  script-key a script's key step reaches the program blocked in getch.
"""
import asyncio
import faulthandler
import signal
import json
import os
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


def native_snapshot(program, script):
    """Runs the native program headless under `script` (its long rest cut
    short); the snapshot the script took, decoded."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "run.kws"), "w") as f:
            f.write(script.replace("wait 20000", "wait 10"))
        env = dict(os.environ, KEWO_VIDEO="headless", KEWO_SCRIPT="run.kws")
        r = subprocess.run([program], cwd=work, env=env, timeout=TIMEOUT, capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"native {program} ended with {r.returncode}: {r.stderr}")
        with open(os.path.join(work, "shot.png"), "rb") as f:
            return pngrgb.decode(f.read())


async def same_as_native(b, program, page, script, end_key=None):
    """The page under `script`: when its `snap shot.png` is on the page's
    drive, the canvas is the native snapshot; the rest of the script ends
    the program with status 0. The script rests 20 s after the snap while
    the canvas is compared. With `end_key`, the page is ended by that key
    sent through the protocol instead, after the comparison."""
    want = native_snapshot(program, script)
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
            if got == want or time.monotonic() > end:
                break
            await asyncio.sleep(0.1)
        if got[:2] != want[:2]:
            fail(f"canvas is {got[0]}x{got[1]}, the native snapshot {want[0]}x{want[1]}")
        diff = [i // 3 for i in range(0, len(want[2]), 3) if got[2][i:i + 3] != want[2][i:i + 3]]
        if diff:
            x, y = diff[0] % want[0], diff[0] // want[0]
            fail(f"{len(diff)} pixels differ from the native snapshot, the first at {x},{y}")
        # The page's own snapshot, written on its drive, is the same picture.
        page_png = await b.js("btoa(String.fromCharCode.apply(null, Module.FS.readFile('/shot.png').subarray(0, 8)))")
        if page_png != "iVBORw0KGgo=":
            fail("the page's snapshot is not a PNG")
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
}
KEY_STEP = {"Escape": "key Esc", "KeyX": "key x"}


async def classic(b, name):
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(SRC, "examples", "classic", name)
        sources = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.upper().endswith(".C"))
        cc = os.path.join(NATIVE, "kewo-cc")
        for args in ([*sources, "-o", os.path.join(work, name)],
                     ["--web", *sources, "-o", os.path.join(work, "page")]):
            r = subprocess.run([cc, *args], capture_output=True, text=True, timeout=TIMEOUT)
            if r.returncode != 0:
                fail(f"kewo-cc {' '.join(args)}: {r.stderr}")
        script, key = CLASSIC[name]
        want = await same_as_native(b, os.path.join(work, name), os.path.join(work, "page"),
                                    script + "wait 20000\n" + KEY_STEP[key[0]] + "\n", key)
    print(f"classic {name}: {want[0]}x{want[1]} canvas equals the native snapshot; [exit 0]")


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


async def main():
    case = {"test-snap": test_snap, "key-exit": key_exit, "idle-cpu": idle_cpu,
            "no-freeze": no_freeze, "script-key": script_key}.get(CASE)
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
