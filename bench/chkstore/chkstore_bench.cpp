// bench/chkstore's aid: a checker project file of N members made, then
// loaded, every key read once through the settings store, and saved; the
// time of each phase in milliseconds and the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kzchk/app.h"
#include "kzsettings/registry.h"

namespace {

// Writes a project file, then loads it into the app's project store, looks up its member keys
// through the app and saves the store, in that order because the later phases work on what was
// loaded. ms_since ends each phase against its own start time; writing the input and constructing
// the app are not timed.
double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The same seven keys that main writes into each member section; the n * 7 in the report depends
// on this count.
const char* const kKeys[] = {"CShortName", "SShortName", "CLongName", "SLongName", "IndividualOpt", "ZOpt", "Checked"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: chkstore_bench DIR MEMBERS\n");
    return 2;
  }
  std::string dir = argv[1];
  int n = std::atoi(argv[2]);
  std::string path = dir + "/bench.cpj";
  {
    // The block closes the file before Load opens it.
    std::ofstream f(path, std::ios::binary);
    f << "[BaseSection]\nVersion=CppV50L10\nPrjName=bench\n\n[CSourceFile]\nCFileCnt=" << n << "\n";
    for (int i = 0; i < n; ++i) {
      f << "\n[CSourceFile\\CFile" << i << "]\n";
      f << "CShortName=m" << i << ".c\nSShortName=m" << i << ".sum\nCLongName=\\src\\mod\\m" << i
        << ".c\nSLongName=\\prj\\Summary\\c\\m" << i << ".sum\nIndividualOpt=0\nZOpt=\nChecked=1\n";
    }
  }
  kzsettings::Registry registry(dir + "/reg");
  kzchk::CheckerApp app(registry, dir + "/", dir + "/data");
  auto t0 = std::chrono::steady_clock::now();
  app.project_store.Load(path, dir + "/saved.cpj");
  double load = ms_since(t0);
  auto t1 = std::chrono::steady_clock::now();
  // Adding up the lengths uses the results and shows that values came back. Read as written,
  // member 0 gives 4 + 6 + 13 + 21 + 1 + 0 + 1 = 46 bytes; the empty ZOpt adds nothing.
  size_t bytes = 0;
  for (int i = 0; i < n; ++i) {
    // Must match the section names written above, with a single backslash in the actual text.
    std::string sec = "CSourceFile\\CFile" + std::to_string(i);
    for (const char* k : kKeys) bytes += app.ReadSettingString(sec, k, "").size();
  }
  double read = ms_since(t1);
  auto t2 = std::chrono::steady_clock::now();
  app.project_store.Save();
  double save = ms_since(t2);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("chkstore %d members %d keys: load %.1f ms read %.1f ms save %.1f ms (%zu bytes read) peak %ld KB\n", n,
              n * 7, load, read, save, bytes, ru.ru_maxrss);
  return 0;
}
