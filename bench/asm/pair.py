#!/usr/bin/env python3
"""Times two commands side by side, round by round, pinned to cores.

  pair.py ROUNDS CORE_A CORE_B NAME_A NAME_B -- COMMAND_A... -- COMMAND_B...

A run is timed by the kernel's own accounting of the child (wait4: user and
system time to the microsecond, peak resident size) and by a monotonic clock
for the wall time. Both commands run once unrecorded first, so that both find
the source in the page cache.

Every round runs A and B REPS times in turn (environment PAIR_REPS, default
5), A first in odd rounds and B first in even ones; CORE_A and CORE_B may be
the same core, which puts both under the same neighbours. The round's ratio
(A / B: below 1, A is the faster) compares the two tools' minimum within that
round: each tool's best of its REPS runs, taken in turn with the other's
within seconds, so that a swing of the shared machine that slows one run of
one tool does not decide the round; the ratio still says how one tool's time
stands to the other's. The first pair of each round alone gives the figure
of a single run apiece (printed beside it as "single"). It prints one line
per round, then the minimum, median and maximum over the rounds of each
tool's best figures, of every single run's processor time and of the
per-round ratios (the maximum is the one a target "in every round" is held
to). Peak memory is the highest of all runs. A failed run prints its last
output line and exits 1.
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


def best(runs):
    """A round's figures of one tool: the minimum of each over its runs."""
    return {k: min(r[k] for r in runs) for k in ("user", "sys", "cpu", "wall")} | {
        "kib": max(r["kib"] for r in runs)}


def main():
    rounds, core_a, core_b, name_a, name_b = sys.argv[1:6]
    rest = sys.argv[6:]
    if not rest or rest[0] != "--" or "--" not in rest[1:]:
        sys.exit("usage: pair.py ROUNDS CORE_A CORE_B NAME_A NAME_B -- A... -- B...")
    cut = rest.index("--", 1)
    cmd_a, cmd_b = rest[1:cut], rest[cut + 1:]
    rounds, core_a, core_b = int(rounds), int(core_a), int(core_b)
    reps = max(1, int(os.environ.get("PAIR_REPS", "5")))
    run(core_a, cmd_a, "a.log")
    run(core_b, cmd_b, "b.log")
    ra, rb, single = [], [], []
    every_a, every_b = [], []
    print("  %d rounds of %d runs of each in turn; a round's figure: each tool's minimum" % (rounds, reps))
    for i in range(rounds):
        runs_a, runs_b = [], []
        # The tool that goes first alternates from round to round, so that
        # neither always runs in the other's wake.
        for _ in range(reps):
            if i % 2 == 0:
                runs_a.append(run(core_a, cmd_a, "a.log"))
                runs_b.append(run(core_b, cmd_b, "b.log"))
            else:
                runs_b.append(run(core_b, cmd_b, "b.log"))
                runs_a.append(run(core_a, cmd_a, "a.log"))
        a, b = best(runs_a), best(runs_b)
        ra.append(a)
        rb.append(b)
        single.append({k: runs_a[0][k] / runs_b[0][k] for k in ("cpu", "wall")})
        every_a += runs_a
        every_b += runs_b
        print("  round %d: %s cpu %.3f s (user %.3f, sys %.3f) wall %.3f | %s cpu %.3f s (user %.3f, sys %.3f) wall %.3f"
              " | ratio cpu %.2f, wall %.2f (single cpu %.2f)" % (
                  i + 1, name_a, a["cpu"], a["user"], a["sys"], a["wall"],
                  name_b, b["cpu"], b["user"], b["sys"], b["wall"], a["cpu"] / b["cpu"], a["wall"] / b["wall"],
                  single[-1]["cpu"]))

    def line(name, r):
        def mm(k):
            v = [x[k] for x in r]
            return "%.3f/%.3f/%.3f" % (min(v), statistics.median(v), max(v))
        print("%-10s min/median/max: cpu %s s, user %s, sys %s, wall %s; peak %u KiB" % (
            name, mm("cpu"), mm("user"), mm("sys"), mm("wall"), max(x["kib"] for x in r)))

    line(name_a, ra)
    line(name_b, rb)
    for name, r in ((name_a, every_a), (name_b, every_b)):
        v = [x["cpu"] for x in r]
        print("%-10s every run (%u): cpu min/median/max %.3f/%.3f/%.3f s" % (
            name, len(v), min(v), statistics.median(v), max(v)))
    for k in ("cpu", "wall"):
        per = [a[k] / b[k] for a, b in zip(ra, rb)]
        print("ratio %s (%s / %s) per round: min %.2f, median %.2f, max %.2f" % (
            k, name_a, name_b, min(per), statistics.median(per), max(per)))
        one = [s[k] for s in single]
        print("  single runs (%s, first pair of each round): min %.2f, median %.2f, max %.2f" % (
            k, min(one), statistics.median(one), max(one)))
    print("ratio peak memory (%s / %s): %.2f" % (
        name_a, name_b, max(x["kib"] for x in ra) / max(x["kib"] for x in rb)))


main()
