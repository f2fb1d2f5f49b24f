"""Drive the loopback websocket server pxlib_ws_fixture.py, run as a child process, from a test."""
import collections
import json
import os
import queue
import subprocess
import sys
import threading

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pxlib_ws_fixture.py")


class WsFixture:
    """A running fixture: `url(path)` is its ws:// address (wss:// when started with a certificate and its key);
    events arrive through `next_event`.

    Use as a context manager; the child process is stopped on exit.
    """

    def __init__(self, cert=None, key=None):
        self.tls = cert is not None
        tls_args = ["--cert", cert, "--key", key] if self.tls else []
        self._process = subprocess.Popen([sys.executable, SCRIPT, *tls_args], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True, encoding="utf-8", bufsize=1)
        self._events = queue.Queue()
        self._held = collections.deque()  # events read while waiting for a command's "done"
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        listening = self.next_event("listening")
        self.port = listening["port"]

    def _read(self):
        for line in self._process.stdout:
            self._events.put(json.loads(line))
        self._events.put(None)

    def url(self, path="/status"):
        return f"{'wss' if self.tls else 'ws'}://127.0.0.1:{self.port}{path}"

    def _arrived(self, kind, timeout):
        try:
            event = self._events.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"websocket fixture: no {kind or 'event'} within {timeout} s") from None
        if event is None:
            raise AssertionError("websocket fixture ended")
        return event

    def next_event(self, kind=None, timeout=20):
        """Return the next event (of `kind` when given, skipping others); raise AssertionError on time-out."""
        while True:
            event = self._held.popleft() if self._held else self._arrived(kind, timeout)
            if kind is None or event["event"] == kind:
                return event

    def command(self, op, **fields):
        """Send a command and wait until the fixture has carried it out; events that came meanwhile stay for
        `next_event`."""
        self._process.stdin.write(json.dumps(dict(op=op, **fields)) + "\n")
        self._process.stdin.flush()
        while (event := self._arrived("done", 20))["event"] != "done":
            self._held.append(event)

    def reply(self, match, texts):
        """Answer every received text containing `match` with `texts` from now on."""
        self.command("reply", match=match, texts=list(texts))

    def send(self, text):
        self.command("send", text=text)

    def send_all(self, texts):
        """Send every text, in order, in one command."""
        self.command("send_all", texts=list(texts))

    def close_connections(self):
        self.command("close")

    def stop(self):
        if self._process.poll() is None:
            self._process.terminate()
            self._process.wait(5)
        # The reader ends at the pipe's end of file; closing the pipe under it would fail its next read.
        self._reader.join(5)
        self._process.stdin.close()
        self._process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

