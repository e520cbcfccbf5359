# bench/chkstore's peer: the same project file through configparser: load,
# every member key read once, save; the time of each phase in milliseconds.
import configparser, resource, sys, time

path, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
keys = ["CShortName", "SShortName", "CLongName", "SLongName", "IndividualOpt", "ZOpt", "Checked"]
t0 = time.perf_counter()
c = configparser.ConfigParser(interpolation=None, strict=False)
c.optionxform = str.lower
c.read(path)
load = (time.perf_counter() - t0) * 1000
t1 = time.perf_counter()
total = 0
for i in range(n):
    s = c["CSourceFile\\CFile%d" % i]
    for k in keys:
        total += len(s.get(k, ""))
read = (time.perf_counter() - t1) * 1000
t2 = time.perf_counter()
with open(out, "w") as f:
    c.write(f)
save = (time.perf_counter() - t2) * 1000
print("configparser load %.1f ms read %.1f ms save %.1f ms (%d bytes read) peak %d KB" %
      (load, read, save, total, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
