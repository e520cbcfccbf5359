#!/usr/bin/env python3
"""Times two commands side by side, round by round, each pinned to a core.

  pair.py ROUNDS CORE_A CORE_B NAME_A NAME_B -- COMMAND_A... -- COMMAND_B...

Every round runs A, then B (one unrecorded run of each first, so that both
find the source in the page cache). A run is timed by the kernel's own
accounting of the child (wait4: user and system time to the microsecond,
peak resident size) and by a monotonic clock for the wall time. It prints
one line per round with the ratios of that round (A / B: below 1, A is the
faster), then the minimum and median of each figure and of the per-round
ratios, and the highest per-round ratio (the one a target "in every round"
is held to). A failed run prints its last output line and exits 1.
"""
import os
import statistics
import sys
import time


def run(core, argv, log):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.sched_setaffinity(0, {core})
            fd = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(fd, 1)
            os.dup2(fd, 2)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    _, status, ru = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        try:
            with open(log, errors="replace") as f:
                lines = [l for l in f.read().splitlines() if l.strip()]
        except OSError:
            lines = []
        print("bench: %s failed: %s" % (argv[0], lines[-1] if lines else "status %d" % status))
        sys.exit(1)
    return {"user": ru.ru_utime, "sys": ru.ru_stime, "cpu": ru.ru_utime + ru.ru_stime,
            "wall": wall, "kib": ru.ru_maxrss}


def main():
    rounds, core_a, core_b, name_a, name_b = sys.argv[1:6]
    rest = sys.argv[6:]
    if not rest or rest[0] != "--" or "--" not in rest[1:]:
        sys.exit("usage: pair.py ROUNDS CORE_A CORE_B NAME_A NAME_B -- A... -- B...")
    cut = rest.index("--", 1)
    cmd_a, cmd_b = rest[1:cut], rest[cut + 1:]
    rounds, core_a, core_b = int(rounds), int(core_a), int(core_b)
    run(core_a, cmd_a, "a.log")
    run(core_b, cmd_b, "b.log")
    ra, rb = [], []
    for i in range(rounds):
        a = run(core_a, cmd_a, "a.log")
        b = run(core_b, cmd_b, "b.log")
        ra.append(a)
        rb.append(b)
        print("  round %d: %s cpu %.3f s (user %.3f, sys %.3f) wall %.3f | %s cpu %.3f s (user %.3f, sys %.3f) wall %.3f"
              " | ratio cpu %.2f, wall %.2f" % (
                  i + 1, name_a, a["cpu"], a["user"], a["sys"], a["wall"],
                  name_b, b["cpu"], b["user"], b["sys"], b["wall"], a["cpu"] / b["cpu"], a["wall"] / b["wall"]))

    def line(name, r):
        def mm(k):
            v = [x[k] for x in r]
            return "%.3f/%.3f" % (min(v), statistics.median(v))
        print("%-10s min/median: cpu %s s, user %s, sys %s, wall %s; peak %u KiB" % (
            name, mm("cpu"), mm("user"), mm("sys"), mm("wall"), max(x["kib"] for x in r)))

    line(name_a, ra)
    line(name_b, rb)
    for k in ("cpu", "wall"):
        per = [a[k] / b[k] for a, b in zip(ra, rb)]
        print("ratio %s (%s / %s) per round: min %.2f, median %.2f, max %.2f" % (
            k, name_a, name_b, min(per), statistics.median(per), max(per)))
    print("ratio peak memory (%s / %s): %.2f" % (
        name_a, name_b, max(x["kib"] for x in ra) / max(x["kib"] for x in rb)))


main()
