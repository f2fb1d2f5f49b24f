"""Loopback websocket server for the websocket client tests, run as its own process (standard library only).

It listens on 127.0.0.1 on a free port and talks JSON lines: it writes events to standard output and reads
commands from standard input. Started with `--cert FILE --key FILE` it speaks TLS (wss://) with that certificate.

Events:   {"event": "listening", "port": P}
          {"event": "tls_failed", "id": n}         a TLS handshake failed (for example the client refused the
                                                   certificate)
          {"event": "open", "id": n, "target": "/path", "headers": {lower-case name: value}}
          {"event": "message", "id": n, "text": "..."}
          {"event": "closed", "id": n}
          {"event": "done", "op": "..."}           after every command has taken effect
Commands: {"op": "send", "text": "..."}            send a text frame to every open connection
          {"op": "send_all", "texts": [...]}       send each text as a text frame to every open connection, in order
          {"op": "send_binary", "data": "..."}     send a binary frame to every open connection
          {"op": "close"}                          close every open connection (close frame, then the socket)
          {"op": "reply", "match": "...", "texts": [...]}
                                                   from now on, answer every received text that contains `match`
                                                   with `texts`, in order
          {"op": "refuse", "count": n}             answer the next n handshakes with 403 Forbidden
          {"op": "hold"}                           accept later connections but never answer their handshake
          {"op": "quit"}                           stop
"""
import argparse
import base64
import hashlib
import json
import socket
import ssl
import struct
import sys
import threading

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

_out_lock = threading.Lock()
_state_lock = threading.Lock()
_connections = {}  # id -> Connection
_replies = []  # (match, texts)
_refuse = [0]
_hold = [False]


def report(**event):
    with _out_lock:
        sys.stdout.write(json.dumps(event, ensure_ascii=False) + "\n")
        sys.stdout.flush()


def _read_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


class Connection:
    def __init__(self, sock, ident):
        self.sock = sock
        self.id = ident
        self.send_lock = threading.Lock()
        self.closed = False

    def send_frame(self, opcode, payload):
        header = bytes([0x80 | opcode])
        if len(payload) < 126:
            header += bytes([len(payload)])
        elif len(payload) < 65536:
            header += bytes([126]) + struct.pack("!H", len(payload))
        else:
            header += bytes([127]) + struct.pack("!Q", len(payload))
        with self.send_lock:
            if self.closed:
                return
            try:
                self.sock.sendall(header + payload)
            except OSError:
                self.closed = True

    def close(self):
        self.send_frame(0x8, struct.pack("!H", 1000))
        with self.send_lock:
            self.closed = True
        try:
            self.sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def read_frame(self):
        first, second = _read_exact(self.sock, 2)
        opcode = first & 0x0F
        length = second & 0x7F
        if length == 126:
            length = struct.unpack("!H", _read_exact(self.sock, 2))[0]
        elif length == 127:
            length = struct.unpack("!Q", _read_exact(self.sock, 8))[0]
        mask = _read_exact(self.sock, 4) if second & 0x80 else b"\0\0\0\0"
        payload = bytearray(_read_exact(self.sock, length))
        for i in range(length):
            payload[i] ^= mask[i % 4]
        return first & 0x80, opcode, bytes(payload)


def _read_request(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            raise EOFError
        data += chunk
        if not b"GET ".startswith(data[:4]):
            raise EOFError  # not an HTTP request (e.g. a TLS hello): hang up at once
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    lines = head.split("\r\n")
    target = lines[0].split(" ")[1] if len(lines[0].split(" ")) > 1 else ""
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return target, headers


def serve(sock, ident, tls_context):
    try:
        if tls_context is not None:
            try:
                sock = tls_context.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                report(event="tls_failed", id=ident)
                raise EOFError from None
        target, headers = _read_request(sock)
        with _state_lock:
            hold = _hold[0]
            refuse = _refuse[0] > 0
            if refuse:
                _refuse[0] -= 1
        if hold:
            while sock.recv(4096):
                pass
            return
        if refuse:
            sock.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return
        accept = base64.b64encode(hashlib.sha1((headers.get("sec-websocket-key", "") + GUID).encode()).digest())
        # Registered before the client can see its handshake answered, so commands that follow the client's open
        # reach it; the send lock keeps any frame behind the answer.
        connection = Connection(sock, ident)
        with connection.send_lock:
            with _state_lock:
                _connections[ident] = connection
            sock.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        report(event="open", id=ident, target=target, headers=headers)
        _read_messages(connection)
    except (EOFError, OSError):
        pass
    finally:
        with _state_lock:
            known = _connections.pop(ident, None)
        if known is not None:
            report(event="closed", id=ident)
        sock.close()


def _read_messages(connection):
    fragments = b""
    while True:
        final, opcode, payload = connection.read_frame()
        if opcode == 0x8:
            connection.close()
            return
        if opcode == 0x9:
            connection.send_frame(0xA, payload)
            continue
        if opcode in (0x1, 0x0):
            fragments += payload
            if not final:
                continue
            text = fragments.decode("utf-8")
            fragments = b""
            report(event="message", id=connection.id, text=text)
            with _state_lock:
                replies = [texts for match, texts in _replies if match in text]
            for texts in replies:
                for reply in texts:
                    connection.send_frame(0x1, reply.encode("utf-8"))


def accept_loop(listener, tls_context):
    ident = 0
    while True:
        sock, _ = listener.accept()
        ident += 1
        threading.Thread(target=serve, args=(sock, ident, tls_context), daemon=True).start()


def open_connections():
    with _state_lock:
        return list(_connections.values())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    options = parser.parse_args()
    tls_context = None
    if options.cert:
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(options.cert, options.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=accept_loop, args=(listener, tls_context), daemon=True).start()
    report(event="listening", port=listener.getsockname()[1])
    for line in sys.stdin:
        command = json.loads(line)
        op = command["op"]
        if op == "send":
            for connection in open_connections():
                connection.send_frame(0x1, command["text"].encode("utf-8"))
        elif op == "send_all":
            for connection in open_connections():
                for text in command["texts"]:
                    connection.send_frame(0x1, text.encode("utf-8"))
        elif op == "send_binary":
            for connection in open_connections():
                connection.send_frame(0x2, command["data"].encode("utf-8"))
        elif op == "close":
            for connection in open_connections():
                connection.close()
        elif op == "reply":
            with _state_lock:
                _replies.append((command["match"], list(command["texts"])))
        elif op == "refuse":
            with _state_lock:
                _refuse[0] += int(command["count"])
        elif op == "hold":
            with _state_lock:
                _hold[0] = True
        elif op == "quit":
            break
        report(event="done", op=op)


if __name__ == "__main__":
    main()
