// bench/supfile: a debug setup file of 100 source folders, 500 bookmarks
// and 4,096 simulated ports read and written in image mode (the file read
// once into the image, the image written once), against the recording
// back-end.
//   Supfile/Load   the reading order of a debug start of the debug
//                  settings: LoadSetupFile, then in the image
//                  SetupCommunication and LoadAfterConnect
//   Supfile/Save   SaveSetupFile
// The counter "opens" is the number of times the file (or its temporary
// file beside it) was opened per iteration; the target is one each, and
// under 50 ms each. With --make FILE the aid writes the file and exits.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "recording_target.h"

namespace {

std::string g_dir;  // the bench's folder: opens under it are counted
long g_opens = 0;

void countOpen(const char* path) {
  if (path && !g_dir.empty() && std::strncmp(path, g_dir.c_str(), g_dir.size()) == 0) ++g_opens;
}

}  // namespace

// Opens of the counted folder, by whichever entry the libraries use.
extern "C" {
int open(const char* path, int flags, ...) {
  static auto next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
  countOpen(path);
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  return next(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  static auto next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open64"));
  countOpen(path);
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  return next(path, flags, mode);
}
FILE* fopen(const char* path, const char* mode) {
  static auto next = reinterpret_cast<FILE* (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "fopen"));
  countOpen(path);
  return next(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
  static auto next = reinterpret_cast<FILE* (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "fopen64"));
  countOpen(path);
  return next(path, mode);
}
int mkstemp(char* path) {
  static auto next = reinterpret_cast<int (*)(char*)>(dlsym(RTLD_NEXT, "mkstemp"));
  countOpen(path);
  return next(path);
}
}

namespace {

// The text of the large setup file.
std::string supText() {
  std::string text = "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  text += "[Path Environment]\r\nFlag=Enable\r\nSource=";
  for (int i = 0; i < 100; ++i) text += (i ? ";" : "") + std::string("/work/project/src/module") + std::to_string(i);
  text += "\r\n[Window]\r\nFlag=Enable\r\n[Book Mark]\r\n";
  for (int i = 0; i < 250; ++i)
    text += "BookMarkSrc" + std::to_string(i) + "=mark" + std::to_string(i) + ",\"main, line\"," +
            std::to_string(10 + i) + ",src/module" + std::to_string(i % 100) + ".c\r\n";
  for (int i = 0; i < 250; ++i)
    text += "BookMarkMem" + std::to_string(i) + "=mem" + std::to_string(i) + ",data," + std::to_string(i % 7) +
            ",H'" + std::to_string(1000 + i) + ",H'" + std::to_string(2000 + i) + "\r\n";
  text += "[Simulation Environment]\r\n";
  for (int i = 0; i < 2048; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "InputPort%d=H'%08X 255 10 0 0 0\r\nInputPort%dName=$TERMINAL\r\n", i,
                  0x10000 + 4 * i, i);
    text += line;
    std::snprintf(line, sizeof line, "OutputPort%d=H'%08X 255 0 0 0\r\nOutputPort%dName=$TERMINAL\r\n", i,
                  0x20000 + 4 * i, i);
    text += line;
  }
  return text;
}

std::string makeFile() {
  g_dir = (std::filesystem::temp_directory_path() / ("supfile_bench." + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_dir);
  const std::string path = g_dir + "/big.sup";
  std::ofstream(path, std::ios::binary) << supText();
  return path;
}

struct Fixture {
  explicit Fixture(std::string file = makeFile()) : path(std::move(file)), target(1) {
    target.Bind();
    deb.SetSetupFile(path.c_str());
  }
  ~Fixture() {
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir);
  }
  std::string path;
  FakeModules modules;
  RecordingTarget target;
  CDebSetting deb;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// LoadSetupFile starts from the defaults (direct mode, an empty image):
// the batch begins after it.
void load(Fixture& f) {
  f.deb.LoadSetupFile(f.path.c_str());
  f.deb.BeginFileBatch();
  f.deb.SetupCommunication();
  f.deb.LoadAfterConnect();
  f.deb.EndFileBatch(0);
  f.target.Clear();
  dbgClearErrors();
}

size_t srcMarkTotal(const CDebSetting& deb) {
  size_t n = 0;
  SrcMarkPos pos = deb.GetSrcMarkFilePos();
  while (const SrcMarkList* list = deb.GetNextSrcMarkFile(pos)) n += list->size();
  return n;
}

void Load(benchmark::State& state) {
  Fixture& f = fixture();
  g_opens = 0;
  for (auto _ : state) load(f);
  if (f.deb.inputPorts.size() + f.deb.outputPorts.size() != 4096 || srcMarkTotal(f.deb) != 250)
    state.SkipWithError("the file did not read whole");
  state.counters["opens"] = benchmark::Counter(static_cast<double>(g_opens), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Load)->Name("Supfile/Load")->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state) {
  Fixture& f = fixture();
  load(f);
  g_opens = 0;
  for (auto _ : state) {
    f.deb.BeginFileBatch();
    f.deb.SaveSetupFile(nullptr);
    f.deb.EndFileBatch(1);
  }
  state.counters["opens"] = benchmark::Counter(static_cast<double>(g_opens), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Save)->Name("Supfile/Save")->Unit(benchmark::kMillisecond);

}  // namespace

// supfile_bench --make FILE writes the large setup file for the peer of
// bench/supfile/run; --resave FILE N reads FILE as Supfile/Load does and
// saves it N times as Supfile/Save does, each save also copied to FILE.1
// .. FILE.N (to compare the files that a change of the save path writes);
// otherwise the benchmarks run.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    out << supText();
    return out.good() ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--resave") == 0) {
    Fixture f(argv[2]);
    load(f);
    for (int i = 1; i <= std::atoi(argv[3]); ++i) {
      f.deb.BeginFileBatch();
      f.deb.SaveSetupFile(nullptr);
      if (f.deb.EndFileBatch(1) != 0) return 1;
      std::filesystem::copy_file(f.path, f.path + "." + std::to_string(i),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
