# bench/ramlog's CSV peer: Python's csv writer writing the sample lines of
# a log the aid wrote (parsed first, outside the timing).
import csv, sys, time
rows = []
with open(sys.argv[1], newline='') as f:
    lines = f.read().split('\r\n')
for line in lines[3 + 8:]:
    if line:
        rows.append(line.split(','))
t = time.perf_counter()
with open(sys.argv[2], 'w', newline='') as out:
    w = csv.writer(out, lineterminator='\r\n')
    for r in rows:
        w.writerow(r)
print("peer csv %.1f" % ((time.perf_counter() - t) * 1000))
