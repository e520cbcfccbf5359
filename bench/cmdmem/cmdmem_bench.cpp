// cmdmem_bench FILE.mhx FILE.ihx: the memory commands of the language on a
// simlink session in process, with the target writes counted: a search of
// 1 MB for an absent 4-byte pattern (MB/s), and the loads of the two hex
// files (seconds, bytes and writes, the longest write and the send length).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/services.h"
#include "debug_session.h"
#include "kzdbg/session_project.h"
#include "kzdbg/dispatcher.h"

namespace {

int (*g_write)(const TargetAddress*, uint32_t, uint16_t, const void*) = nullptr;
uint64_t g_writes = 0, g_bytes = 0, g_longest = 0;

int countingWrite(const TargetAddress* a, uint32_t code, uint16_t count, const void* bytes) {
  ++g_writes;
  const uint64_t n = uint64_t(count) << (code <= 3 ? code : 0);
  g_bytes += n;
  if (n > g_longest) g_longest = n;
  return g_write(a, code, count, bytes);
}

double run(const char* line) {
  const auto t0 = std::chrono::steady_clock::now();
  DebDispatcher().ExecuteCommandLine(line);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cmdmem_bench FILE.mhx FILE.ihx\n");
    return 2;
  }
  FILE* sink = std::fopen("/dev/null", "w");
  DebugSessionOptions o;
  o.projectExports = DebugSessionProjectExport;
  o.out = sink;
  DebugSession session;
  if (session.Start(o) != 0) {
    std::fprintf(stderr, "cmdmem_bench: the simlink session did not start\n");
    return 1;
  }
  EngineServices s = engServices();
  g_write = s.memWrite;
  s.memWrite = countingWrite;
  engSetServices(&s);
  const int send = engServices().envGetSendLength();
  run("SET MAP 100000..1FFFFF");
  // Absent: the memory is zero. The first search also touches the fresh
  // pages of the map; the best of the following ones is the search itself.
  const char* search = "SEARCH MEMORY/BYTE 100000..1FFFFF = 12, 34, 56, 78";
  const double first = run(search);
  double best = first;
  for (int i = 0; i < 10; ++i) best = std::min(best, run(search));
  std::printf("search 1 MB, absent 4-byte pattern: first %.4f s, best of 10 more %.4f s, %.1f MB/s\n", first, best,
              1.0 / best);
  for (int i = 1; i <= 2; ++i) {
    g_writes = g_bytes = g_longest = 0;
    const double t = run(("LOAD " + std::string(argv[i])).c_str());
    std::printf("load %-10s %.4f s, %llu bytes in %llu writes (longest %llu; send length - 32 = %d)\n", argv[i], t,
                (unsigned long long)g_bytes, (unsigned long long)g_writes, (unsigned long long)g_longest, send - 32);
  }
  session.End();
  std::fclose(sink);
  return 0;
}
