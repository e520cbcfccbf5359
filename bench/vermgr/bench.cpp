// bench/vermgr: a switch 80 <-> 120 with WIDTH keys of 50 values live under
// each product key, and the load and save of the snapshot file that holds
// both copies. Prints "switch-pair ms T", "save ms T", "load ms T",
// "values N" and "peak_kb K".
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzsettings/registry.h"
#include "kzsys/clock.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vermgr_bench FOLDER KEYS\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int keys = std::atoi(argv[2]);
  kzsettings::Registry reg(dir + "/registry");
  kzver::host().windows = [] { return std::vector<kzver::Window>{}; };
  {
    kzsettings::Registry::Batch b(reg);
    for (int k = 0; k < keys; ++k)
      for (int v = 0; v < 50; ++v)
        reg.set(kzsettings::Root::current_user,
                "Software\\Korvane\\Veltrix\\50\\Veltrix604\\Key" + std::to_string(k), "Value" + std::to_string(v),
                v % 2 ? kzsettings::Value::dword(uint32_t(k * 50 + v))
                      : kzsettings::Value::sz("C:\\Veltrix5\\lib\\604\\file" + std::to_string(v)));
  }
  kzver::SnapshotStore st(reg, 0, 200, false, dir + "/vermgr");
  st.LoadSnapshotFile(dir + "/vermgr.rgd");
  st.set_current(80);
  // Slot 120 gets a copy of the same size: switch there once and back.
  st.SwitchToSlot(120);
  st.slot(120).hkcu = st.slot(80).hkcu;
  for (auto& l : st.slot(120).hkcu)
    if (l.find("\\50\\") != std::string::npos) l.replace(l.find("\\50\\"), 4, "\\60\\");
  st.SwitchToSlot(80);
  const uint64_t t0 = kzsys::monotonic_ms();
  const int a = st.SwitchToSlot(120), b = st.SwitchToSlot(80);
  const uint64_t t1 = kzsys::monotonic_ms();
  const int s = st.SaveSnapshotFile();
  const uint64_t t2 = kzsys::monotonic_ms();
  kzver::SnapshotStore again(reg, 0, 200, false, dir + "/vermgr");
  const int l = again.LoadSnapshotFile(dir + "/vermgr.rgd");
  const uint64_t t3 = kzsys::monotonic_ms();
  if (a || b || s || l || again.slot(120).hkcu.size() != st.slot(120).hkcu.size()) {
    std::fprintf(stderr, "vermgr_bench: a step failed\n");
    return 1;
  }
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("values %d\nswitch-pair ms %llu\nsave ms %llu\nload ms %llu\npeak_kb %ld\n", keys * 50,
              (unsigned long long)(t1 - t0), (unsigned long long)(t2 - t1), (unsigned long long)(t3 - t2),
              ru.ru_maxrss);
  return 0;
}
