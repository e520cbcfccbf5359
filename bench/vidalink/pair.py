#!/usr/bin/env python3
# The peer of bench/vidalink: N request-reply round trips over a Unix
# socket pair between two processes, with the texts the bridge exchanged;
# prints the median, 99th-percentile and least round trip in microseconds
# and appends each round trip to SAMPLES when given.
#   pair.py N REQUEST REPLY [SAMPLES]
import os
import socket
import sys
import time

n, request, reply = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3].encode()
samples = sys.argv[4] if len(sys.argv) > 4 else None
a, b = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
pid = os.fork()
if pid == 0:
    a.close()
    while True:
        m = b.recv(65536)
        if not m:
            os._exit(0)
        b.send(reply)
b.close()
times = []
for _ in range(n):
    t0 = time.perf_counter()
    a.send(request)
    a.recv(65536)
    times.append((time.perf_counter() - t0) * 1e6)
a.close()
os.waitpid(pid, 0)
if samples:
    with open(samples, "a") as f:
        f.writelines("%.1f\n" % t for t in times)
times.sort()
print("median %.1f us, p99 %.1f us, min %.1f us" % (times[len(times) // 2], times[len(times) * 99 // 100], times[0]))
