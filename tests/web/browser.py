"""Headless Chromium for the web suite, driven over the DevTools protocol.

The browser is started with --remote-debugging-pipe: the protocol runs over
two of its file descriptors (3 in, 4 out), messages ended by NUL bytes, so
no port and no client library are needed. Pages are served from a folder by
a small server on 127.0.0.1 that sends the two cross-origin isolation
headers the engine's threads need (SharedArrayBuffer).
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM_CANDIDATES = ("chromium-headless-shell", "chromium")


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    """Static files with the headers of a cross-origin isolated page."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Server:
    """Serves `root` on 127.0.0.1 at a free port, in a thread of its own."""

    def __init__(self, root):
        handler = functools.partial(IsolatedHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path.lstrip('/')}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class ProtocolError(Exception):
    pass


class Browser:
    """One headless browser with one page at a time."""

    def __init__(self, width=800, height=600):
        exe = next((shutil.which(c) for c in CHROMIUM_CANDIDATES if shutil.which(c)), None)
        if not exe:
            raise RuntimeError("no headless Chromium (Debian's chromium-headless-shell)")
        self.profile = tempfile.mkdtemp(prefix="brimel-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # Descriptors 3 and 4 of the browser are the two ends it speaks on.
        args = [exe, "--headless", "--remote-debugging-pipe", "--no-sandbox",
                "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                "--autoplay-policy=no-user-gesture-required", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-features=Translate,MediaRouter",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                f"--window-size={width},{height}", f"--user-data-dir={self.profile}",
                "about:blank"]

        def child_fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        # Descriptors 3 and 4 are made by child_fds and kept open in the child.
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=child_fds,
                                        pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.lock = threading.Lock()
        self.replies = {}
        self.cond = threading.Condition(self.lock)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.session = None
        self.target = None

    # ---- the protocol ----------------------------------------------------

    def _read(self):
        while True:
            try:
                chunk = os.read(self.from_browser, 1 << 20)
            except OSError:
                chunk = b""
            with self.cond:
                if not chunk:
                    self.replies[None] = "closed"
                    self.cond.notify_all()
                    return
                self.buffer += chunk
                while b"\0" in self.buffer:
                    raw, self.buffer = self.buffer.split(b"\0", 1)
                    message = json.loads(raw)
                    if "id" in message:
                        self.replies[message["id"]] = message
                    else:
                        self.events.append(message)
                    self.cond.notify_all()

    def call(self, method, params=None, session=True, timeout=60):
        with self.cond:
            self.next_id += 1
            mid = self.next_id
        message = {"id": mid, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.cond:
            while mid not in self.replies:
                if None in self.replies:
                    raise ProtocolError("the browser went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError(f"no answer to {method} in {timeout} s")
                self.cond.wait(left)
            reply = self.replies.pop(mid)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    # ---- pages -----------------------------------------------------------

    def open(self, url):
        """Opens `url` in a new page, in place of the one open before (which
        would otherwise go on running beside it), and waits for it to load."""
        if self.target:
            self.call("Target.closeTarget", {"targetId": self.target}, session=False)
            self.target = self.session = None
        with self.lock:
            self.events = []  # the console is the new page's from here on
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        self.target = target["targetId"]
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Page.navigate", {"url": url})
        self.wait_for("document.readyState === 'complete'", timeout=30)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, timeout=timeout)
        if "exceptionDetails" in result:
            detail = result["exceptionDetails"]
            text = detail.get("exception", {}).get("description") or detail.get("text")
            raise ProtocolError(f"{expression!r} threw: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, interval=0.05):
        """Waits until `expression` is true in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"{expression!r} did not become true in {timeout} s")
            time.sleep(interval)

    def console(self):
        """Text of the console lines the page printed so far."""
        with self.lock:
            events = list(self.events)
        lines = []
        for e in events:
            if e.get("method") == "Runtime.consoleAPICalled":
                args = e["params"].get("args", [])
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        return lines

    def key(self, key, code, key_code, text=None, modifiers=0):
        """Presses and releases one key, as a keyboard would send it."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": key_code,
                                             "modifiers": modifiers})

    def click(self, x, y, button="left"):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                                   "buttons": 1 if kind == "mousePressed" else 0,
                                                   "clickCount": 1})

    def wheel(self, x, y, delta_y):
        self.call("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": x, "y": y,
                                               "deltaX": 0, "deltaY": delta_y})

    def screenshot(self, path, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = {**clip, "scale": 1}
        data = self.call("Page.captureScreenshot", params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def read_file(self, name):
        """Bytes of a file of the running program's file system."""
        encoded = self.evaluate(
            "(() => { const b = Module.FS.readFile(%s); let s = '';"
            " for (let i = 0; i < b.length; i += 32768)"
            " s += String.fromCharCode.apply(null, b.subarray(i, i + 32768));"
            " return btoa(s); })()" % json.dumps(name))
        return base64.b64decode(encoded)

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=5)
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        shutil.rmtree(self.profile, ignore_errors=True)
