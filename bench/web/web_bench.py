#!/usr/bin/python3
"""putpixel in the page beside native headless: bench/web/putpixel.cpp built
both ways by the same kewo-cc (-O2), each run in turn eleven times (the page
in headless Chromium over the DevTools protocol, served by kewo-serve). Each
run's figure is its median of 101 samples; the best run of each side and
their ratio lead, the medians of the runs and every run follow. On this
shared machine either side's runs fall in two groups, the slower by 1.5x to
1.8x, in no order and not together: the best of each side is each one's
uncontended figure, the medians a mix of the groups.

  web_bench.py NATIVE_BUILD SOURCE_DIR   (the build's web build made: make web)
"""
import asyncio
import os
import re
import statistics
import subprocess
import sys
import tempfile

NATIVE, SRC = (os.path.abspath(p) for p in sys.argv[1:3])
sys.path.insert(0, os.path.join(SRC, "tests", "web"))
from cdp import Browser  # noqa: E402

ROUNDS = 11
FIGURE = re.compile(r"putpixel: ([0-9.]+) ns/call")


def figure(text, where):
    m = FIGURE.search(text)
    if not m:
        sys.exit(f"web_bench: no figure from {where}: {text!r}")
    return float(m.group(1))


async def page_run(b, folder):
    server = subprocess.Popen([os.path.join(SRC, "tools", "kewo-serve"), folder, "0"],
                              stdout=subprocess.PIPE, text=True)
    try:
        url = server.stdout.readline().split(" ", 1)[1].strip()
        b.console.clear()
        await b.go(url + "index.html")
        title = await b.until("/ \\[exit -?\\d+\\]$/.test(document.title) && document.title", 300, 0.1)
        if not title.endswith("[exit 0]"):
            sys.exit(f"web_bench: the page ended: {title}")
        return figure("\n".join(b.console), "the page")
    finally:
        server.terminate()
        server.wait(10)


async def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(SRC, "bench", "web", "putpixel.cpp")
        cc = os.path.join(NATIVE, "kewo-cc")
        for args in (["-O2", source, "-o", os.path.join(work, "native")],
                     ["-O2", "--web", source, "-o", os.path.join(work, "page")]):
            r = subprocess.run([cc, *args], capture_output=True, text=True)
            if r.returncode != 0:
                sys.exit(f"web_bench: kewo-cc {' '.join(args)}: {r.stderr}")
        native, page = [], []
        b = Browser()
        try:
            await b.start()
            for _ in range(ROUNDS):
                r = subprocess.run([os.path.join(work, "native")], capture_output=True, text=True,
                                   env=dict(os.environ, KEWO_VIDEO="headless"), timeout=300)
                native.append(figure(r.stdout, "the native run"))
                page.append(await page_run(b, os.path.join(work, "page")))
        finally:
            await b.close()
    n, p = min(native), min(page)
    mn, mp = statistics.median(native), statistics.median(page)
    print(f"putpixel-page: {p:.2f} ns  baseline native headless {n:.2f} ns  ratio {p / n:.2f}x "
          f"(the best of {ROUNDS} runs each; their medians {mp:.2f} ns and {mn:.2f} ns, {mp / mn:.2f}x; "
          f"page {', '.join(f'{v:.2f}' for v in page)}; native {', '.join(f'{v:.2f}' for v in native)})")


asyncio.run(main())
