// Fake host modules for the plain clients of dbgmod. FAKE_CMNMOD: a cmnmod
// with YciCmnGetDLLInstance (slot 1 is the fake prjmod named by
// KZ_FAKE_PRJMOD, an absolute path) and a log of YciCmnUpdateDebuggerInfo
// (FakeCmnLog). FAKE_PRJMOD: a prjmod naming the setup file KZ_FAKE_SUP,
// its folder as the project folder, the chip KZ_FAKE_CHIP (default
// QC44010), the target file KZ_FAKE_TARGET and the chip's CPU-information
// items from the tool root's CPU information (KVTOOL).
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef FAKE_CMNMOD
namespace {
std::string g_log;
}
FAKE_EXPORT const char* FakeCmnLog() { return g_log.c_str(); }
FAKE_EXPORT void FakeCmnClear() { g_log.clear(); }
FAKE_EXPORT void* YciCmnGetDLLInstance(int32_t slot) {
  const char* path = std::getenv("KZ_FAKE_PRJMOD");
  if (slot != 1 || !path || path[0] != '/') return nullptr;
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
// A tool's break-report function: logged, the run stays stopped.
FAKE_EXPORT int32_t FakeReportBreak(uint32_t id, int32_t) {
  g_log += "rep:" + std::to_string(id) + " ";
  return 0;
}
FAKE_EXPORT void YciCmnUpdateDebuggerInfo(int32_t kind, intptr_t data) {
  g_log += std::to_string(kind);
  if (data && kind == 0) {
    const auto* w = reinterpret_cast<const uint32_t*>(data);
    g_log += ":" + std::to_string(w[272 / 4]) + "/" + std::to_string(w[296 / 4]) + "/" + std::to_string(w[300 / 4]);
  }
  g_log += " ";
}
#endif

#ifdef FAKE_PRJMOD
#include "kzcpuinfo/cpuinfo.h"

namespace {
std::string env(const char* name, const char* def = "") {
  const char* v = std::getenv(name);
  return v ? v : def;
}
int copyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() + 1 > size_t(size)) return text.empty() ? 0 : int(text.size());
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return int(text.size());
}
const std::vector<std::string>& chipItems() {
  static std::vector<std::string> row = [] {
    std::vector<std::string> r;
    std::string root = env("KVTOOL");
    if (!root.empty() && root.back() != '/') root += '/';
    if (roze_load_cpu_info(kCpuFamilyKz, env("KZ_FAKE_CHIP", "QC44010").c_str(), root.c_str(), nullptr) == 0) {
      std::string column;
      for (int32_t i = 0; roze_get_column(i, column) == 0; ++i) r.push_back(column);
    }
    roze_term();
    return r;
  }();
  return row;
}
}  // namespace

FAKE_EXPORT int32_t YciManDLLGetProject(char* buffer, int32_t size) { return copyOut("demo", buffer, size); }
FAKE_EXPORT int32_t YciManDLLGetDebsupfile(char* buffer, int32_t size) {
  return copyOut(env("KZ_FAKE_SUP"), buffer, size);
}
FAKE_EXPORT int32_t YciManDLLGetMCUType(char* buffer, int32_t size) {
  return copyOut(env("KZ_FAKE_CHIP", "QC44010"), buffer, size);
}
FAKE_EXPORT int32_t YciManDLLGetProjectDir(char* buffer, int32_t size) {
  std::string sup = env("KZ_FAKE_SUP");
  return copyOut(sup.substr(0, sup.rfind('/') == std::string::npos ? 0 : sup.rfind('/')), buffer, size);
}
FAKE_EXPORT int32_t YciManDLLGetTargetFilename(char* buffer, int32_t size) {
  return copyOut(env("KZ_FAKE_TARGET"), buffer, size);
}
FAKE_EXPORT int32_t YciManDLLCheckCPUInfoVersion(int32_t) { return 1; }
FAKE_EXPORT void YciManGetDebugEnvSaveFlag(int32_t* save, int32_t* ask) {
  if (save) *save = 0;
  if (ask) *ask = 0;
}
FAKE_EXPORT int32_t YciManDLLGetChipInfo(int32_t item, char* buffer) {
  const auto& items = chipItems();
  if (!buffer || item < 0 || size_t(item) >= items.size() || items[size_t(item)].empty()) return 0;
  const size_t n = std::min<size_t>(items[size_t(item)].size(), 2047);
  std::memcpy(buffer, items[size_t(item)].data(), n);
  buffer[n] = 0;
  return 1;
}
FAKE_EXPORT int32_t YciManDLLGetChipItem(int32_t field, const char* text, char* out) {
  if (!text || !out || field < 0) return 0;
  out[0] = 0;
  std::string t = text;
  for (int i = 0; i < field; ++i) {
    const size_t colon = t.find(':');
    if (colon == std::string::npos) return 0;
    t = t.substr(colon + 1);
  }
  t = t.substr(0, t.find(':'));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  std::memcpy(out, t.c_str(), t.size() + 1);
  return t.empty() ? 0 : 1;
}
#endif
