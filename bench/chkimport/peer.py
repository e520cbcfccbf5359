# bench/chkimport's peer: the same IDE project read with configparser (every
# member line and dependency key, paths joined, each file tested, names kept
# in a set, the two list files and, as the import does, one summary file per
# registered file with its line count), and the same message file read with
# csv, filtered and written.
import configparser, csv, os, sys, time, resource

def ms(t):
    return (time.perf_counter() - t) * 1000.0

prj, cmg, out, root = sys.argv[1:5]
t = time.perf_counter()
cp = configparser.ConfigParser(interpolation=None, strict=False)
cp.optionxform = str
cp.read(prj, encoding="utf-8")
m = cp["MEMBER"]
n = int(m["F0"])
names, longs, lines_l, lines_s = set(), set(), [], []
for k in range(1, n + 1):
    line = m.get("F%d" % k, "")
    parts = line.split(" ", 2)
    path = parts[2] if len(parts) > 2 else ""
    full = os.path.join(root, path.replace("\\", "/"))
    if not os.path.exists(full):
        continue
    longs.add(full); lines_l.append(full); names.add(os.path.basename(full).lower()); lines_s.append(os.path.basename(full))
    d = int(parts[0])
    for i in range(1, d + 1):
        dep = m.get("F%d-%d" % (k, i), "").split(" ", 1)[-1]
        dfull = os.path.join(root, dep.replace("\\", "/"))
        if os.path.exists(dfull) and dfull not in longs:
            longs.add(dfull); lines_l.append(dfull); names.add(os.path.basename(dfull).lower()); lines_s.append(os.path.basename(dfull))
sumdir = out + ".sum"
os.makedirs(sumdir, exist_ok=True)
for p in lines_l:
    with open(p) as f:
        steps = sum(1 for _ in f)
    s = configparser.ConfigParser(interpolation=None)
    s.optionxform = str
    s["SummaryInformation"] = {"SourceSteps": str(steps), "CommentSteps": "0"}
    with open(os.path.join(sumdir, os.path.splitext(os.path.basename(p))[0] + ".sum"), "w") as f:
        s.write(f)
with open(out + ".l", "w") as f:
    f.write("\n".join(lines_l) + "\n")
with open(out + ".s", "w") as f:
    f.write("\n".join(lines_s) + "\n")
import_ms = ms(t)

t = time.perf_counter()
with open(cmg, newline="") as f:
    rows = list(csv.reader(f, delimiter=";"))
load_ms = ms(t)
t = time.perf_counter()
hidden = {int(rows[0][2][1:])}
with open(cmg, newline="") as f:
    kept = [r for r in csv.reader(f, delimiter=";") if int(r[2][1:]) not in hidden]
filter_ms = ms(t)
t = time.perf_counter()
with open(out, "w", newline="") as f:
    w = csv.writer(f, delimiter=";", lineterminator="\n")
    w.writerows(kept)
save_ms = ms(t)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("peer: import %.1f load %.1f filter %.1f save %.1f ms; members %d rows %d kept %d; peak %d KB"
      % (import_ms, load_ms, filter_ms, save_ms, n, len(rows), len(kept), peak))
