#!/usr/bin/env python3
# The request/reply floor of a link session: replays the exchanges of an
# emupeer log ("REQ seq hex" and "REP hex" lines) as plain round trips over
# a loopback TCP connection between two python3 processes, each request and
# reply the size of its DLE frame (payload, DLE doubling, 7 bytes of frame),
# nothing framed, checked or answered. Prints the milliseconds of the best
# of ROUNDS replays: what the exchanges cost on this machine with no link
# library and no emulator model in the way.
#   replay_floor.py LOG [ROUNDS]
import os
import socket
import sys
import time


def frame_size(hex_bytes):
    data = bytes.fromhex("".join(hex_bytes))
    return len(data) + data.count(0x10) + 7


def exchanges(path):
    pairs, request = [], None
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "REQ":
                request = frame_size(words[2:])
            elif words[0] == "REP" and request is not None:
                pairs.append((request, frame_size(words[1:])))
                request = None
    return pairs


def receive(sock, n):
    got = 0
    while got < n:
        chunk = sock.recv(n - got)
        if not chunk:
            raise EOFError
        got += len(chunk)


def main():
    pairs = exchanges(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    child = os.fork()
    if child == 0:
        peer, _ = listener.accept()
        peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            for _ in range(rounds):
                for request, reply in pairs:
                    receive(peer, request)
                    peer.sendall(bytes(reply))
        except EOFError:
            pass
        os._exit(0)
    host = socket.create_connection(listener.getsockname())
    host.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        for request, reply in pairs:
            host.sendall(bytes(request))
            receive(host, reply)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None or elapsed < best else best
    host.close()
    os.waitpid(child, 0)
    print("%.1f %d" % ((best or 0) * 1000, len(pairs)))


main()
