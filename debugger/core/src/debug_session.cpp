// A debug session without a display: the main object with a queued main
// window, a headless user interface and an in-process project manager.
#include "kzdbg/debug_session.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzsys/files.h"
#include "kzsys/toolroot.h"

namespace {

DebugSession* g_session = nullptr;

int copyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() + 1 > size_t(size)) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return int(text.size());
}

}  // namespace

// The project manager of the session: the setup file, its folder as the
// project folder, the chip; nothing is saved without asking.
struct DebugSessionProject {
  static int debsupfile(char* buffer, int size) { return g_session ? copyOut(g_session->sup_, buffer, size) : 0; }
  static int mcuType(char* buffer, int size) { return g_session ? copyOut(g_session->cpu_, buffer, size) : 0; }
  static int projectDir(char* buffer, int size) {
    if (!g_session) return 0;
    return copyOut(std::filesystem::path(g_session->sup_).parent_path().string(), buffer, size);
  }
  static void saveFlag(int* save, int* ask) {
    *save = 0;
    *ask = 0;
  }
  static void* resolve(const char* name) {
    struct Entry {
      const char* name;
      void* entry;
    };
    static const Entry kEntries[] = {
        {"YciManDLLGetDebsupfile", reinterpret_cast<void*>(&debsupfile)},
        {"YciManDLLGetMCUType", reinterpret_cast<void*>(&mcuType)},
        {"YciManDLLGetProjectDir", reinterpret_cast<void*>(&projectDir)},
        {"YciManGetDebugEnvSaveFlag", reinterpret_cast<void*>(&saveFlag)},
    };
    for (const Entry& e : kEntries)
      if (std::strcmp(e.name, name) == 0) return e.entry;
    return nullptr;
  }
};

std::string DebugSession::DefaultToolRoot() {
  const char* env = std::getenv("KVTOOL");
  if (env && *env) {
    std::string root = env;
    if (root.back() != '/') root += '/';
    return root;
  }
  const std::string self = kzsys::program_path();
  return self.substr(0, self.rfind('/') + 1) + "../kvtool/";
}

DebugSession::DebugSession() = default;

DebugSession::~DebugSession() { End(); }

int DebugSession::Start(const DebugSessionOptions& o) {
  if (g_session || started_) return -1;
  root_ = o.toolRoot.empty() ? DefaultToolRoot() : o.toolRoot;
  if (root_.back() != '/') root_ += '/';
  cpu_ = o.cpu;
  sup_ = o.sup;
  if (!sup_.empty()) {
    sup_ = std::filesystem::absolute(sup_).lexically_normal().string();
  } else {
    // A simulator setup naming the back-end, in a folder of its own.
    std::string base = std::filesystem::temp_directory_path().string() + "/kzdbgXXXXXX";
    if (!::mkdtemp(base.data())) return -1;
    tempDir_ = base;
    sup_ = tempDir_ + "/session.sup";
    const std::string text = "[Debug Type]\r\nType=1\r\nVirtual CPU File=" + o.backend +
                             ".so\r\nMonitor Load=0\r\n";
    if (!kzsys::write_file_atomic(sup_, text)) return -1;
  }
  ui_ = std::make_unique<HeadlessCoreUi>(o.out, o.in);
  ui_->trustProjects = o.trust;
  SetCoreUi(ui_.get());
  LoadCoreStrings(root_ + "lib/strings");
  SetCoreFrame(&frame_);
  g_session = this;
  CreateModuleWrapsFrom([](const char*) -> void* { return nullptr; }, &DebugSessionProject::resolve);
  core_ = std::make_unique<CDebCore>();
  core_->SetModuleFolder(root_ + "bin/");
  CoreForgetTrustAnswers();
  dbgClearErrors();
  if (core_->StartDebugSession(0, nullptr) != 0) {
    End();
    return -1;
  }
  started_ = true;
  return 0;
}

int DebugSession::End() {
  int result = 0;
  if (core_) {
    if (started_ && core_->EndDebugSession() != 0) result = -1;
    // Dropping the main object stops and joins the execution thread.
    core_.reset();
  }
  started_ = false;
  if (g_session == this) {
    DestroyPqdiWrap();
    DestroyModuleWraps();
    SetCoreFrame(nullptr);
    SetCoreUi(nullptr);
    g_session = nullptr;
  }
  ui_.reset();
  if (!tempDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
    tempDir_.clear();
  }
  return result;
}
