// monlink_poll_bench pty|usb WHERE FIFO LOG: bin/monlink.so (KVTOOL) against a
// running emupeer --model monitor whose stop replies wait for a byte on
// FIFO, over the pseudo-terminal WHERE or the fake USB socket WHERE. Starts
// a go, reads the status 100,000 times while the program runs and prints the
// time of one read, then lets the program stop and collects it, and prints
// the requests that reached the monitor from the go to the collection (from
// the peer's LOG: the go and one '@', the reads while it ran sent nothing)
// and the peak resident size.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"

#define FN(name) module.function<decltype(&name)>(#name)

namespace {
long Requests(const std::string& log) {
  std::ifstream in(log);
  long n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind("REQ", 0) == 0 ? 1 : 0;
  return n;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: monlink_poll_bench pty|usb WHERE FIFO LOG\n");
    return 2;
  }
  const std::string link = argv[1], where = argv[2], fifo = argv[3], log = argv[4];
  const char* root = std::getenv("KVTOOL");
  const char* aids = std::getenv("KZ_AIDS");
  kzsys::ModuleHandle module;
  if (!root || !module.open(std::string(root) + "/bin/monlink.so")) {
    std::fprintf(stderr, "bench: cannot load monlink.so: %s\n", module.error().c_str());
    return 1;
  }
  kzframe::testing::FakeHost host;
  FN(PqdiDllInitialize)(host.Tables());
  FN(PqdiEnvSetChip)(1);
  int r = 0;
  if (link == "pty") {
    r = FN(PqdiDeviceOpenRS)(where.c_str(), 115200, 1);
  } else {
    setenv("KZ_FAKEUSB", where.c_str(), 1);
    r = FN(PqdiDeviceOpenUSB)((std::string(aids ? aids : "build/aids") + "/fakeusb/usbxfer.so").c_str());
  }
  if (r != 0 || FN(PqdiInitOpen)() != 0 || FN(PqdiInitialize)() != 0) {
    std::fprintf(stderr, "bench: no session with the monitor\n");
    return 1;
  }
  const long before = Requests(log);
  if (FN(PqdiExecGoMCU)() != 0) return 1;
  constexpr int kPolls = 100000;
  PqdiExecStatus st{};
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kPolls; ++i)
    if (FN(PqdiExecReadStatusMCU)(&st) != 0 || st.runState != 10) return 1;
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kPolls;
  const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || write(fd, "x", 1) != 1) return 1;
  close(fd);
  while (st.runState == 10)
    if (FN(PqdiExecReadStatusMCU)(&st) != 0) return 1;
  // The peer logs a request before it answers: after the collection's reply
  // the go and the '@' are both in the log.
  const long sent = Requests(log) - before;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s status read while running %.3f us (target < 20) requests %ld (the go and one '@': 2) peak %ld KB\n",
              link.c_str(), us, sent, long(usage.ru_maxrss));
  FN(PqdiDeviceClose)();
  return 0;
}
