"""Run Python code where a crash cannot take the test run down with it.

`run_snippet` runs a snippet in a fresh interpreter. `ForkServer` prepares an interpreter once (imports, objects
to call) and then runs every case in a fork of it, so that each case has a process of its own at the price of a
fork. Both report how the process ended: a death by signal is what the callers look for.
"""
import dataclasses
import json
import os
import signal
import subprocess
import sys
import tempfile

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fork_server.py")


@dataclasses.dataclass
class Outcome:
    """How a snippet's process ended; `returncode` is negative when a signal ended it."""
    returncode: int
    stdout: str
    stderr: str

    @property
    def signal(self):
        return -self.returncode if self.returncode < 0 else None

    def describe(self):
        how = f"signal {signal.Signals(self.signal).name}" if self.signal else f"exit {self.returncode}"
        return f"{how}\n--- stdout\n{self.stdout[-2000:]}\n--- stderr\n{self.stderr[-4000:]}"


def run_snippet(code, timeout=60, env=None):
    """Run `code` with `python -c` in a fresh interpreter; a hang raises subprocess.TimeoutExpired."""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=timeout,
                          env=None if env is None else {**os.environ, **env})
    return Outcome(done.returncode, done.stdout, done.stderr)


@dataclasses.dataclass
class CaseOutcome:
    """How one forked case ended.

    kind: "returned" (`detail` is the repr of the value), "raised" (`error` is the exception's type name),
    "signal" (`detail` names the signal), "exit" (the case left through os._exit or the like), "hang" (killed
    after the time limit).
    """
    kind: str
    error: str = ""
    detail: str = ""

    @property
    def crashed(self):
        return self.kind in ("signal", "exit", "hang") or self.error == "SystemError"

    def __str__(self):
        return f"{self.kind} {self.error} {self.detail}".strip()


class ForkServer:
    """An interpreter that runs `setup` once, then each case in a fork of itself.

    A case is Python text run in a copy of the setup's namespace; the value it leaves in `result` is reported.
    The server's own output and the cases' output go to a log file, whose tail `log_tail` returns.
    """

    def __init__(self, setup, env=None, case_timeout=30.0):
        self._log = tempfile.NamedTemporaryFile(prefix="fork_server_", suffix=".log", delete=False)
        self._process = subprocess.Popen(
            [sys.executable, SERVER, str(case_timeout)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=self._log, text=True, env=None if env is None else {**os.environ, **env})
        ready = self._request({"setup": setup})
        if ready.kind != "returned":
            raise RuntimeError(f"fork server set-up failed: {ready}\n{self.log_tail()}")

    def run(self, code):
        """Run one case in its own fork; return its CaseOutcome."""
        return self._request({"code": code})

    def log_tail(self, size=4000):
        with open(self._log.name, encoding="utf-8", errors="replace") as log:
            return log.read()[-size:]

    def close(self):
        self._process.stdin.close()  # the server ends at the end of its input
        self._process.wait(timeout=30)
        self._process.stdout.close()
        self._log.close()
        os.unlink(self._log.name)

    def _request(self, message):
        self._process.stdin.write(json.dumps(message) + "\n")
        self._process.stdin.flush()
        line = self._process.stdout.readline()
        if not line:
            raise RuntimeError(f"fork server ended (exit {self._process.poll()})\n{self.log_tail()}")
        return CaseOutcome(**json.loads(line))
