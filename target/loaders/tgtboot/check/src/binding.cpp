// tgtboot's bindings into cmnmod and prjmod.
#include "kztgtboot/binding.h"

#include <dlfcn.h>

#include <cstring>

#include "kzsys/module.h"
#include "pqdi_frame.h"

namespace kztgtboot {

const std::array<const char*, kManNameCount> kManNames = {
    "YciManGetFamilyInfo", "YciManCreateNewProject", "YciManOpenProject", "YciManCloseProject",
    "YciManSaveProject", "YciManDLLIsDebugProject", "YciManDLLGetTargetFilename", "YciManDLLStartupOpenProject",
    "YciManDLLAnalyzeIncludeAll", "YciManDLLGetCompileFilename", "YciManDLLGetPrjSelectItem", "YciManProperty",
    "YciManPrjPageIsFocus", "YciManGetRecentPrjFile", "YciManSetRecentPrjFileCount", "YciManDLLGetFileType",
    "YciManSetStdInfo", "YciManSetProjectMember", "YciManSetToolOption", "YciManAnalyzeInclude",
    "YciManSetEnvironment", "YciManSetTool", "YciManSetEditor", "YciManSetErrorJump", "YciManGetManToolBar",
    "YciManDLLOpenProject", "YciManDLLGetProject", "YciManDLLGetMCUType", "YciManDLLGetProjectDir",
    "YciManDLLGetProjectFilename", "YciManDLLCheckStartupOpenProject", "YciManDLLCheckExecute",
    "YciManDLLGetChipInfo", "YciManDLLGetChipItem", "YciManDLLGetCsvfile", "YciManDLLGetCPURunInfo",
    "YciManDLLGetCPURunItem", "YciManDLLGetDebsupfile", "YciManSetDebsupfile", "YciManGetDebugStartFlag",
    "YciManGetDebugEnvSaveFlag", "YciManDLLSelectDebsupfile", "YciManDLLGetAliasfile",
    "YciManDLLCheckCPUInfoVersion", "YciManGetToolMenu", "YciManExecTool", "YciManDLLGetToolData",
    "YciManHideFunction", "YciManGetDebBusMode",
};

namespace {

void* Lookup(void* module, const char* name) {
  void* raw = kzsys::raw_module(module);
  return raw ? dlsym(raw, name) : nullptr;
}

size_t SlotOf(const char* name) {
  for (size_t i = 0; i < kManNameCount; ++i)
    if (std::strcmp(kManNames[i], name) == 0) return i;
  return kManNameCount;
}

}  // namespace

ManBinding::ManBinding(void* cmnmod) {
  using GetInstance = void* (*)(int);
  void* prjmod = nullptr;
  if (auto get = reinterpret_cast<GetInstance>(Lookup(cmnmod, "YciCmnGetDLLInstance"))) prjmod = get(1);
  for (size_t i = 0; i < kManNameCount; ++i) {
    slots_[i] = prjmod ? Lookup(prjmod, kManNames[i]) : nullptr;
    if (!slots_[i] && std::strcmp(kManNames[i], "YciManHideFunction") != 0) missing_.push_back(kManNames[i]);
  }
}

std::string ManBinding::debugSetupFile() {
  using Fn = int (*)(char*, int);
  auto f = reinterpret_cast<Fn>(slots_[SlotOf("YciManDLLGetDebsupfile")]);
  char buffer[261] = {};
  if (!f || f(buffer, 260) == 0) return std::string();
  buffer[260] = 0;
  return buffer;
}

std::optional<std::string> ManBinding::chipInfo(int item) {
  using Fn = int (*)(int, char*);
  auto f = reinterpret_cast<Fn>(slots_[SlotOf("YciManDLLGetChipInfo")]);
  char buffer[2049] = {};
  if (!f || f(item, buffer) != 1) return std::nullopt;
  buffer[2048] = 0;
  return std::string(buffer);
}

namespace {
int Nothing() { return 0; }
int NothingInt(int) { return 0; }
int NothingText(int, const char*) { return -1; }
int NothingValue(int, const I64Value*) { return -1; }
int NothingU32(uint32_t) { return 0; }
int NothingLoad(uint32_t, int, const char*) { return 0; }
}  // namespace

void InstallOutputHost(int (*output)(const char* text)) {
  static const PqdiBreakCallbacks breaks{};
  static const PqdiRegisterCallbacks registers{};
  static const PqdiErrorCallbacks errors{&NothingInt, &NothingText, &NothingValue, &NothingInt,
                                         &Nothing,    &NothingInt,  &Nothing};
  static PqdiOutputCallbacks lines{};
  lines.outputLine = output;
  lines.outputLineRouted = output;
  static const PqdiProgressCallbacks progress{&Nothing, &NothingU32, &Nothing, &NothingU32, &NothingLoad};
  static const PqdiSymbolCallbacks symbols{};
  static const PqdiPortCallbacks ports{};
  static const PqdiHostTables tables{&breaks, &registers, &errors, &lines, &progress, &symbols, &ports, nullptr};
  kzframe::InstallHostTables(&tables);
}

void DisplayString(void* cmnmod, const char* text) {
  using Fn = void (*)(const char*, int);
  if (auto f = reinterpret_cast<Fn>(Lookup(cmnmod, "YciCmnDisplayString"))) f(text, 0);
}

}  // namespace kztgtboot
