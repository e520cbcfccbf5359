# The peer of bench/analayout: reads the call graph of the databases of a
# folder (each function group's name and calls) and walks the callee levels
# breadth-first from fn_0, a function met again hidden; prints the seconds of
# the best of five walks (the reading not counted) and the visible count.
import os, struct, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "anamodel"))
from qdbwalk import sections

def read(folder):
    calls = {}
    for fn in sorted(os.listdir(folder)):
        if not fn.endswith(".q"):
            continue
        data = open(os.path.join(folder, fn), "rb").read()
        xre, grf = sections(data)
        def name(off):
            e = xre + off
            n = struct.unpack_from("<i", data, e + 8)[0]
            return data[e + 16:e + 16 + n].split(b"\0", 1)[0]
        p, end = grf[0] + 8, grf[0] + grf[1]
        while p + 8 <= end:
            ilen, kind = struct.unpack_from("<ii", data, p)
            if ilen == 0:
                break
            if kind == 64:
                q, me, out = p + 8, None, []
                while q + 8 <= p + ilen:
                    slen, skind = struct.unpack_from("<ih", data, q)
                    if slen == 0:
                        break
                    if skind == 81 and me is None:
                        me = name(struct.unpack_from("<i", data, q + 12)[0])
                    elif skind == 86:
                        out.append(name(struct.unpack_from("<i", data, q + 8)[0]))
                    q += slen
                if me is not None:
                    calls[me] = out
            p += ilen
    return calls

def levels(calls, start):
    seen, level, visible = {start}, [start], 1
    while level:
        nxt = []
        for f in level:
            for c in calls.get(f, ()):
                if c not in seen:
                    seen.add(c)
                    nxt.append(c)
        visible += len(nxt)
        level = nxt
    return visible

calls = read(sys.argv[1])
best = 1e9
for _ in range(5):
    t0 = time.perf_counter()
    visible = levels(calls, b"fn_0")
    best = min(best, time.perf_counter() - t0)
print("%.4f %d" % (best, visible))
