// kzdbg/win_updater.h: the window update manager. One window template per
// kind of debugger window; the list of open windows; requests to the
// windows of a kind or to the active one; and, after every command line,
// run or setting change, the update that turns the engine's change
// indicators into requests for exactly the windows that show the changed
// data (WinMgrUpdateAll). The window framework installs the factory of its
// templates; without one each kind gets a template with no windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pqdi.h"

// Window kinds.
enum DebWindowKind : uint32_t {
  kWndSymbol = 0x1001, kWndDisasm = 0x1002, kWndRegister = 0x1003, kWndMemory = 0x1004,
  kWndLocals = 0x1005, kWndWatch1 = 0x1006, kWndCommand = 0x1007, kWndRtosObjects = 0x1008,
  kWndTrace = 0x1009, kWndCoverage = 0x100b, kWndPerformance = 0x100c, kWndTerminal = 0x100d,
  kWndSequencer = 0x100e, kWndRealtimeMemory = 0x100f, kWndWatch2 = 0x1011, kWndWatch3 = 0x1012,
  kWndWatch4 = 0x1013, kWndRamChecker = 0x1014, kWndSource = 0x2000,
};

// A kind with one window only (the 0x1000 class), and a kind of the source
// windows (each source window has a kind of its own in the 0x2000 class).
inline bool IsSingleKind(uint32_t kind) { return (kind & 0xF000) == 0x1000; }
inline bool IsSourceKind(uint32_t kind) { return (kind & 0xF000) == kWndSource; }

// Change bits of the update.
enum : uint32_t {
  kChgLoaded = 0x1, kChgPc = 0x2, kChgRegisters = 0x4, kChgScope = 0x8, kChgBreaks = 0x10,
  kChgMemory = 0x20, kChgTrace = 0x40, kChgTraceDisplay = 0x80, kChgTaskTrace = 0x100,
  kChgCoverage = 0x200, kChgPerformance = 0x400, kChgSequencer = 0x1000, kChgSelRegisters = 0x2000,
  kChgRealtimeMemory = 0x4000, kChgRamChecker = 0x8000,
};

// A request to a window and its answer: built on the caller's stack and
// passed by pointer, never kept by the receiver. The meaning of each field
// follows the code and the operation (Update, Execute, Query, or the open
// parameter of Open); pointers are full width.
struct DebWndRequest {
  uint32_t nCode = 0;
  TargetAddress addr{};   // the address of the request
  TargetAddress addr2{};  // a second address (start address of an opened window)
  uint32_t nParam = 0;
  uint32_t nValue = 0;    // a number, a sub-code or the answer of a query
  uint32_t nValue2 = 0;   // font size in tenths of a point, a length
  char* pszText = nullptr;         // a text argument, or the buffer a query fills
  const char* pszLine = nullptr;   // a second text: the file of a line (code 4), a command-window text
  void* pExtra = nullptr;          // code 2: the open parameter; else a typed record (a list, a state)
  int32_t nArg[4] = {};            // further numbers (code 21 of a watch: radix, sign, range start, end)
};

// One template per window kind: the door through which every request
// reaches the kind's documents. The base has no windows.
class CDebWndTemplate {
 public:
  explicit CDebWndTemplate(uint32_t kind) : kind_(kind) {}
  virtual ~CDebWndTemplate() = default;
  // Opens the window of the name (null: the kind's window) with an open
  // parameter or null; 1 when it is open afterwards (or the kind has no
  // windows), 0 when it could not be made.
  virtual int Open(int first, const char* name, DebWndRequest* param) { return (void)first, (void)name, (void)param, 1; }
  int Open(const char* name) { return Open(0, name, nullptr); }
  // 1 when the request was accepted (or no document is open).
  virtual int Update(DebWndRequest* request) { return (void)request, 1; }
  virtual int Execute(DebWndRequest* request) { return (void)request, 0; }
  virtual int Query(DebWndRequest* request) { return (void)request, 0; }
  virtual uint32_t GetKind() const { return kind_; }
  virtual const char* GetName() const { return ""; }
  // Closes the window of the name (the kind's window for null).
  virtual void Close(const char* name) { (void)name; }
  // A kind's part in a monitored go run (the RAM checker's log): its
  // monitoring interval in ms (0: it does not answer); the preparation
  // before the run (0 refuses it); the run's start, each monitoring tick
  // while its logging is active, and the run's end.
  virtual int MonitorInterval() { return 0; }
  virtual int MonitorPrepare() { return 1; }
  virtual void MonitorStart() {}
  virtual void MonitorTick() {}
  virtual void MonitorEnd() {}

 private:
  uint32_t kind_;
};

using WndTemplateFactory = CDebWndTemplate* (*)(uint32_t kind);
void SetWndTemplateFactory(WndTemplateFactory factory);

// What the update asks of the rest of the debugger.
struct WinUpdaterHooks {
  uint32_t (*engineChanges)() = nullptr;  // the engine's change indicators [none]
  void (*clearChanges)() = nullptr;       // clears them
  int (*batchActive)() = nullptr;         // a command file or macro runs [0]
  void (*refreshPc)() = nullptr;          // the main object's program-counter display
  void (*refreshRegisters)() = nullptr;
  void (*workspaceLoaded)() = nullptr;    // request 6 to the debugger page
  int (*activeKind)() = nullptr;          // the active debugger frame's kind [-1]
  void (*forgetSource)(const char* name) = nullptr;
  void (*programLoading)() = nullptr;     // a program file is about to load
  // The monitoring settings: "Mode", "MemoryWindow", "WatchWindow",
  // "ObjectWindow", "RealtimeMemoryWindow"; and whether runs are polled.
  uint32_t (*monitorSetting)(int which) = nullptr;
  int (*runsPolled)() = nullptr;
  int (*stopRecordValid)() = nullptr;
};
WinUpdaterHooks& WinUpdaterHooksOf();

// The engine's change indicators (kChg*) and their reset.
uint32_t EngineChangeBits();
void ClearEngineChangeBits();
// The program-loaded indicator of the load command.
void SetProgramLoadedChange();

class CWinUpdater {
 public:
  static constexpr int kTemplates = 20;
  CWinUpdater() = default;
  ~CWinUpdater();
  CWinUpdater(const CWinUpdater&) = delete;
  CWinUpdater& operator=(const CWinUpdater&) = delete;

  void CreateWindowClasses();
  int WinMgrUpdateAll(int32_t extraBits);
  int WinMgrSendToKind(uint32_t kind, DebWndRequest* request);
  int WinMgrSendToActive(DebWndRequest* request);
  int WinMgrGetActiveKind();
  int WinMgrIsKindOpen(uint32_t kind) const;
  void WinMgrRegisterWindow(CDebWndTemplate* t);
  void WinMgrUnregisterWindow(uint32_t kind);
  void WinMgrUnregisterSource(uint32_t kind, const char* name);
  const char* WinMgrLastSourceName(uint32_t kind) const;
  int WinMgrQueryKind(uint32_t kind);
  void WinMgrSaveWindowStates();
  int WinMgrExecute6(uint32_t kind, uint32_t a, uint32_t b, const char* text = nullptr);
  int WinMgrExecute7(uint32_t kind);
  void WinMgrRefreshAll();
  int WinMgrQueryActive(DebWndRequest* request);
  int WinMgrExecuteActive(DebWndRequest* request);
  void WinMgrCloseKind(uint32_t kind);
  int WinMgrCloseActive();
  void WinMgrCloseSource();
  void WinMgrCloseAll(int keepCommandWindow, const std::vector<std::string>& sourceNames);
  int MonitorRefresh();
  // The monitored run's calls to the kinds that take part (the RAM checker).
  int MonitorInterval();
  int MonitorPrepare();
  void MonitorStart();
  void MonitorTick();
  void MonitorEnd();

  CDebWndTemplate* Template(uint32_t kind) const;
  // Puts a template in place of the kind's own (deleted); false for a kind
  // without template.
  bool ReplaceTemplate(uint32_t kind, CDebWndTemplate* t);
  const std::vector<CDebWndTemplate*>& OpenWindows() const { return open_; }

 private:
  int serve(uint32_t kind, uint32_t code, uint32_t sub = 0);
  // One progress step: false when the user aborted.
  bool progressStep();
  CDebWndTemplate* first(uint32_t kind) const;

  std::vector<CDebWndTemplate*> open_, sources_;
  int created_ = 0;
  CDebWndTemplate* templates_[kTemplates] = {};
  int countdown_ = 0, progressShown_ = 0;
  uint64_t intervalStart_ = 0;
};
