#!/usr/bin/env python3
# The peer of the keyword-file side of bench/anaopt/editors: the same file
# (header line, one keyword a line) written through a temporary file and
# renamed, then read back with the duplicate rule. Prints the seconds.
import os, sys, time

n, path, rounds = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
header = "[YiiEd EXTENDED KEYWORD_FILE]"
words = ["keyword_%d" % ((i * 7919) % n) for i in range(n)]
t = time.monotonic()
got = 0
for _ in range(rounds):
    tmp = path + ".tmp"
    with open(tmp, "w", newline="\n") as f:
        f.write(header + "\n")
        for w in words:
            f.write(w + "\n")
    os.replace(tmp, path)
    seen, lst = set(), []
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines[0].rstrip(b"\r").decode().lower() == header.lower():
        for l in lines[1:]:
            if l.endswith(b"\r"):
                l = l[:-1]
            if l == b"" and l is lines[-1]:
                continue
            if l not in seen:
                seen.add(l)
                lst.append(l)
    got += len(lst)
print("%.4f" % (time.monotonic() - t))
sys.exit(0 if got == n * rounds else 1)
