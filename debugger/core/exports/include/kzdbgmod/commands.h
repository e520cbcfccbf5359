// kzdbgmod/commands.h: the request record of the debugger's command
// operations and the run-control operations the exports call. The file,
// break, window, watch and edit operations are virtuals of one
// DebCommandOps interface; the module's own instance answers -1 for each
// until they are built.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"

struct DebCmdRequest {
  enum : uint32_t {
    kText = 0x01, kValue = 0x02, kSecond = 0x04, kAddress = 0x08, kRange = 0x10, kNumber = 0x20, kSwitch = 0x40
  };
  uint32_t flags = 0;
  const char* text = nullptr;    // word 1
  intptr_t value = 0;            // word 2
  intptr_t second = 0;           // word 3: a value, a second text or a record
  TargetAddress address{};       // words 4-6
  uint32_t rangeEnd = 0;         // word 7 (range: word 4 start)
  int32_t number = 0;            // word 8
  int32_t switchWord = 0;        // word 9
};

class DebCommandOps {
 public:
  virtual ~DebCommandOps() = default;
  // The operations in force (the module's own by default).
  static DebCommandOps& Instance();
  static void SetInstance(DebCommandOps* ops);

  // File commands.
  virtual int DoOpenSourceFile(const DebCmdRequest*) { return -1; }
  virtual int DoLoadModuleFile(const DebCmdRequest*) { return -1; }
  virtual int DoCloseWindow(const DebCmdRequest*) { return -1; }
  virtual int DoSaveAliasFile(const DebCmdRequest*) { return -1; }
  virtual int DoSaveSetupFile(const DebCmdRequest*) { return -1; }
  // Window commands.
  virtual int DoWindowRefresh(const DebCmdRequest*) { return -1; }
  virtual int DoWindowRefreshAll(const DebCmdRequest*) { return -1; }
  virtual int DoWindowFont(const DebCmdRequest*) { return -1; }
  virtual int DoWindowColor(const DebCmdRequest*) { return -1; }
  // Edit commands.
  virtual int DoEditCopy(const DebCmdRequest*) { return -1; }
  virtual int DoEditPaste(const DebCmdRequest*) { return -1; }
  virtual int DoEditProperty(const DebCmdRequest*) { return -1; }
};

// Run control (results as the operations' table gives them).
int DoDebugStart(const DebCmdRequest* request);
int DoDebugEnd(const DebCmdRequest* request);
int DoRunGo(const DebCmdRequest* request);
int DoRunGoWait(const DebCmdRequest* request);
int DoStepInto(const DebCmdRequest* request);
int DoStepOver(const DebCmdRequest* request);
int DoStepOut(const DebCmdRequest* request);
int DoRunStop(const DebCmdRequest* request);
int DoResetMcu(const DebCmdRequest* request);
int DoLoadTargetFile(const DebCmdRequest* request);
int DoLoadDebugInfoOnly(const DebCmdRequest* request);

// The English table's name from the host profile ("AddinDLL\\Debugger",
// the value named); empty: the bundled one.
std::string ReadEnglishTableName(const std::string& valueName);
