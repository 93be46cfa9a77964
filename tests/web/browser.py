"""Headless Chromium driven through chromedriver's WebDriver HTTP interface,
and a local server for the page's folder. Python standard library only."""

import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request


class BrowserError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(
        http.server.SimpleHTTPRequestHandler.extensions_map,
        **{".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"},
    )

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every load is a fresh download, as on a first visit.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class PageServer:
    """Serves one folder on 127.0.0.1 at a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


# Headless, with nothing of the browser's own going to the network, and
# WebGL on the SwiftShader software renderer (there is no GPU).
CHROMIUM_ARGS = [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--enable-unsafe-swiftshader",
    "--window-size=800,1200",
]


class Browser:
    """One chromedriver process and one Chromium session with a profile
    folder of its own, removed at the end."""

    def __init__(self, chromedriver, chromium, log_path=None):
        self.profile = tempfile.mkdtemp(prefix="salon-web-profile-")
        port = free_port()
        args = [chromedriver, "--port=%d" % port]
        if log_path:
            args.append("--log-path=%s" % log_path)
        self.driver = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % port
        self.session = None
        try:
            self._wait_for_driver()
            args = CHROMIUM_ARGS + ["--user-data-dir=%s" % self.profile]
            if os.geteuid() == 0:
                args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
            options = {"args": args}
            if chromium:
                options["binary"] = chromium
            caps = {"browserName": "chrome", "goog:chromeOptions": options, "goog:loggingPrefs": {"browser": "ALL"}}
            value = self._call("POST", "/session", {"capabilities": {"alwaysMatch": caps}})
            self.session = value["sessionId"]
            self.version = value.get("capabilities", {}).get("browserVersion", "?")
            self._call("POST", self._path("timeouts"), {"script": 120000, "pageLoad": 300000})
        except BaseException:
            self.close()
            raise

    def _wait_for_driver(self):
        deadline = time.monotonic() + 30
        while True:
            if self.driver.poll() is not None:
                raise BrowserError("chromedriver exited with %d at start" % self.driver.returncode)
            try:
                with urllib.request.urlopen(self.base + "/status", timeout=5) as r:
                    if json.loads(r.read())["value"].get("ready"):
                        return
            except (OSError, ValueError, KeyError):
                pass
            if time.monotonic() > deadline:
                raise BrowserError("chromedriver did not answer within 30 s")
            time.sleep(0.1)

    def _path(self, what):
        return "/session/%s/%s" % (self.session, what)

    def _call(self, method, path, body=None, timeout=600):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as r:
                reply = json.loads(r.read())
        except urllib.error.HTTPError as e:
            try:
                reply = json.loads(e.read())
            except ValueError:
                raise BrowserError("%s %s: HTTP %d" % (method, path, e.code))
        value = reply.get("value")
        if isinstance(value, dict) and "error" in value:
            raise BrowserError("%s %s: %s: %s" % (method, path, value["error"], value.get("message", "").splitlines()[0]))
        return value

    def open(self, url):
        self._call("POST", self._path("url"), {"url": url})

    def run(self, script, *args):
        """The value of a function body run in the page."""
        return self._call("POST", self._path("execute/sync"), {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """The value a function body passes to its last argument, a callback."""
        return self._call("POST", self._path("execute/async"), {"script": script, "args": list(args)})

    def console(self):
        """The page's console lines since the last call (empty when the
        driver cannot tell)."""
        try:
            entries = self._call("POST", self._path("se/log"), {"type": "browser"})
        except BrowserError:
            return []
        return ["%s %s" % (e.get("level", ""), e.get("message", "")) for e in entries or []]

    def close(self):
        if self.session:
            try:
                self._call("DELETE", "/session/%s" % self.session, timeout=30)
            except (BrowserError, OSError):
                pass
            self.session = None
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
