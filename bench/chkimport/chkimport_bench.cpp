// bench/chkimport's aid: an IDE project of N members with D dependencies
// each imported into a new checker project, and a checker message file of
// R rows loaded, filtered (one number hidden) and saved; the milliseconds
// of each phase, the counts they produced and the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzchk/app.h"
#include "kzchk/chkopt.h"
#include "kzchk/prjops.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"

namespace {

// Generates both inputs under DIR, then runs import, load, filter and save one after the other on
// a single CheckerApp. ms_since closes each phase against a start time that main resets, and the
// counts are read between phases, outside the timed stretches. The order matters: the filter works
// on the messages the load brought in, and the save writes what the filter left.
double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: chkimport_bench DIR MEMBERS DEPENDENCIES ROWS\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string dir = argv[1];
  const int n = std::atoi(argv[2]), d = std::atoi(argv[3]), rows = std::atoi(argv[4]);
  // With as many headers as members, the same header is met again and again: 1000 members with 20
  // dependencies each make 20,000 references to 1000 files.
  const int headers = n;  // shared: member k names headers k .. k+d-1
  fs::create_directories(dir + "/ide/src");
  fs::create_directories(dir + "/ide/inc");
  for (int k = 0; k < n; ++k) std::ofstream(dir + "/ide/src/m" + std::to_string(k) + ".c") << "int x;\n";
  for (int h = 0; h < headers; ++h) std::ofstream(dir + "/ide/inc/h" + std::to_string(h) + ".h") << "\n";
  const std::string prj_path = dir + "/ide/app.prj";
  {
    // The block closes the stream, so the file is completely written before the import reads it.
    std::ofstream f(prj_path, std::ios::binary);
    f << "[CPUTYPE]\nCpuSerise=KZ604\nCpuName=\n[DirInfo]\nPRJ=" << kzsys::from_native(dir + "/ide") << "\\\nOPT=opt\\\n";
    f << "[MEMBER]\nF0=" << n << "\n";
    // Keys count from 1 but file names from 0, so F1 is m0.c. Header numbers wrap at the end: with
    // 5 members and 3 dependencies, F5 names h4, h0 and h1.
    for (int k = 1; k <= n; ++k) {
      f << "F" << k << "=" << d << " c src\\m" << (k - 1) << ".c\n";
      for (int i = 1; i <= d; ++i) f << "F" << k << "-" << i << "=1 inc\\h" << ((k - 1 + i - 1) % headers) << ".h\n";
    }
  }
  const std::string cmg = dir + "/m.cmg";
  {
    std::ofstream f(cmg, std::ios::binary);
    for (int r = 0; r < rows; ++r)
      f << "m" << (r % 1000) << ".c;" << (r % 500 + 1) << ";" << (r % 3 ? 'W' : 'E') << (4000 + r % 50)
        << ";message text " << r << ": with a colon;C:\\work\\src\n";
  }
  // Settings, tool root and data all lie under DIR, apart from the user's own.
  kzsettings::Registry registry(dir + "/reg");
  fs::create_directories(dir + "/root/lib");
  kzchk::CheckerApp app(registry, dir + "/root/", dir + "/data");
  kzchk::InstallOptionWriters(app);
  app.InitInstance({}, 1033, 1033);

  auto t = std::chrono::steady_clock::now();
  kzchk::ImportDadurizevProjectFile(app, kzsys::from_native(prj_path));
  const double import_ms = ms_since(t);
  const size_t members = app.members.sources().size(), heads = app.members.headers().size();

  t = std::chrono::steady_clock::now();
  app.messages.ReplaceMessages(kzsys::from_native(cmg));
  const double load_ms = ms_since(t);
  const int loaded = app.messages.count();
  t = std::chrono::steady_clock::now();
  // Hiding acts on the selection, so row 0 is selected first; that selection is part of the filter
  // time.
  app.messages.SelectRow(0);
  app.messages.HideSelected(kzsys::from_native(cmg));
  const double filter_ms = ms_since(t);
  const int kept = app.messages.count();
  t = std::chrono::steady_clock::now();
  // Goes to a separate file, leaving the generated m.cmg as it was.
  app.messages.SaveMessages(kzsys::from_native(dir + "/out.cmg"));
  const double save_ms = ms_since(t);

  // The peak covers the whole process, including the generation of the inputs.
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("ours: import %.1f load %.1f filter %.1f save %.1f ms; members %zu headers %zu rows %d kept %d; peak %ld KB\n",
              import_ms, load_ms, filter_ms, save_ms, members, heads, loaded, kept, ru.ru_maxrss);
  return 0;
}
