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
"""
import asyncio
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


async def test_snap(b):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "run.kws"), "w") as f:
            f.write(TEST_SCRIPT.replace("wait 20000", "wait 10"))
        env = dict(os.environ, KEWO_VIDEO="headless", KEWO_SCRIPT="run.kws")
        r = subprocess.run([os.path.join(NATIVE, "TEST")], cwd=work, env=env, timeout=TIMEOUT,
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"native TEST ended with {r.returncode}: {r.stderr}")
        with open(os.path.join(work, "shot.png"), "rb") as f:
            want = pngrgb.decode(f.read())
    server = await open_page(b, os.path.join(WEB, "TEST"), "?KEWO_SCRIPT=run.kws",
                             {"run.kws": TEST_SCRIPT})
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
        status = await exit_status(b)
        if status != 0:
            fail(f"ended with {status}")
    finally:
        server.close()
    print(f"test-snap: {want[0]}x{want[1]} canvas equals the native snapshot; [exit 0]")


async def wait_drawn(b):
    # The program's bar is on the canvas: it is waiting for its key.
    await b.until("""(() => { const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(150, 150, 1, 1).data;
        return d[0] === 0x55 && d[1] === 0x55 && d[2] === 0xFF; })()""", TIMEOUT, 0.05)


async def key_exit(b):
    server = await open_page(b, os.path.join(WEB, "waitkey"))
    try:
        await wait_drawn(b)
        await b.key("KeyQ", "q", "q", 81)
        status = await exit_status(b)
        if status != 0:
            fail(f"ended with {status}: the key did not arrive as 'q'")
    finally:
        server.close()
    print("key-exit: 'q' through the protocol ended the program with [exit 0]")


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
        await b.key("KeyQ", "q", "q", 81)
        status = await exit_status(b)
        if status != 0:
            fail(f"ended with {status}")
    finally:
        server.close()
    print(f"idle-cpu: Chromium's CPU while the program waits for a key: {waiting:.3f} of a core "
          f"(about:blank: {blank:.3f}; ratio {waiting / blank if blank else float('inf'):.1f})")


async def main():
    case = {"test-snap": test_snap, "key-exit": key_exit, "idle-cpu": idle_cpu}.get(CASE)
    if not case:
        fail("unknown case")
    b = Browser()
    try:
        await b.start()
        await case(b)
    finally:
        await b.close()


asyncio.run(main())
