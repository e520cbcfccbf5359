/* bench/dbgmod: a plain C client of bin/dbgmod.so on simlink. dbgmod_bench
   DBGMOD.so CMNMOD.so: 100,000 YiDebGetMemory calls and one 1 MB
   YiiDebugger_tif_get_mem in a started session (the fake prjmod names the
   setup and target files through the environment, as for dbgmod_client).
   Prints "getmemory SECONDS", "tif_get_mem SECONDS" and "maxrss KB". */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include "kzdbgmod/exports.h"

#define FN(name) ((__typeof__(&name))dlsym(mod, #name))

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  void* mod = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  void* cmn = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!mod || !cmn) {
    fprintf(stderr, "dbgmod_bench: %s\n", dlerror());
    return 2;
  }
  FN(InitDLL)(cmn, "KZ", 0x11);
  FN(InitInstance)();
  FN(ReadyForInitInstance)();
  if (FN(YiDebRunDbgStart)(0) != 0 || FN(YiDebLoadTargetFile)() != 0 ||
      FN(YiDebExecCommand)("SET MAP /READ /WRITE 100000..1FFFFF") != 0) {
    fprintf(stderr, "dbgmod_bench: no session\n");
    return 1;
  }
  uint32_t v = 0, sum = 0;
  double t0 = now();
  for (int i = 0; i < 100000; ++i) {
    FN(YiDebGetMemory)(0x100000 + (uint32_t)(i & 0xFFF) * 4, &v, 4);
    sum += v;
  }
  double t1 = now();
  static uint8_t big[1 << 20];
  const int r = FN(YiiDebugger_tif_get_mem)(big, 0x100000, sizeof big, 0);
  double t2 = now();
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  printf("getmemory %.6f\ntif_get_mem %.6f (%d)\nmaxrss %ld\n", t1 - t0, t2 - t1, r, u.ru_maxrss);
  FN(YiDebRunDbgEnd)();
  FN(ExitDLL)();
  return sum == 0xFFFFFFFF ? 3 : 0;
}
