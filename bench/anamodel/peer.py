# The peer of bench/anamodel: walks the records, items and sub-items of
# every database of a folder and puts each function's name into a
# dictionary, as the loader's name index does.
import os, struct, sys

from qdbwalk import sections

def main(folder):
    names = {}
    for fn in sorted(os.listdir(folder)):
        if not fn.endswith(".q"):
            continue
        data = open(os.path.join(folder, fn), "rb").read()
        xre, grf = sections(data)
        if grf is None or xre is None:
            continue
        p, end = grf[0] + 8, grf[0] + grf[1]
        while p + 8 <= end:
            ilen, kind = struct.unpack_from("<ii", data, p)
            if ilen == 0:
                break
            if kind == 64:
                q = p + 8
                while q + 8 <= p + ilen:
                    slen, skind = struct.unpack_from("<ih", data, q)
                    if slen == 0:
                        break
                    if skind == 81:
                        off = struct.unpack_from("<i", data, q + 12)[0]
                        e = xre + off
                        n = struct.unpack_from("<i", data, e + 8)[0]
                        name = data[e + 16:e + 16 + n].split(b"\0", 1)[0]
                        names.setdefault(name, fn)
                    q += slen
            p += ilen
    print(len(names))

main(sys.argv[1])
