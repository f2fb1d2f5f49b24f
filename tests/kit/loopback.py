"""Run test servers in a separate process: the module blocks while it holds the interpreter lock,
so a server in the test's own process could never answer it."""
import multiprocessing
import socket


class LoopbackServer:
    """Start `serve(listening_socket, *args)` in a child process on 127.0.0.1 with a free port.

    Use as a context manager; `port` and `address` tell where it listens. The child is terminated
    on exit.
    """

    def __init__(self, serve, *args):
        self._serve = serve
        self._args = args
        self._process = None
        self.port = None

    @property
    def address(self):
        return f"127.0.0.1:{self.port}"

    def __enter__(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        self.port = listener.getsockname()[1]
        context = multiprocessing.get_context("fork")
        self._process = context.Process(target=self._serve, args=(listener, *self._args), daemon=True)
        self._process.start()
        listener.close()  # the child keeps its copy
        return self

    def __exit__(self, *exc):
        self._process.terminate()
        self._process.join(5)
        return False
