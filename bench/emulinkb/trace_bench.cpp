// emulinkb_trace_bench LINK WHERE [PAIRS]: bin/emulinkb.so (KVTOOL) against a
// running emupeer whose trace buffer holds 262,144 frames, over loopback TCP
// (WHERE the port) or the fake USB library (WHERE its socket). Times PAIRS
// (20 by default) pairs of one whole upload of the trace through the block
// cache (the coverage walk with no area to mark) and the coverage over every
// frame, the two in turn first in a pair, so that both meet the same load;
// prints each pair with its ratio and the coverage's own work (its
// processor time beyond the upload's, over the upload's time), then the
// minimum and median of each, and the peak resident size.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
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

// The processor time of the process (the link worker's too).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: emulinkb_trace_bench tcp|usb PORT|SOCKET [PAIRS]\n");
    return 2;
  }
  const std::string link = argv[1], where = argv[2];
  const int pairs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 20;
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
  // One timed coverage read after a go: with no area (the upload) or with
  // the area of every frame.
  uint32_t count[2] = {};
  auto timed = [&](bool marking, double& seconds, double& cpu) {
    FN(PqdiCovInitArea)();
    if (marking) FN(PqdiCovSetArea)(1, &all);
    if (!Run(module)) return false;
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (FN(PqdiCovReadData)(marking ? &all : &one, packed.data()) != 0) return false;
    seconds = Seconds(t0);
    cpu = CpuSeconds() - c0;
    if (marking) FN(PqdiCovReadCount)(&all, count);
    return true;
  };
  // The coverage's own work: its processor time beyond the upload's, as a
  // share of the upload's time.
  std::vector<double> uploads, coverages, ratios, own;
  // One pair untimed first: the frame cache's pages are touched once.
  for (int pair = -1; pair < pairs; ++pair) {
    double up = 0, cov = 0, upCpu = 0, covCpu = 0;
    const bool coverageFirst = pair % 2 != 0;
    if (coverageFirst && !timed(true, cov, covCpu)) return 1;
    if (!timed(false, up, upCpu)) return 1;
    if (!coverageFirst && !timed(true, cov, covCpu)) return 1;
    if (pair < 0) continue;
    uploads.push_back(up);
    coverages.push_back(cov);
    ratios.push_back(cov / up);
    own.push_back((covCpu - upCpu) / up);
    std::printf("%s pair %2d upload %.4f s (cpu %.4f) coverage %.4f s (cpu %.4f) ratio %.3f own %.3f\n", link.c_str(),
                pair, up, upCpu, cov, covCpu, cov / up, own.back());
  }
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  std::printf("%s summary upload min %.4f median %.4f coverage min %.4f median %.4f ratio min %.3f median %.3f "
              "own min %.3f median %.3f marked %u peak %ld KB\n",
              link.c_str(), *std::min_element(uploads.begin(), uploads.end()), Median(uploads),
              *std::min_element(coverages.begin(), coverages.end()), Median(coverages),
              *std::min_element(ratios.begin(), ratios.end()), Median(ratios), *std::min_element(own.begin(), own.end()),
              Median(own), count[1], use.ru_maxrss);
  FN(PqdiInitClose)();
  FN(PqdiDeviceClose)();
  return 0;
}
