#!/usr/bin/env python3
# The peer of bench/anaopt: the same pseudo-random option sets as
# anaopt_bench, their switch texts and switch files, their compiler data
# files written (temporary file and rename, as ours) and read back; prints
# seconds and the FNV-1a hash of every text and byte, which must match.
import os
import struct
import sys
import tempfile
import time

M64 = (1 << 64) - 1


class Rng:
    def __init__(self, seed):
        self.x = seed

    def __call__(self, n):
        self.x = (self.x * 6364136223846793005 + 1442695040888963407) & M64
        return (self.x >> 33) % n


LEVEL_FIELDS = ["codeAddress", "dataAddress", "staticData", "param", "floating", "eopt", "alias", "schedule", "gs",
                "unroll", "inlineStdFunc", "inlineFunc", "inlineAllFunc", "inlineLine"]


def make_set(r, family):
    s = {"family": family, "memoryModel": 0}
    s["warningLevel"] = r(5)
    s["optimizeLevel"] = r(7)
    for f in ["execMode", "debugInfo", "defaultOptionFile", "stackInfo", "language", "signChar", "signBit"]:
        s[f] = r(2)
    s["langLevel"] = r(3)
    for f in ["intLib", "volatileOpt", "itron", "cComment", "asmList", "sortVars", "autoInstantiation"]:
        s[f] = r(2)
    s["templateMode"] = r(4)
    s["oldForInit"] = r(2)
    s["alternativeTokens"] = r(2)
    s["vtblMode"] = r(3)
    s["divergenceLabel"] = r(2)
    s["align"] = r(4)
    s["boundary"] = r(2)
    s["splitSection"] = r(2)
    s["commentIn"] = r(2)
    s["cppComment"] = r(2)
    words = r(4)
    s["otherOptions"] = " ".join("-o" + str(r(1000)) for _ in range(words))
    types = ["CODE", "CONST", "DATA", "IO"]
    if family == 3:
        s["sections"] = [["CODE", "CODE", "CODE", None, 0], ["INIT", "INIT", "DATA", None, 2],
                         ["CONST", "CONST", "CONST", None, 1], ["DATA", "DATA", "DATA", None, 2],
                         ["IO", "IO", "IO", None, 3]]
    else:
        s["sections"] = []
        for k in ["CODE", "INIT", "CONST", "DATA", "IO"]:
            name = "S" + str(r(100)) if r(4) != 0 else None
            t = r(4)
            addr = str(r(65536)) if r(2) else None
            s["sections"].append([k, name, types[t], addr, t])
    s["levels"] = []
    for i in range(7):
        l = {"index": i, "paramArea": 0}
        l["codeAddress"] = r(2)
        l["dataAddress"] = r(2)
        l["staticData"] = r(3)
        for f in ["param", "floating", "eopt", "alias", "schedule", "gs", "unroll", "inlineStdFunc", "inlineFunc",
                  "inlineAllFunc", "inlineLine"]:
            l[f] = r(2)
        l["specifyLine"] = r(1000)
        l["predicate"] = r(2)
        l["swpl"] = r(2)
        l["ne"] = r(3)
        l["functions"] = ["fn" + str(r(100000)) for _ in range(50)]
        s["levels"].append(l)
    return s


def switches(s):
    f = s["family"]
    kz, kzv = f == 0, f == 4
    level = s["optimizeLevel"] if 0 <= s["optimizeLevel"] <= 6 else 6
    L = s["levels"][level]
    o = [" -S" if s["execMode"] else " -P", " -w " + str(s["warningLevel"])]
    o.append(" -O%d" % level if level <= 4 else " -O3 -K SIZE" if level == 5 else " -O4 -K SPEED")
    o.append(" -g" if s["debugInfo"] else " -Xg")
    if s["defaultOptionFile"]: o.append(" -Xdof")
    if s["stackInfo"]: o.append(" -INF STACK")
    o.append([" -J e", " -J a"][s["langLevel"]] if s["langLevel"] in (0, 1) else " -J c")
    if s["commentIn"]: o.append(" -C")
    if f == 3:
        return "".join(o)
    o.append(" -K SCHAR" if s["signChar"] else " -K UCHAR")
    o.append(" -K SBIT" if s["signBit"] else " -K UBIT")
    if not s["intLib"]: o.append(" -K NOINTLIB")
    if not s["volatileOpt"]: o.append(" -K NOVOLATILE")
    if s["itron"] and not kzv: o.append(" -K KERNIVA")
    if s["cComment"]: o.append(" -INF SRCIN")
    if s["asmList"]: o.append(" -INF LIST")
    o.append(" -varorder normal" if s["sortVars"] else " -varorder sort")
    if not s["autoInstantiation"]:
        o.append(" --no_auto_instantiation")
        o.append({1: " -t used", 2: " -t local", 3: " -t all"}.get(s["templateMode"], ""))
    if s["oldForInit"]: o.append(" --old_for_init")
    if s["alternativeTokens"]: o.append(" --alternative_tokens")
    o.append({1: " --force_vtbl", 2: " --suppress_vtbl"}.get(s["vtblMode"], ""))
    if s["divergenceLabel"]:
        o.append([" -align FUNC", " -align LABEL", " -align LOOP", " -align INNERLOOP"][s["align"]])
        o.append({0: "8", 1: "16"}.get(s["boundary"], ""))
    if s["splitSection"]: o.append(" -splitsection")
    if s["otherOptions"]: o.append(" " + s["otherOptions"])
    if kz:
        o.append(" -K DARG" if L["param"] else " -K SARG")
        o.append(" -K LONGADDRESS=CODE" if L["codeAddress"] else " -K SHORTADDRESS=CODE")
        o.append(" -K LONGADDRESS=DATA" if L["dataAddress"] else " -K SHORTADDRESS=DATA")
    o.append({0: " -K A1", 1: " -K A4"}.get(L["staticData"], " -K A8"))
    o.append(" -K FCONST" if L["floating"] else " -K DCONST")
    if L["eopt"]: o.append(" -K EOPT")
    if level > 0: o.append(" -K ALIAS" if L["alias"] else " -K NOALIAS")
    if kz or level > 0: o.append(" -K SCHEDULE" if L["schedule"] else " -K NOSCHEDULE")
    if L["schedule"] and L["gs"]: o.append(" -K GS")
    if kzv: o.append(" -K NE" + str(L["ne"]))
    if level > 1: o.append(" -K UNROLL" if L["unroll"] else " -K NOUNROLL")
    if kzv:
        if L["unroll"] and not L["swpl"]: o.append(" -K NOSWPL")
        if L["predicate"]: o.append(" -K PREDICATE")
    if L["inlineStdFunc"]: o.append(" -K LIB")
    if L["inlineAllFunc"]:
        o.append(" -x-")
    else:
        if L["inlineFunc"]:
            o.extend(" -x " + fn for fn in L["functions"])
        if L["inlineLine"]: o.append(" -xauto " + str(L["specifyLine"]))
    for k, name, tt, addr, t in s["sections"]:
        if name is None: continue
        o.append(" -s %s=%s,%s" % (k, name, tt or ""))
        if addr is not None: o.append("," + addr)
    return "".join(o)


def switch_file(text):
    t = text.replace("-x-", "-****").replace(" -", "\n-").replace("****", "x-")[1:]
    return t.replace("\n", "\r\n")


def rec(tag, b6, b7, payload):
    return struct.pack("<I2sBB", 8 + len(payload), tag, b6, b7) + payload


def encode(s):
    f = s["family"]
    sec = b""
    if f in (0, 4):
        payload = b"".join(("%s*%s*%s*%s*" % (k, n or "", tt or "", a or "")).encode() + bytes([t, 0])
                           for k, n, tt, a, t in s["sections"])
        sec = rec(b"#O", 0, len(s["sections"]), payload) + rec(b"#E", 0, 0, b"")
    lv = b""
    if f != 3:
        for l in s["levels"]:
            names = b"".join(n.encode() + b"\0" for n in l["functions"])
            b6 = l["index"] & 7
            if f in (0, 4):
                b6 |= (l["codeAddress"] & 1) << 3 | (l["dataAddress"] & 1) << 4 | (l["staticData"] & 3) << 5 | (l["param"] & 1) << 7
            b7 = (l["floating"] & 1) | (l["eopt"] & 1) << 1 | (l["alias"] & 1) << 2 | (l["schedule"] & 1) << 3 | \
                 ((l["gs"] & 1) << 4 if f == 4 else 0) | (l["unroll"] & 1) << 5 | (l["inlineStdFunc"] & 1) << 6
            b8 = (l["inlineFunc"] & 1) | (l["inlineAllFunc"] & 1) << 1 | (l["inlineLine"] & 1) << 2
            b9 = (l["predicate"] & 1) | (l["swpl"] & 1) << 1 | (l["ne"] & 3) << 2 if f == 4 else 0
            lv += struct.pack("<I2s4BHII", 20 + len(names), b"#L", b6, b7, b8, b9, 0, l["specifyLine"], len(names)) + names
        lv += rec(b"#E", 0, 0, b"")
    text = s["otherOptions"].encode()
    S = (len(text) + 41) // 8 * 8
    if f == 3:
        V, total = S + 8, S + 16
    else:
        V = (S + len(sec) + 1 + 8) // 8 * 8
        total = (V + len(lv) + 1 + 8) // 8 * 8
    b = bytearray(total)
    g = lambda k, w, sh: (s[k] & ((1 << w) - 1)) << sh
    struct.pack_into("<I2s", b, 0, total, b"##")
    b[6] = f & 15
    b[8] = g("warningLevel", 4, 0) | g("optimizeLevel", 4, 4)
    b[9] = g("execMode", 1, 0) | g("debugInfo", 1, 1) | g("defaultOptionFile", 1, 2) | g("stackInfo", 1, 3)
    b[12] = g("signChar", 1, 0) | g("signBit", 1, 1) | g("langLevel", 2, 2) | g("intLib", 1, 4) | g("volatileOpt", 1, 5) | \
        g("itron", 1, 6) | g("cComment", 1, 7)
    b[13] = g("asmList", 1, 0) | g("sortVars", 1, 1) | g("commentIn", 1, 2) | g("autoInstantiation", 1, 3) | \
        g("templateMode", 2, 4) | g("oldForInit", 1, 6) | g("alternativeTokens", 1, 7)
    b[14] = g("vtblMode", 2, 0) | g("divergenceLabel", 1, 2) | g("align", 2, 3) | g("boundary", 2, 5)
    b[15] = g("splitSection", 2, 0)
    struct.pack_into("<III", b, 20, len(text) + 1, S, V)
    b[32:32 + len(text)] = text
    b[S:S + len(sec)] = sec
    b[V:V + len(lv)] = lv
    return bytes(b)


def decode(b, family):
    # The fields back out of the file (what our reader applies).
    size, = struct.unpack_from("<I", b, 0)
    assert size == len(b) and b[4:6] == b"##"
    n, S, V = struct.unpack_from("<III", b, 20)
    out = {"otherOptions": b[32:32 + n].split(b"\0")[0].decode() if n > 1 else ""}
    if family == 3:
        return out
    if family in (0, 4):
        rs, = struct.unpack_from("<I", b, S)
        body = b[S + 8:S + rs]
        out["sections"] = []
        p = 0
        for _ in range(b[S + 7]):
            parts = []
            for _ in range(4):
                star = body.index(b"*", p)
                parts.append(body[p:star].decode())
                p = star + 1
            parts.append(body[p])
            p += 2
            out["sections"].append(parts)
    at, levels = V, []
    while b[at + 4:at + 6] == b"#L":
        rs, = struct.unpack_from("<I", b, at)
        inline_lines, F = struct.unpack_from("<II", b, at + 12)
        levels.append((b[at + 6], b[at + 7], b[at + 8], b[at + 9], inline_lines, b[at + 20:at + 20 + F].split(b"\0")[:-1]))
        at += rs
    out["levels"] = levels
    return out


def write_atomic(path, data):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    n, folder = int(sys.argv[1]), sys.argv[2]
    r = Rng(12345)
    h = 2166136261

    def add(data):
        nonlocal h
        for c in data:
            h = ((h ^ c) * 16777619) & 0xFFFFFFFF

    names = {0: "AnaviewCcdriveCmp.opt", 3: "AnaviewAnsi32Cmp.opt", 4: "AnaviewQcc817Cmp.opt"}
    work = 0.0
    for i in range(n):
        start = time.perf_counter()
        family = [0, 4, 3][i % 3]
        s = make_set(r, family)
        text = switches(s)
        swf = switch_file(text)
        write_atomic(os.path.join(folder, names[family]), swf.encode())
        data = encode(s)
        path = os.path.join(folder, "data.opt")
        write_atomic(path, data)
        with open(path, "rb") as f:
            back = f.read()
        decode(back, family)
        work += time.perf_counter() - start
        # The check against ours is not timed.
        add(text.encode())
        add(swf.encode())
        add(back)
    print("%.4f %08x" % (work, h))


main()
