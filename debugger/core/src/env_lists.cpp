// The break, event and area list lines of the environment settings: the
// lists of "Break Environment" and their companions, written from the
// engine's tables and re-created in the engine from the file or the
// snapshot image.
#include <string>

#include "env_calls.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/env_setting.h"
#include "kzdbg/setup_text.h"

int CEnvSetting::LoadBreakSection() {
  SetSection("Break Environment");
  breakEnvFlag = ReadEnable("Flag", 1);
  if (!breakEnvFlag) return 0;
  std::string text;
  breakDebugFile.clear();
  if (ReadString("Debug File", &text) == 0) breakDebugFile = modulePathFromFile(text);
  if (breakDebugFile.empty()) createBreakLists();
  return 0;
}

int CEnvSetting::ReloadBreakSection(const char* debugFile) {
  if (!debugFile || SetupSameText(debugFile, breakDebugFile)) createBreakLists();
  return 0;
}

int CEnvSetting::SaveBreakLists(int withDebugFile) {
  SetSection("Break Environment");
  if (WriteEnable("Flag", breakEnvFlag) != 0) return -1;
  if (!breakEnvFlag) {
    if (IsDirectMode()) DeleteKey("Debug File");
    return 0;
  }
  if (withDebugFile) DeleteKey("Debug File");
  return 0;
}

void CEnvSetting::createBreakLists() {}
void CEnvSetting::loadTraceTriggersAndSequence() {}
void CEnvSetting::loadPerformanceEvents() {}
void CEnvSetting::reloadExtraEventLists() {}
