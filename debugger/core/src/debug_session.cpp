// A debug session without a display: the main object with a queued main
// window, a headless user interface and an in-process project manager.
#include "kzdbg/debug_session.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzcpuinfo/cpuinfo.h"
#include "kzsys/files.h"
#include "kzsys/toolroot.h"

namespace {

DebugSession* g_session = nullptr;

int copyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() + 1 > size_t(size)) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return int(text.size());
}

// The fields of the chip's row in the tool root's CPU information (item n is
// column n counted from 0); empty when the chip is not listed.
std::vector<std::string> chipRow(const std::string& root, const std::string& chip) {
  std::vector<std::string> row;
  if (roze_load_cpu_info(kCpuFamilyKz, chip.c_str(), root.c_str(), nullptr) == 0) {
    std::string column;
    for (int32_t i = 0; roze_get_column(i, column) == 0; ++i) row.push_back(column);
  }
  roze_term();
  return row;
}

}  // namespace

// The project manager of the session: the setup file, its folder as the
// project folder, the chip and its CPU-information items; nothing is saved
// without asking. The callers' item buffers hold 2048 characters.
struct DebugSessionProject {
  static int debsupfile(char* buffer, int size) { return g_session ? copyOut(g_session->sup_, buffer, size) : 0; }
  static int mcuType(char* buffer, int size) { return g_session ? copyOut(g_session->cpu_, buffer, size) : 0; }
  static int projectDir(char* buffer, int size) {
    if (!g_session) return 0;
    return copyOut(std::filesystem::path(g_session->sup_).parent_path().string(), buffer, size);
  }
  static int chipInfo(int item, char* buffer) {
    if (!g_session || !buffer || item < 0 || size_t(item) >= g_session->chipItems_.size()) return 0;
    const std::string& text = g_session->chipItems_[size_t(item)];
    if (text.empty()) return 0;
    const size_t n = std::min<size_t>(text.size(), 2047);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return 1;
  }
  // Field n of an item's text (fields are separated by colons), trailing
  // blanks removed; 1 when it is not empty.
  static int chipItem(int field, const char* text, char* out) {
    if (!text || !out || field < 0) return 0;
    out[0] = 0;
    std::string_view t = text;
    for (int i = 0; i < field; ++i) {
      const size_t colon = t.find(':');
      if (colon == std::string_view::npos) return 0;
      t.remove_prefix(colon + 1);
    }
    t = t.substr(0, t.find(':'));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    std::memcpy(out, t.data(), t.size());
    out[t.size()] = 0;
    return t.empty() ? 0 : 1;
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
        {"YciManDLLGetChipInfo", reinterpret_cast<void*>(&chipInfo)},
        {"YciManDLLGetChipItem", reinterpret_cast<void*>(&chipItem)},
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
  chipItems_ = chipRow(root_, cpu_);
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
