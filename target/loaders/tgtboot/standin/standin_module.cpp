// Stand-ins of the IDE's cmnmod and prjmod for tgtboot run outside the IDE
// (build/aids/standin/). STANDIN_CMNMOD: YciCmnDisplayString writes
// "display TEXT" lines to standard output (line breaks as \r and \n), and (unless STANDIN_NO_INSTANCE)
// YciCmnGetDLLInstance(1) loads the prjmod stand-in named by its
// "prjmod" value (a path; default prjmod.so beside it). STANDIN_PRJMOD:
// the 49 YciMan names tgtboot binds (without YciManHideFunction under
// STANDIN_NO_HIDE, without YciManGetDebBusMode under STANDIN_SHORT); the
// setup file path ("sup") and chip items 1 and 20 ("chip1", "chip20")
// come from StandinSet. Other names answer 0.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "kzsys/module.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> v;
  return v;
}
}  // namespace

STANDIN_EXPORT void StandinSet(const char* key, const char* value) {
  if (value)
    Values()[key] = value;
  else
    Values().erase(key);
}

#ifdef STANDIN_CMNMOD
STANDIN_EXPORT void YciCmnDisplayString(const char* text, int) {
  // Line breaks inside the text are shown as \r and \n.
  std::string shown;
  for (const char* c = text ? text : ""; *c; ++c)
    shown += *c == '\n' ? std::string("\\n") : *c == '\r' ? std::string("\\r") : std::string(1, *c);
  std::printf("display %s\n", shown.c_str());
  std::fflush(stdout);
}
#ifndef STANDIN_NO_INSTANCE
STANDIN_EXPORT void* YciCmnGetDLLInstance(int slot) {
  if (slot != 1) return nullptr;
  static void* prjmod = nullptr;
  if (!prjmod) {
    std::string path = Values()["prjmod"];
    if (path.empty()) {
      const std::string self = kzsys::own_module_file();
      path = self.substr(0, self.rfind('/') + 1) + "prjmod.so";
    }
    prjmod = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return prjmod;
}
#endif
#endif

#ifdef STANDIN_PRJMOD
STANDIN_EXPORT int YciManDLLGetDebsupfile(char* buffer, int size) {
  const std::string& path = Values()["sup"];
  if (path.empty() || int(path.size()) >= size) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return int(path.size());
}
STANDIN_EXPORT int YciManDLLGetChipInfo(int item, char* buffer) {
  const auto it = Values().find("chip" + std::to_string(item));
  if (it == Values().end()) return 0;
  std::strcpy(buffer, it->second.c_str());
  return 1;
}
#define STANDIN_NAME(n) \
  STANDIN_EXPORT int n() { return 0; }
STANDIN_NAME(YciManGetFamilyInfo)
STANDIN_NAME(YciManCreateNewProject)
STANDIN_NAME(YciManOpenProject)
STANDIN_NAME(YciManCloseProject)
STANDIN_NAME(YciManSaveProject)
STANDIN_NAME(YciManDLLIsDebugProject)
STANDIN_NAME(YciManDLLGetTargetFilename)
STANDIN_NAME(YciManDLLStartupOpenProject)
STANDIN_NAME(YciManDLLAnalyzeIncludeAll)
STANDIN_NAME(YciManDLLGetCompileFilename)
STANDIN_NAME(YciManDLLGetPrjSelectItem)
STANDIN_NAME(YciManProperty)
STANDIN_NAME(YciManPrjPageIsFocus)
STANDIN_NAME(YciManGetRecentPrjFile)
STANDIN_NAME(YciManSetRecentPrjFileCount)
STANDIN_NAME(YciManDLLGetFileType)
STANDIN_NAME(YciManSetStdInfo)
STANDIN_NAME(YciManSetProjectMember)
STANDIN_NAME(YciManSetToolOption)
STANDIN_NAME(YciManAnalyzeInclude)
STANDIN_NAME(YciManSetEnvironment)
STANDIN_NAME(YciManSetTool)
STANDIN_NAME(YciManSetEditor)
STANDIN_NAME(YciManSetErrorJump)
STANDIN_NAME(YciManGetManToolBar)
STANDIN_NAME(YciManDLLOpenProject)
STANDIN_NAME(YciManDLLGetProject)
STANDIN_NAME(YciManDLLGetMCUType)
STANDIN_NAME(YciManDLLGetProjectDir)
STANDIN_NAME(YciManDLLGetProjectFilename)
STANDIN_NAME(YciManDLLCheckStartupOpenProject)
STANDIN_NAME(YciManDLLCheckExecute)
STANDIN_NAME(YciManDLLGetChipItem)
STANDIN_NAME(YciManDLLGetCsvfile)
STANDIN_NAME(YciManDLLGetCPURunInfo)
STANDIN_NAME(YciManDLLGetCPURunItem)
STANDIN_NAME(YciManSetDebsupfile)
STANDIN_NAME(YciManGetDebugStartFlag)
STANDIN_NAME(YciManGetDebugEnvSaveFlag)
STANDIN_NAME(YciManDLLSelectDebsupfile)
STANDIN_NAME(YciManDLLGetAliasfile)
STANDIN_NAME(YciManDLLCheckCPUInfoVersion)
STANDIN_NAME(YciManGetToolMenu)
STANDIN_NAME(YciManExecTool)
STANDIN_NAME(YciManDLLGetToolData)
#ifndef STANDIN_NO_HIDE
STANDIN_NAME(YciManHideFunction)
#endif
#ifndef STANDIN_SHORT
STANDIN_NAME(YciManGetDebBusMode)
#endif
#endif
