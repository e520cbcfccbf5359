# The peer of bench/ramlens/run: a python3 mmap scan of the log for the
# same four bytes; prints "python MS hit OFFSET".
import mmap
import sys
import time

with open(sys.argv[1], "rb") as f:
    t = time.perf_counter()
    m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    at = m.find(bytes.fromhex("CAFEF00D"))
    ms = (time.perf_counter() - t) * 1000
    m.close()
print("python %.1f hit %d" % (ms, at))
