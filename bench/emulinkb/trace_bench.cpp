// emulinkb_trace_bench LINK WHERE: bin/emulinkb.so (KVTOOL) against a running
// emupeer whose trace buffer holds 262,144 frames, over loopback TCP (WHERE
// the port) or the fake USB library (WHERE its socket). Prints the time of
// one whole upload of the trace through the block cache (the coverage walk
// with no area to mark), of the coverage over every frame, and the peak
// resident size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "pqdi.h"
#include "pqdi_fake_host.h"

#define FN(name) module.function<decltype(&name)>(#name)

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A go that stops at once: the peer records its trace again, the back-end
// forgets its frames and its computed coverage.
bool Run(kzsys::ModuleHandle& module) {
  if (FN(PqdiExecGoMCU)() != 0) return false;
  PqdiExecStatus st{};
  for (int i = 0; i < 1000 && st.runState != 2; ++i)
    if (FN(PqdiExecReadStatusMCU)(&st) != 0) return false;
  return st.runState == 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: emulinkb_trace_bench tcp|usb PORT|SOCKET\n");
    return 2;
  }
  const std::string link = argv[1], where = argv[2];
  const char* root = std::getenv("KVTOOL");
  const char* aids = std::getenv("KZ_AIDS");
  kzsys::ModuleHandle module;
  if (!root || !module.open(std::string(root) + "/bin/emulinkb.so")) {
    std::fprintf(stderr, "bench: cannot load emulinkb.so: %s\n", module.error().c_str());
    return 1;
  }
  kzframe::testing::FakeHost host;
  FN(PqdiDllInitialize)(host.Tables());
  FN(PqdiEnvSetChip)(3);
  int r = 0;
  if (link == "tcp") {
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(uint32_t(std::stoul(where))));
    r = FN(PqdiDeviceOpenLAN)("127.0.0.1");
  } else {
    setenv("KZ_FAKEUSB", where.c_str(), 1);
    r = FN(PqdiDeviceOpenUSB)((std::string(aids ? aids : "build/aids") + "/fakeusb/usbxfer.so").c_str());
  }
  if (r != 0 || FN(PqdiInitOpen)() != 0 || FN(PqdiInitialize)() != 0) {
    std::fprintf(stderr, "bench: the session did not open\n");
    return 1;
  }
  uint32_t send = 0, receive = 0;
  FN(PqdiEnvReadComNumber)(&send, &receive);
  FN(PqdiEnvSetReceiveLength)(receive);
  // Frame k a block of four instructions at 0x1000 + 8k (the peer's Fill=2).
  const PqdiRange all{{0x1000, 0, 0}, 0x1000 + 8 * 262144 - 1};
  std::vector<uint8_t> packed((all.end - all.start.offset + 2) / 2);
  const PqdiRange one{{0x1000, 0, 0}, 0x1007};
  double upload = 1e9, coverage = 1e9;
  for (int round = 0; round < 5; ++round) {
    FN(PqdiCovInitArea)();
    if (!Run(module)) return 1;
    auto t0 = std::chrono::steady_clock::now();
    if (FN(PqdiCovReadData)(&one, packed.data()) != 0) return 1;
    upload = std::min(upload, Seconds(t0));
    FN(PqdiCovSetArea)(1, &all);
    if (!Run(module)) return 1;
    t0 = std::chrono::steady_clock::now();
    if (FN(PqdiCovReadData)(&all, packed.data()) != 0) return 1;
    coverage = std::min(coverage, Seconds(t0));
  }
  uint32_t count[2] = {};
  FN(PqdiCovReadCount)(&all, count);
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::printf("%s upload %.3f s coverage %.3f s marked %u peak %ld KB\n", link.c_str(), upload, coverage, count[1],
              use.ru_maxrss);
  FN(PqdiInitClose)();
  FN(PqdiDeviceClose)();
  return 0;
}
