"""Slow clients for the web console's tests: from each of ADDRESSES source addresses
(127.0.0.2, 127.0.0.3, ...) it holds PER_ADDRESS connections to 127.0.0.1:PORT that send a
request head one byte a second and never finish it; a connection the server closes is opened
again at once. After SECONDS it prints how many connections the server closed and the longest
any connection lived, in seconds, as "closed N longest S".

Usage: slow_clients.py PORT ADDRESSES PER_ADDRESS SECONDS READY_FILE
READY_FILE is written once every connection has been opened the first time."""
import selectors
import socket
import sys
import time

HEAD = b"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 4096


def main():
    port, addresses, per_address, seconds = (int(a) for a in sys.argv[1:5])
    ready_file = sys.argv[5]
    selector = selectors.DefaultSelector()
    state = {}  # socket -> [source, opened at, bytes sent]

    def open_one(source):
        s = socket.socket()
        s.bind((source, 0))
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        state[s] = [source, time.monotonic(), 0]
        selector.register(s, selectors.EVENT_READ)

    for a in range(addresses):
        for _ in range(per_address):
            open_one("127.0.0.%d" % (2 + a))
    open(ready_file, "w").close()
    closed, longest = 0, 0.0
    end = time.monotonic() + seconds
    next_byte = time.monotonic()
    while time.monotonic() < end:
        for key, _ in selector.select(timeout=max(0.0, min(next_byte, end) - time.monotonic())):
            s = key.fileobj
            try:
                data = s.recv(4096)
            except (ConnectionError, BlockingIOError):
                data = b""
            if data:
                continue  # an answer (a refusal); the server closes next
            source, opened, _ = state.pop(s)
            selector.unregister(s)
            s.close()
            closed += 1
            longest = max(longest, time.monotonic() - opened)
            open_one(source)
        if time.monotonic() >= next_byte:
            next_byte += 1.0
            for s, record in state.items():
                try:
                    s.send(HEAD[record[2]:record[2] + 1])
                    record[2] = (record[2] + 1) % len(HEAD)
                except (BlockingIOError, OSError):
                    pass
    now = time.monotonic()
    for s, (_, opened, _) in state.items():
        longest = max(longest, now - opened)
        s.close()
    print("closed %d longest %.1f" % (closed, longest))


main()
