// A child program for runcon's tests:
//   fake_child exit N            ends with status N
//   fake_child args FILE ARG...  writes each ARG on a line of FILE, ends 0
//   fake_child on-int N READY    creates READY, then waits for SIGINT and
//                                ends with status N when it comes
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
volatile sig_atomic_t g_code = 0;
void on_int(int) { _exit(g_code); }
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) _exit(std::atoi(argv[2]));
  if (argc >= 3 && std::strcmp(argv[1], "args") == 0) {
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return 99;
    for (int i = 3; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "on-int") == 0) {
    g_code = std::atoi(argv[2]);
    signal(SIGINT, on_int);
    FILE* f = std::fopen(argv[3], "w");
    if (f) std::fclose(f);
    for (;;) pause();
  }
  return 98;
}
