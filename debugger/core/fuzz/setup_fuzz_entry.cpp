// The setup file reader's fuzz entry: the phases of a debug start (the
// debug type's change flag, the debug settings, the environment's early
// part, the connection, the change flags, the environment sections), then
// the save of both objects (for one input in eight), as supcheck runs them.
#include "setup_fuzz_entry.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/env_setting.h"
#include "kzdbg/setup_base.h"
#include "kzsys/files.h"
#include "recording_target.h"

namespace {

int readAndSave(const char* path, bool save) {
  FakeModules modules;
  CDebSetting deb;
  CEnvSetting env(deb);
  env.ResetDebugTypeMode();
  env.ResetMonitorSettings();
  if (deb.ReadDebugTypeChange(path) != 0) return 1;
  deb.SetSetupFile(path);
  env.SetSetupFile(path);
  if (deb.LoadSetupFile(path) != 0 || env.LoadEarly(path) != 0) return 1;
  RecordingTarget target(deb.GetDebugType());
  target.Bind();
  if (deb.SetupCommunication() != 0) return 1;
  if (deb.ReadChangeFlags(path) != 0 || env.ConvertChangedSetup(path) != 0) return 1;
  if (env.LoadAndApply() != 0) return 1;
  if (save && (deb.SaveSetupFile(path) != 0 || env.SaveAll(path) != 0)) return 1;
  return 0;
}

// One private folder for the run, so that the INI layer's cache of files
// holds one entry however many inputs are read; removed at exit.
const std::string& fuzzFolder() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzsupfuzzXXXXXX";
    if (!::mkdtemp(d.data())) return std::string();
    return d;
  }();
  static const int removed = std::atexit([] {
    std::error_code ec;
    if (!fuzzFolder().empty()) std::filesystem::remove_all(fuzzFolder(), ec);
  });
  (void)removed;
  return dir;
}

}  // namespace

int dbgSetupFuzzOne(const uint8_t* data, size_t size) {
  const std::string& dir = fuzzFolder();
  if (dir.empty()) return 1;
  const std::string path = dir + "/fuzz.sup";
  int result = 1;
  if (kzsys::write_file_atomic(path, std::string(reinterpret_cast<const char*>(data), size))) {
    dbgClearErrors();
    // The save rewrites the file once per key: one input in eight (by its
    // length, so a replay does the same) is saved, the rest only read.
    result = readAndSave(path.c_str(), size % 8 == 0);
    dbgClearErrors();
  }
  CSetupBase::SetSetupFilePath("");
  return result;
}
