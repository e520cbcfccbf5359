# bench/anatools' peer of stackcalc: the maximum stack of every function of
# a stack information file (own frame plus the largest callee total),
# memoised, printed as stackcalc -all prints it.
import sys

def main(path):
    own, calls, order, cur = {}, {}, [], None
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w or line[0] in '#@!':
                continue
            if w[0] == '->':
                calls[cur].append(w[2])
            else:
                cur = w[2]
                own[cur] = int(w[0], 0)
                calls[cur] = []
                order.append(cur)
    sys.setrecursionlimit(100000)
    memo = {}
    def total(n):
        if n in memo:
            return memo[n]
        best = 0
        for c in calls[n]:
            if c in own:
                best = max(best, total(c))
        memo[n] = best + own[n]
        return memo[n]
    out = sys.stdout
    for n in order:
        out.write('%s used %d bytes stack.\n' % (n, total(n)))

main(sys.argv[1])
