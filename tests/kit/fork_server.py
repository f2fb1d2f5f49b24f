"""Server side of kit.isolated.ForkServer: `python fork_server.py <case timeout in seconds>`.

Reads one JSON request per line on stdin and answers one JSON line on stdout: {"setup": text} runs the set-up
in this process; {"code": text} forks, runs the text in the child and reports how the child ended. Everything
the set-up and the cases print goes to stderr, so stdout carries only answers.
"""
import json
import os
import select
import signal
import sys
import time
import traceback


def run_case(code, namespace, timeout):
    read_end, write_end = os.pipe()
    sys.stdout.flush()
    sys.stderr.flush()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        try:
            scope = dict(namespace)
            exec(code, scope)
            answer = {"kind": "returned", "detail": repr(scope.get("result"))[:500]}
        except BaseException as error:  # the case's own exception is its outcome
            answer = {"kind": "raised", "error": type(error).__name__, "detail": str(error)[:500]}
        sys.stdout.flush()
        sys.stderr.flush()
        os.write(write_end, json.dumps(answer).encode())
        os._exit(0)
    os.close(write_end)
    data = b""
    deadline = time.monotonic() + timeout
    hung = False
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            hung = True
            os.kill(pid, signal.SIGKILL)
            break
        readable, _, _ = select.select([read_end], [], [], left)
        if readable:
            chunk = os.read(read_end, 65536)
            if not chunk:
                break
            data += chunk
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    if hung:
        return {"kind": "hang", "detail": f"no end within {timeout} s"}
    if os.WIFSIGNALED(status):
        return {"kind": "signal", "detail": signal.Signals(os.WTERMSIG(status)).name}
    if not data:
        return {"kind": "exit", "detail": f"exit status {os.WEXITSTATUS(status)} without an answer"}
    return json.loads(data)


def main():
    timeout = float(sys.argv[1])
    answers = os.fdopen(os.dup(1), "w")
    os.dup2(2, 1)  # the set-up's and the cases' prints go to the log
    namespace = {}
    for line in sys.stdin:
        request = json.loads(line)
        if "setup" in request:
            try:
                exec(request["setup"], namespace)
                answer = {"kind": "returned"}
            except BaseException as error:
                traceback.print_exc()
                answer = {"kind": "raised", "error": type(error).__name__, "detail": str(error)[:2000]}
        else:
            answer = run_case(request["code"], namespace, timeout)
        answers.write(json.dumps(answer) + "\n")
        answers.flush()


if __name__ == "__main__":
    main()
