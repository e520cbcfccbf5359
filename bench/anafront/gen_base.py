#!/usr/bin/env python3
"""Writes a generated C code base for bench/anafront/run: a shared header of
macros, types and prototypes, and FILES sources of about 32 KB each whose
functions call functions of other sources, expand the header's macros and
hold conditionals. Usage: gen_base.py FOLDER FILES"""
import os
import sys

folder, files = sys.argv[1], int(sys.argv[2])
FUNCS = 50  # per source
os.makedirs(os.path.join(folder, "inc"), exist_ok=True)
os.makedirs(os.path.join(folder, "src"), exist_ok=True)
with open(os.path.join(folder, "inc", "base.h"), "w") as h:
    h.write("#ifndef BASE_H\n#define BASE_H\n#include <stddef.h>\n")
    h.write("#define CLAMP(x, lo, hi) ((x) < (lo) ? (lo) : (x) > (hi) ? (hi) : (x))\n")
    h.write("#define TWICE(x) ((x) * 2)\n#define LIMIT 4096\n")
    h.write("typedef struct record { int key; int value; struct record *next; } record_t;\n")
    for i in range(files):
        h.write("int m%d_entry(record_t *r, int n);\n" % i)
    h.write("#endif\n")
for i in range(files):
    with open(os.path.join(folder, "src", "m%d.c" % i), "w") as f:
        f.write('#include "base.h"\n\nstatic int table_%d[LIMIT];\n\n' % i)
        for k in range(FUNCS):
            callee = (i * 7 + k + 1) % files
            f.write("static int m%d_f%d(record_t *r, int n)\n{\n" % (i, k))
            f.write("  int total = 0, j;\n")
            f.write("#if defined(FAST_PATH) && LIMIT > %d\n  total = TWICE(n);\n#else\n" % (k * 10))
            f.write("  for (j = 0; j < n && j < LIMIT; ++j) {\n")
            f.write("    table_%d[j] = CLAMP(j * %d, 0, LIMIT);\n" % (i, k + 1))
            f.write("    if (r && r->key == j)\n      total += r->value;\n    else\n      total -= TWICE(j);\n")
            f.write("    switch (j % 4) {\n    case 0: total++; break;\n    case 1: total--; break;\n"
                    "    default: break;\n    }\n  }\n#endif\n")
            if k > 0:
                f.write("  total += m%d_f%d(r ? r->next : NULL, n / 2);\n" % (i, k - 1))
            f.write("  if (n > 1)\n    total += m%d_entry(r, n - 1);\n" % callee)
            f.write("  while (total > LIMIT)\n    total /= 2;\n  return total;\n}\n\n")
        f.write("int m%d_entry(record_t *r, int n)\n{\n  return m%d_f%d(r, n);\n}\n" % (i, i, FUNCS - 1))
