"""A small DevTools-protocol client: headless Chromium with one page."""
import asyncio
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websockets


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="kewo-chromium-")
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-dev-shm-usage", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
             f"--user-data-dir={self.profile}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, TZ="UTC"))
        self.ws = None
        self.clock_ms = None   # the workers' fixed time of day (fix_clock)
        self.new_workers = []
        self.next_id = 0
        self.events = []
        self.console = []

    async def start(self, timeout=60):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        end = time.monotonic() + timeout
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None or time.monotonic() > end:
                raise RuntimeError("chromium did not start")
            await asyncio.sleep(0.1)
        port = open(port_file).read().split()[0]
        # The first page's target, from the browser's own list.
        browser = await websockets.connect(f"ws://127.0.0.1:{port}" + open(port_file).read().split()[1],
                                           max_size=None, ping_interval=None)
        self.ws = browser
        targets = await self.call("Target.getTargets")
        page = next(t for t in targets["targetInfos"] if t["type"] == "page")
        self.session = (await self.call("Target.attachToTarget", targetId=page["targetId"],
                                        flatten=True))["sessionId"]
        await self.call("Runtime.enable", session=True)
        await self.call("Page.enable", session=True)

    async def call(self, method, session=False, **params):
        self.next_id += 1
        mid = self.next_id
        msg = {"id": mid, "method": method, "params": params}
        if session:
            msg["sessionId"] = self.session
        await self.ws.send(json.dumps(msg))
        while True:
            reply = json.loads(await self.ws.recv())
            if reply.get("id") == mid:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                await self.start_workers()
                return reply.get("result", {})
            if reply.get("method") == "Target.attachedToTarget":
                self.new_workers.append(reply["params"]["sessionId"])
            if reply.get("method") == "Runtime.consoleAPICalled":
                args = reply["params"]["args"]
                self.console.append(" ".join(str(a.get("value", "")) for a in args))

    async def fix_clock(self, ms):
        """The page's workers (the program's thread among them) see the time
        of day stand at `ms` since 1970: each is held at its start until its
        Date.now is made so."""
        self.clock_ms = ms
        await self.call("Target.setAutoAttach", session=True, autoAttach=True, waitForDebuggerOnStart=True,
                        flatten=True)

    async def start_workers(self):
        while self.new_workers:
            worker = self.new_workers.pop()
            for method, params in (("Runtime.evaluate", {"expression": f"Date.now = () => {self.clock_ms};"}),
                                   ("Runtime.runIfWaitingForDebugger", {})):
                self.next_id += 1
                await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params,
                                               "sessionId": worker}))

    async def js(self, expression):
        r = await self.call("Runtime.evaluate", session=True, expression=expression,
                            returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    async def until(self, expression, timeout=120, every=0.05):
        end = time.monotonic() + timeout
        while True:
            # A page still loading may not hold what the expression reads yet.
            try:
                v = await self.js(expression)
            except RuntimeError:
                if time.monotonic() > end:
                    raise
                v = None
            if v:
                return v
            if time.monotonic() > end:
                raise TimeoutError(f"not true within {timeout} s: {expression}")
            await asyncio.sleep(every)

    async def go(self, url):
        await self.call("Page.navigate", session=True, url=url)

    async def key(self, code, key, text, vk, modifiers=0):
        """A key's press and release; `modifiers` held: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift."""
        for kind in ("keyDown", "keyUp"):
            await self.call("Input.dispatchKeyEvent", session=True, type=kind, code=code, key=key,
                            text=text if kind == "keyDown" else "", windowsVirtualKeyCode=vk,
                            modifiers=modifiers)

    async def click(self, x, y):
        """A left click at the page's CSS pixel (x, y): a user's gesture."""
        for kind in ("mousePressed", "mouseReleased"):
            await self.call("Input.dispatchMouseEvent", session=True, type=kind, x=x, y=y,
                            button="left", clickCount=1)

    async def canvas_rgb(self):
        """The canvas's size and its pixels as RGB bytes."""
        v = await self.js("""(() => { const c = document.getElementById('screen');
            if (!c || !c.width || !c.height) return [0, 0, ''];   // the page not there yet, or no frame shown
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i+1]; rgb[j++] = d[i+2]; }
            let s = ''; for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
            return [c.width, c.height, btoa(s)]; })()""")
        return v[0], v[1], base64.b64decode(v[2])

    async def close(self):
        try:
            if self.ws:
                await self.ws.close()
        finally:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
            shutil.rmtree(self.profile, ignore_errors=True)
