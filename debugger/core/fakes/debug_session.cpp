// A debug session without a display: the main object with a queued main
// window, a headless user interface (or the host's) and the project
// manager's exports that the host binds.
#include "debug_session.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/setup_base.h"
#include "kzdbg/setup_lines.h"
#include "kzcpuinfo/cpuinfo.h"
#include "kzsys/toolroot.h"
#include "kzsys/files.h"
#include "kzsys/toolroot.h"
#include "symbols/sources.h"

namespace {

DebugSession* g_session = nullptr;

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

// One area of the chip's CPU information as a map line: "start:end" with
// the attribute given, or "n:start:end:ACCESS" (R read, W write, C code).
bool chipArea(const std::string& item, bool accessForm, uint32_t attribute, std::string* line) {
  std::vector<std::string> f;
  for (size_t from = 0;;) {
    const size_t colon = item.find(':', from);
    f.push_back(item.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  const size_t first = accessForm ? 1 : 0;
  if (f.size() < first + 2) return false;
  if (accessForm) {
    if (f.size() < 4) return false;
    attribute = 0;
    for (char c : f[3]) attribute |= c == 'R' ? 1u : c == 'W' ? 2u : c == 'C' ? 4u : 0u;
  }
  char* end = nullptr;
  const unsigned long start = std::strtoul(f[first].c_str(), &end, 0);
  if (end == f[first].c_str() || *end) return false;
  const unsigned long last = std::strtoul(f[first + 1].c_str(), &end, 0);
  if (end == f[first + 1].c_str() || *end || last < start || !attribute) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%08lX %08lX %u 0 0", start, last, attribute);
  *line = text;
  return true;
}

// The [Map] section of a simulator setup: the chip's internal ROM, RAM and
// I/O area from its CPU information (items 39 to 41, else 2, 5 and 4), so that a
// program with its stack in the internal RAM runs; empty when the chip has
// none (the load's automatic mapping alone). The on-chip I/O area 0..0xFFF
// comes last, read and write, whatever the areas before it cover.
std::string chipMapSection(const std::vector<std::string>& items) {
  auto item = [&](size_t n) { return n < items.size() ? items[n] : std::string(); };
  std::vector<std::string> areas;
  std::string line;
  if (chipArea(item(39), true, 0, &line)) areas.push_back(line);
  else if (chipArea(item(2), false, 5, &line)) areas.push_back(line);
  if (chipArea(item(40), true, 0, &line)) areas.push_back(line);
  else if (chipArea(item(5), false, 7, &line)) areas.push_back(line);
  // The I/O area (items 41, else 4), so that every back-end shows the
  // registers' area alike.
  if (chipArea(item(41), true, 0, &line)) areas.push_back(line);
  else if (chipArea(item(4), false, 3, &line)) areas.push_back(line);
  if (areas.empty()) return "";
  const UmMapArea io = SetupChipIoArea();
  areas.push_back(SetupFormatLine(SetupLineForm::MapArea, reinterpret_cast<const uint32_t*>(&io)));
  std::string text = "[Map]\r\nFlag=Enable\r\n";
  for (size_t i = 0; i < areas.size(); ++i) text += "Area" + std::to_string(i) + "=" + areas[i] + "\r\n";
  return text;
}

// "" when the setup file can be read and holds something; else what is
// wrong with it.
std::string setupFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return "cannot read the debug setup file " + path + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "the debug setup file " + path + " is a folder";
  if (::access(path.c_str(), R_OK) != 0)
    return "cannot read the debug setup file " + path + ": " + std::strerror(errno);
  if (st.st_size == 0) return "the debug setup file " + path + " is empty";
  return "";
}

// "" when every map area of the setup file's [Map] (while its flag is set)
// is a map area line whose end is not before its start; else the first bad
// one, by its key. An area the back-end refuses is reported by the start.
std::string mapAreaProblem(const std::string& path) {
  const std::string remembered = CSetupBase::GetSetupFilePath();
  CSetupBase::SetSetupFilePath(path);
  CSetupBase setup;
  setup.SetSection("Map");
  std::string problem;
  if (setup.ReadEnable("Flag", 1)) {
    for (int i = 0; i < 32 && problem.empty(); ++i) {
      const std::string key = "Area" + std::to_string(i);
      std::string text;
      if (setup.ReadString(key.c_str(), &text) != 0) continue;
      UmMapArea area{};
      const char* why = nullptr;
      if (!SetupParseLine(SetupLineForm::MapArea, text, reinterpret_cast<uint32_t*>(&area)))
        why = "is not a map area (start end attribute word word)";
      else if (area.end < area.start.offset)
        why = "ends before it starts";
      if (why) problem = "the debug setup file " + path + ": [Map] " + key + "=" + text + " " + why;
    }
  }
  CSetupBase::SetSetupFilePath(remembered);
  return problem;
}

}  // namespace

std::string DebugSession::FirstChip(const std::string& toolRoot) {
  std::ifstream f(toolRoot + "lib/604/604.csv");
  std::string line;
  std::getline(f, line);  // the family line
  while (std::getline(f, line)) {
    const std::string name = line.substr(0, line.find(','));
    if (!name.empty() && name[0] != '#') return name;
  }
  return "";
}

bool DebugSession::ChipListed(const std::string& toolRoot, const std::string& chip) {
  return !chipRow(toolRoot, chip).empty();
}

std::string DebugSession::DefaultToolRoot() {
  const char* env = std::getenv("KVTOOL");
  if (env && *env) {
    std::string root = env;
    if (root.back() != '/') root += '/';
    return root;
  }
  const std::string self = kzsys::program_path();
  return std::filesystem::path(self.substr(0, self.rfind('/') + 1) + "../kvtool/").lexically_normal().string();
}

DebugSession* DebugSession::Current() { return g_session; }

void* DebugSessionStandInCheck(const std::string& sup, const std::vector<std::string>& items) {
  const std::string self = kzsys::program_path();
  const std::string folder = self.substr(0, self.rfind('/') + 1) + "standin/";
  void* cmnmod = dlopen((folder + "cmnmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  void* prjmod = dlopen((folder + "prjmod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!cmnmod || !prjmod) return nullptr;
  using Set = void (*)(const char*, const char*);
  const auto setCmn = reinterpret_cast<Set>(dlsym(cmnmod, "StandinSet"));
  const auto setPrj = reinterpret_cast<Set>(dlsym(prjmod, "StandinSet"));
  if (!setCmn || !setPrj) return nullptr;
  setCmn("prjmod", (folder + "prjmod.so").c_str());
  setPrj("sup", sup.c_str());
  if (items.size() > 1) setPrj("chip1", items[1].c_str());
  if (items.size() > 20) setPrj("chip20", items[20].c_str());
  return cmnmod;
}

DebugSession::DebugSession() = default;

DebugSession::~DebugSession() { End(); }

int DebugSession::Start(const DebugSessionOptions& o) {
  if (g_session || started_) return -1;
  root_ = o.toolRoot.empty() ? DefaultToolRoot() : o.toolRoot;
  if (root_.back() != '/') root_ += '/';
  startError_.clear();
  cpu_ = o.cpu.empty() ? FirstChip(root_) : o.cpu;
  chipItems_ = chipRow(root_, cpu_);
  sup_ = o.sup;
  if (!sup_.empty()) {
    sup_ = std::filesystem::absolute(sup_).lexically_normal().string();
    if (!(startError_ = setupFileProblem(sup_)).empty()) return -1;
    if (!(startError_ = mapAreaProblem(sup_)).empty()) return -1;
  } else {
    const std::string backend = root_ + "bin/" + o.backend + ".so";
    if (::access(backend.c_str(), R_OK) != 0) {
      startError_ = "the back-end " + o.backend + " (" + backend + ") does not exist";
      return -1;
    }
    // A simulator setup naming the back-end, in a folder of its own.
    std::string base = std::filesystem::temp_directory_path().string() + "/kzdbgXXXXXX";
    if (!::mkdtemp(base.data())) {
      startError_ = "cannot make a temporary folder in " + std::filesystem::temp_directory_path().string();
      return -1;
    }
    tempDir_ = base;
    sup_ = tempDir_ + "/session.sup";
    const std::string text = "[Debug Type]\r\nType=1\r\nVirtual CPU File=" + o.backend +
                             ".so\r\nMonitor Load=0\r\n" + chipMapSection(chipItems_);
    if (!kzsys::write_file_atomic(sup_, text)) {
      startError_ = "cannot write the simulator setup " + sup_;
      return -1;
    }
  }
  if (o.ui) {
    hostUi_ = o.ui;
    SetCoreUi(hostUi_);
  } else {
    ui_ = std::make_unique<HeadlessCoreUi>(o.out, o.in);
    ui_->trustProjects = o.trust;
    SetCoreUi(ui_.get());
  }
  {
    std::error_code ec;
    std::string base = o.sourceBase.empty() ? std::filesystem::current_path(ec).string() : o.sourceBase;
    if (!base.empty() && base.back() != '/') base += '/';
    srcSetBaseDir(base.c_str(), 0);
  }
  LoadCoreStrings(root_ + "lib/strings");
  SetCoreFrame(&frame_);
  g_session = this;
  CreateModuleWrapsFrom([](const char*) -> void* { return nullptr; },
                        o.projectExports ? o.projectExports : [](const char*) -> void* { return nullptr; });
  core_ = std::make_unique<CDebCore>();
  core_->SetModuleFolder(root_ + "bin/");
  if (o.startCheckModule) core_->SetStartCheckModule(o.startCheckModule(sup_, chipItems_));
  CoreForgetTrustAnswers();
  dbgClearErrors();
  if (core_->StartDebugSession(0, nullptr) != 0) {
    startError_ = "the session start on " + sup_ + " failed";
    if (dbgGetErrorCount() > 0) {
      uint16_t code = 0;
      uint32_t id = 0;
      const std::string line = FormatErrorMessage(0, &code, &id, 0);
      if (!line.empty()) startError_ += ": " + line;
    }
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
  hostUi_ = nullptr;
  if (!tempDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
    tempDir_.clear();
  }
  return result;
}
