// supcheck: reads a debug setup file in the order of a debug start against
// the recording back-end, and with -save writes it back.
//   supcheck [-save] FILE.sup
// The back-end the file names is checked against the suite's list and
// never loaded. Standard output: "debug type: N", "target library: NAME",
// "connection: K" (0 RS, 1 LAN, 2 USB, -1 none) and, once the connection
// is set up for a target other than the simulator, "send: S receive: R".
// On failure one line "error N" per pending error (a phase that failed
// without one is the setup file's error 8706) and status 1; bad use status
// 2. Without -save the file is never written: the debug start's phases,
// which consume flags such as ChangeFlag, read a private copy of it.
#include <stdlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/env_setting.h"
#include "kzsys/files.h"
#include "recording_target.h"

namespace {

constexpr unsigned kErrSetupSyntax = 8706;

// A copy of the setup file in a private folder, removed at the end.
struct PrivateCopy {
  std::string dir, path;
  ~PrivateCopy() {
    if (!dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
  bool make(const std::string& from) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/supcheck.XXXXXX";
    if (!::mkdtemp(tmpl.data())) return false;
    dir = tmpl;
    const size_t slash = from.rfind('/');
    path = dir + "/" + (slash == std::string::npos ? from : from.substr(slash + 1));
    std::string bytes;
    return kzsys::read_file(from, bytes) && kzsys::write_file_atomic(path, bytes);
  }
};

int failed() {
  const int32_t n = dbgGetErrorCount();
  for (int32_t i = 0; i < n; ++i) std::printf("error %u\n", static_cast<unsigned>(dbgGetErrorCode(i)));
  if (n == 0) std::printf("error %u\n", kErrSetupSyntax);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool save = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-save") == 0 && !save) save = true;
    else if (!path && argv[i][0] != '-') path = argv[i];
    else path = nullptr, argc = 0;
  }
  if (!path) {
    std::fprintf(stderr, "supcheck: usage: supcheck [-save] FILE.sup\n");
    return 2;
  }
  if (FILE* f = std::fopen(path, "rb")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "supcheck: %s: cannot be read\n", path);
    return 2;
  }

  PrivateCopy copy;
  if (!save) {
    if (!copy.make(path)) {
      std::fprintf(stderr, "supcheck: %s: cannot be copied for reading\n", path);
      return 2;
    }
    path = copy.path.c_str();
  }

  FakeModules modules;
  CDebSetting deb;
  CEnvSetting env(deb);
  env.ResetDebugTypeMode();
  env.ResetMonitorSettings();
  if (deb.ReadDebugTypeChange(path) != 0) return failed();
  deb.SetSetupFile(path);
  env.SetSetupFile(path);
  const int loaded = deb.LoadSetupFile(path);
  std::printf("debug type: %" PRId32 "\n", deb.GetDebugType());
  std::printf("target library: %s\n", deb.GetTargetLibrary().c_str());
  std::printf("connection: %" PRId32 "\n", deb.GetCommKind());
  if (loaded != 0 || env.LoadEarly(path) != 0) return failed();

  RecordingTarget target(deb.GetDebugType());
  target.Bind();
  if (deb.SetupCommunication() != 0) return failed();
  if (deb.GetDebugType() != kDebSimulator)
    std::printf("send: %" PRIu32 " receive: %" PRIu32 "\n", deb.sendLength, deb.receiveLength);
  if (deb.ReadChangeFlags(path) != 0 || env.ConvertChangedSetup(path) != 0) return failed();
  if (env.LoadAndApply() != 0) return failed();
  if (save && (deb.SaveSetupFile(path) != 0 || env.SaveAll(path) != 0)) return failed();
  return 0;
}
