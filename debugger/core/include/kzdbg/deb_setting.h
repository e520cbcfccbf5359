// kzdbg/deb_setting.h: the debug settings object of the debugger core:
// debug type, target library, connection, start-up files, the environment
// words of the debugger itself and the bookmarks, read from and written to
// the debug setup file (.sup) in the phases the core drives:
//   ReadDebugTypeChange, LoadSetupFile (before the target library is
//   loaded), SetupCommunication (once it is bound), ReadChangeFlags and
//   LoadAfterConnect (connected), ConfirmSave, SaveSetupFile and
//   RemoveBackup (debug end or a save command).
// Results are 0 or -1; errors go to the engine's error stack. The window
// layout keys of "Window" are hooks (LoadWindowLayout, SaveWindowLayout)
// for the layout records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/bookmarks.h"
#include "kzdbg/setup_base.h"
#include "kzdbg/wnd_layout.h"

// The debug types (0 emulator, 1 simulator, 2 monitor, -1 not recognised).
enum : int32_t { kDebEmulator = 0, kDebSimulator = 1, kDebMonitor = 2, kDebNone = -1 };
// The connection kinds (-1 not recognised).
enum : int32_t { kConnRs = 0, kConnLan = 1, kConnUsb = 2, kConnNone = -1 };

// The back-end libraries a setup file may name ("Virtual CPU File").
inline constexpr const char* kKnownBackEnds[] = {"simlink.so", "fastsima.so", "fastsimb.so",
                                                "emulinka.so", "emulinkb.so", "monlink.so"};
// The back-end name of a "Virtual CPU File" text: a bare name of the list
// (any letter case; NAME.dll stands for NAME.so), else empty.
std::string KnownBackEndName(const std::string& text);

// One simulated input or output port as "Simulation Environment" keeps it.
struct SetupPortRecord {
  uint32_t address = 0;
  uint32_t mask = 0;
  uint32_t cycles = 0;   // input ports only
  uint32_t dataKind = 0; // 0 ASCII, 1 binary
  uint32_t size = 0;     // 0 byte, 1 half-word, 2 word
  uint32_t source = 0;   // 0 terminal window, 1 file
  std::string file;      // "$TERMINAL" when source is 0
};
struct SetupInterruptRecord {
  int32_t number = 0;
  int32_t kind = 0;  // 1 one time, 2 interval, 0 not set
  uint32_t cycles = 0;
};

// What the settings ask of the rest of the debugger (each has a default
// for a debugger without that part).
struct DebSettingHooks {
  // A menu command is enabled (the simulation lists) [1].
  int (*commandEnabled)(uint32_t command) = nullptr;
  // A port data file outside the project folder may be used: the once-per-
  // project answer of the session [0: refused].
  int (*allowOutsidePortFile)(const std::string& path) = nullptr;
};
DebSettingHooks& DebSettingHooksOf();

class CDebSetting : public CSetupBase {
 public:
  CDebSetting();
  ~CDebSetting() override;

  // Base slots.
  int LoadProfile() override;
  int SaveProfile() override;
  int LoadSetupFile(const char* path) override;
  int LoadAfterConnect() override;
  int ReloadSettings(intptr_t) override { return 0; }

  // Own slots in order.
  virtual int SetupCommunication();
  // The monitoring switch's read-back (SettingsRefreshAnalysis) and,
  // below, its save (SettingsRefreshMeasure): the debug settings keep
  // nothing that depends on the monitoring function.
  virtual int StoreToImage() { return 0; }
  virtual int SaveSetupFile(const char* path);
  virtual int BackupIfDirect(intptr_t);
  virtual int WriteImage() { return 0; }
  virtual int ReadChangeFlags(const char* path);
  virtual int ReadDebugTypeChange(const char* path);
  virtual int ResetConnection();
  virtual int ResetDefaults();
  virtual int OnSessionEnd() { return 0; }

  // The phase names of the environment object's calling order.
  int SetSetupFile(const char* path) {
    SetSetupFilePath(path ? path : "");
    return 0;
  }
  int LoadEarly(const char* path) { return LoadSetupFile(path); }
  int ApplyAfterBind() { return SetupCommunication(); }
  int LoadAndApply() { return LoadAfterConnect(); }
  int SaveAll(const char* path) { return SaveSetupFile(path); }

  // Whether to save now: 1 or 0 (the project manager's mode, with the
  // question of string 8300 when it asks).
  int ConfirmSave(const char* path);

  // Hooks of the window layout ("Window" keys other than "Flag").
  virtual int LoadWindowLayout();
  virtual int SaveWindowLayout();

  // ---- Window layout records (wnd_layout.cpp) ----
  // Kind 0x2000 selects the source entry of the name; other classes give
  // the empty result and change nothing.
  WndColor GetWndInfo(uint32_t kind, int n) const;
  void SetWndInfo(uint32_t kind, WndColor value, int n);
  void GetWndFont(uint32_t kind, int* size, std::string* face, const char* name) const;
  void SetWndFont(uint32_t kind, int size, const std::string& face, const char* name);
  void GetWndRect(uint32_t kind, int rect[4], const char* name);
  void SetWndRect(uint32_t kind, const int rect[4], const char* name);
  void SetWndState(uint32_t kind, int state, const char* name);
  int GetWindowKindValue(uint32_t kind, const char* name) const;
  int GetWndInitColumns(uint32_t kind) const;
  int GetWndInitLines(uint32_t kind) const;
  uint32_t GetWndIconId(uint32_t kind) const;
  uint32_t GetWndMenuId(uint32_t kind) const;
  uint32_t GetWndTitleId(uint32_t kind) const;
  uint32_t GetWndStyleFlags(uint32_t kind) const;
  uint32_t GetWndCommandId(uint32_t kind) const;
  int GetToolHint() const { return toolHint; }
  int GetSrcMultiMode() const { return srcMultiMode; }
  int GetSrcDefaultPlacement() const { return srcDefaultPlacement; }
  // The rectangle of the last closed source window, or the caller's when
  // that one is empty.
  void GetLastSrcRect(int rect[4]) const;
  // Titles in the setup file's text, face and sizes in points.
  int EnumWndFonts(std::string* title, std::string* face, int* size, std::string* defFace, int* defSize,
                   uint32_t* styleFlags, uint32_t* cursor, uint32_t* kind) const;
  // The state a closing window hands over, one typed record per kind (a
  // record that does not fit the kind changes nothing).
  void SaveWndInfo(uint32_t kind, const char* name, const DebSrcWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebAsmWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebRegWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebMemWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebWatchWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebCmdWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebTraceWndState& state);
  void SaveWndInfo(uint32_t kind, const char* name, const DebCovWndState& state);
  void NoteWndOpened(uint32_t kind, const char* name);
  void NoteWndClosed(uint32_t kind, const char* name);
  int FindSrcEntry(const char* file) const;
  void FindOrAddSrcEntry(const char* file);
  int RenameSrcEntry(const char* oldPath, const char* newPath);
  void RemoveSrcEntry(const char* file);
  void ClearSrcEntries();
  void GetSrcPosition(const char* file, uint32_t* line, int* mode) const;
  void SetSrcPosition(const char* file, uint32_t line, int mode);
  void SnapshotSrcRecord();
  void RestoreWindows();
  int ReopenWindow(uint32_t kind, const char* name);
  void ResetWndRecords();
  void FreeWndRects();
  // The window fonts of the registry profile (section "Window").
  int LoadWndFonts();
  int SaveWndFonts();
  // Writes the "Window" section alone into a setup file (0 when written).
  int SaveWindowSectionTo(const char* path);

  WndLayoutData layout;
  std::string cmdLogName_, traceListName_;
  int cmdLogOpenMode_ = 0, cmdLogContent_ = 3, cmdLogState_ = 1;

  // ---- Accessors ----
  int32_t GetDebugType() const { return debugType; }
  const std::string& GetTargetLibrary() const { return targetLibrary; }
  int32_t GetCommKind() const { return commKind; }
  uint32_t GetExecFlag() const { return stepUnit; }
  // 1 source line, 2 machine instruction, 3 automatic.
  void SetExecFlag(uint32_t flag) { stepUnit = flag; }
  int32_t GetTabSize() const { return tabSize; }
  void SetTabSize(int32_t size) { tabSize = size; }
  // 2, 8, 10 or 16, else 16; also the engine's default radix.
  void SetRadix(int32_t radix);
  int32_t GetRadix() const { return radix; }
  const std::string& GetSrcSearchPath();
  void SetSrcSearchPath(const std::string& text);
  void SetMcuChangeFlag(uint32_t v) { mcuChangeFlag = v & 0xFFFF; }
  void SetDebChangeFlag(uint32_t v) { debChangeFlag = v & 0xFFFF; }
  void SetDebugTypeChangeFlag(uint32_t v) { debugTypeChangeFlag = v & 0xFFFF; }
  uint32_t GetMcuChangeFlag() const { return mcuChangeFlag; }
  uint32_t GetDebChangeFlag() const { return debChangeFlag; }
  uint32_t GetDebugTypeChangeFlag() const { return debugTypeChangeFlag; }
  int GetSupAbsRelPath() const { return supAbsRelPath; }
  void SetCommKind(int32_t kind) { commKind = kind; }
  void SetRsPort(const std::string& p) { rsPort = p; }
  void SetRsSpeed(int32_t s) { rsSpeed = s; }
  void SetLanHost(const std::string& h) { lanHost = h; }
  void SetUsbName(const std::string& n) { usbName = n; }
  void SetTargetLibrary(const std::string& n) { targetLibrary = n; }
  void UpdateSaveFlag();
  uint32_t GetWatchMode() const { return watchMode; }
  uint32_t GetWatchBuffer() const { return watchBuffer; }
  uint32_t GetWatchCheck() const { return watchCheck; }
  uint32_t GetWatchCharSize() const { return watchCharSize; }
  // The automatic memory map (the inverse of "Non AutoMap").
  int GetAutoMap() const { return nonAutoMap ? 0 : 1; }

  // ---- Setters of the watch, error and load pages ----
  void SetWatchMode(uint32_t mode) { watchMode = mode; }  // 0 automatic, 1 C, 2 assembler
  void SetWatchDataSize(uint32_t code) { watchSize = code; }
  uint32_t GetWatchDataSize() const { return watchSize; }
  void SetMemoryBuffering(uint32_t radioIndex) { watchBuffer = radioIndex; }  // 0 enabled, 1 disabled
  void SetArrayCountFlag(uint32_t flag) { watchCheck = flag ? 1 : 0; }
  void SetArrayCount(uint32_t count) { watchCharSize = count; }
  uint32_t GetArrayCount() const { return watchCharSize; }
  // Where errors are shown (bit 1 dialog, bit 0 output window) and which
  // (0 all, 1 errors only, 2 the last); in force at once.
  void SetGuiErrorOutput(int32_t bits);
  void SetCommandErrorOutput(int32_t bits);
  void SetBatchErrorOutput(int32_t bits);
  void SetErrorLevel(int32_t level);
  int32_t GetGuiErrorOutput() const { return guiErrorOutput; }
  int32_t GetCommandErrorOutput() const { return commandErrorOutput; }
  int32_t GetBatchErrorOutput() const { return batchErrorOutput; }
  int32_t GetErrorOutputLevel() const { return errorOutputLevel; }
  // The monitoring words of the windows refreshed while running and the
  // sampling interval in milliseconds.
  uint32_t GetMemoryMonitoring() const { return memoryWindow; }
  uint32_t GetWatchMonitoring() const { return watchWindow; }
  uint32_t GetObjectMonitoring() const { return objectWindow; }
  // The object window's monitoring flag (its pop-up's ﾓﾆﾀﾘﾝｸﾞ).
  uint32_t GetDebSettingFlag2() const { return objectWindow; }
  void SetDebSettingFlag2(uint32_t value) { objectWindow = value ? 1 : 0; }
  uint32_t GetSamplingTime() const { return elapseTime; }
  void SetMonitoring(uint32_t memory, uint32_t further, uint32_t watch, uint32_t sampling) {
    memoryWindow = memory, objectWindow = further, watchWindow = watch, elapseTime = sampling;
  }
  // The three output words from a 6-bit mask: bits 0 and 1 the dialog and
  // output-window bits of the interface word, 2 and 3 of the command word,
  // 4 and 5 of the batch word.
  void SetErrorOutputMask(uint32_t mask);
  void SetPreLoadBatch(const std::string& name) { beforeBatchFile = name; }
  void SetPostLoadBatch(const std::string& name) { afterBatchFile = name; }
  const std::string& GetPreLoadBatch() const { return beforeBatchFile; }
  const std::string& GetPostLoadBatch() const { return afterBatchFile; }
  void SetAutoMap(int on) { nonAutoMap = on ? 0 : 1; }
  void SetDebugInfoOnly(int flag) { loadDebugInfoOnly = flag ? 1 : 0; }
  int GetDebugInfoOnly() const { return loadDebugInfoOnly; }
  void SetOnDemandLoad(int flag) { ondemandLoad = flag ? 1 : 0; }
  int GetOnDemandLoad() const { return ondemandLoad; }


  // ---- Bookmark store (bookmarks.cpp) ----
  // Source bookmarks. A file is found by its exact path, else by the path
  // compared without regard to case. Lists stay valid until their file
  // leaves the store.
  SrcMarkList* GetSrcMarkList(const std::string& file);
  const SrcMarkList* GetSrcMarkList(const std::string& file) const;
  SrcMarkList* GetOrAddSrcMarkList(const std::string& file);
  // The first bookmark on the line; the first on a later line; the last on
  // an earlier line (null when none or without list).
  static const SrcMark* GetSrcMarkAt(const SrcMarkList* list, uint32_t line);
  static const SrcMark* GetNextSrcMark(const SrcMarkList* list, uint32_t line);
  static const SrcMark* GetPrevSrcMark(const SrcMarkList* list, uint32_t line);
  // Its index in the list, -1 without list; sorted 0 appends.
  int AddSrcMark(SrcMarkList* list, const std::string& file, const std::string& label, uint32_t line,
                 const std::string& anchor, int sorted);
  // Adds a bookmark on a line without one; keep 0 removes the line's
  // bookmarks when it has some.
  void ToggleSrcMark(const std::string& file, uint32_t line, int keep);
  // With a label: the first bookmark on the line with that label and
  // anchor (null: empty anchor); without: every bookmark on the line.
  void RemoveSrcMark(const std::string& file, uint32_t line, const char* label, const char* anchor);
  void RemoveSrcMarksAt(SrcMarkList* list, uint32_t line, const char* label, const char* anchor);
  // 1 when the bookmark was found and renamed, else 0.
  int RenameSrcMark(const std::string& file, uint32_t line, const std::string& label, const char* anchor,
                    const std::string& newLabel);
  void RemoveSrcMarksOfFile(const std::string& file);
  void ClearSrcMarks();
  int HasSrcMarks() const { return srcMarks_.empty() ? 0 : 1; }
  int GetSrcMarkCount(const std::string& file) const;
  // The files in the store's walk order ("" past either end; before a
  // file not in the store comes the last one).
  std::string GetFirstSrcMarkFile() const;
  std::string GetLastSrcMarkFile() const;
  std::string GetNextSrcMarkFileAfter(const std::string& file) const;
  std::string GetPrevSrcMarkFileBefore(const std::string& file) const;
  // The walk over all lists: null at the end.
  SrcMarkPos GetSrcMarkFilePos() const { return srcMarks_.begin(); }
  const SrcMarkList* GetNextSrcMarkFile(SrcMarkPos& pos) const;
  // Moves anchored bookmarks to where their anchors lie in the loaded program.
  void RefreshSrcMarks();
  const std::multimap<std::string, SrcMark>& SrcMarkAnchors() const { return srcAnchors_; }

  // Memory marks, in start order, never overlapping. Colour -1 takes the
  // last colour; keep 0 only removes when the range overlaps marks.
  void AddMemMark(const PqdiRange& range, const std::string& label, const std::string& anchor, int color, int keep);
  // Whether a mark holding the start offset, or any overlapping the range, went.
  int RemoveMemMark(const PqdiRange& range);
  int RemoveMemMarksInRange(const PqdiRange& range);
  const MemMark* GetMemMark(const PqdiRange& range) const;
  const MemMark* GetMemMarkAt(int index) const;
  const MemMark* GetNextMemMark(const PqdiRange& range, int inclusive) const;
  const MemMark* GetPrevMemMark(const PqdiRange& range, int inclusive) const;
  // The colour index at the offset, or of the first mark overlapping
  // [start, end]; 0 when none.
  int GetMemMarkColor(uint32_t offset) const;
  int GetMemMarkColorInRange(uint32_t start, uint32_t end) const;
  const MemMark* GetMemMarkInRange(uint32_t start, uint32_t end) const;
  int GetMemMarkCount() const { return int(memMarks_.size()); }
  int GetMemMarkLastColor() const { return memMarkLastColor_; }
  void ClearMemMarks();
  // Moves anchored marks over their variables in the loaded program.
  void RefreshMemMarks();
  const std::multimap<std::string, uint32_t>& MemMarkAnchors() const { return memAnchors_; }

  // ---- Fields (defaults: construction and ResetDefaults) ----
  int32_t debugType = kDebNone;
  std::string targetLibrary;
  uint32_t monitorLoad = 0;
  uint32_t password = 0;  // kept for the file; never logged or shown
  int passwordFlag = 0;
  std::string startBatchFile;
  int autoLoad = 0;
  std::string beforeBatchFile, afterBatchFile;
  int nonAutoMap = 0, loadDebugInfoOnly = 0, ondemandLoad = 0;
  int32_t commKind = kConnNone;
  std::string rsPort;
  int32_t rsSpeed = -1;
  std::string lanHost;
  std::string usbName;
  uint32_t sendLength = 0, receiveLength = 0;  // as SetupCommunication set them
  int windowFlag = 1;

  int srcDisplayMode = 1, srcMultiMode = 1, srcAskMode = 1, srcActiveMode = 1;
  int lastSrcRect[4] = {0, 0, 0, 0};
  int absSortMode = 1;
  DebColor srcPcColor = 0x00FFFF, srcScopeColor = 0xFFFF00, srcBackTraceColor = 0xFF00FF;
  DebColor regChangeColor = 0x0000FF, memChangeColor = 0x0000FF;
  DebColor memMarkColors[7];
  int srcDefaultPlacement = 1;
  int commandEcho = 0;
  // The source windows' size mode: 1 AUTO (the window follows the file),
  // 0 FIXED.
  int srcSizeMode = 1;
  // The command window's log and the trace list file for the IDE session
  // (the window takes them when made and gives them back when it goes),
  // and its saved history (the layout's, kept in the setup file).
  const std::string& CmdLogGetFileName() const { return cmdLogName_; }
  void CmdLogSetFileName(const std::string& name) { cmdLogName_ = name; }
  int CmdLogGetOpenMode() const { return cmdLogOpenMode_; }
  void CmdLogSetOpenMode(int mode) { cmdLogOpenMode_ = mode; }
  int CmdLogGetContentMode() const { return cmdLogContent_; }
  void CmdLogSetContentMode(int mode) { cmdLogContent_ = mode; }
  int CmdLogGetState() const { return cmdLogState_; }
  void CmdLogSetState(int state) { cmdLogState_ = state; }
  const std::string& TraceListGetFileName() const { return traceListName_; }
  void TraceListSetFileName(const std::string& name) { traceListName_ = name; }
  void GetCmdHistory(int* limit, std::vector<std::string>* lines) const {
    if (limit) *limit = int(layout.cmdHistoryLimit);
    if (lines) *lines = layout.cmdHistory;
  }
  void SetCmdHistory(int limit, const std::vector<std::string>& lines) {
    layout.cmdHistoryLimit = uint32_t(limit);
    layout.cmdHistory = lines;
  }
  int pathFlag = 1;
  std::string currentDir, srcSearchPath;
  int radixFlag = 1;
  int32_t radix = 16;
  int watchFlag = 1;
  uint32_t watchSize = 0, watchMode = 0, watchBuffer = 0, watchCheck = 1, watchCharSize = 256;
  int execFlag = 1;
  uint32_t goIntMask = 0, stepUnit = 3, stepIntMask = 0, stepIntpCtrl = 4;
  int monitorFlag = 1;
  uint32_t memoryWindow = 0, watchWindow = 0, objectWindow = 0, elapseTime = 1000, elapseUnit = 1;
  int32_t tabSize = 8;
  int errorFlag = 1;
  int32_t guiErrorOutput = 2, commandErrorOutput = 1, batchErrorOutput = 1, errorOutputLevel = 0;
  uint32_t mcuChangeFlag = 0, debChangeFlag = 0, debugTypeChangeFlag = 0;
  int toolHint = 1, dispatchMessage = 0, commandList = 0, supAbsRelPath = 0, supSrcRelPath = 1, dispAbsAllSrcFile = 0;
  // CMD OS and OSW from command files, macros and exports ("TRUE").
  int osCommand = 0;
  uint32_t ramChkRestFileSpace = 500000000;
  std::string initDirs[8];  // absolute, alias, binary, logging, procedure, setup, source, refer
  int saveFlag = 0;
  std::string recentAliasFile, recentCoverageFile, recentSetupFile;
  std::string cmdLogFile, traceListFile;
  int logOpenMode = 0, logContentMode = 3, loggingState = 1;
  // The simulated ports and interrupts of "Simulation Environment".
  std::vector<SetupInterruptRecord> interrupts;
  std::vector<SetupPortRecord> inputPorts, outputPorts;

  // Section readers and writers (each sets its section first).
  int ReadDebugTypeSection();
  int ReadDeviceSection();
  int ReadStartSection();
  int ReadTargetSection();
  int WriteTargetSection();
  int ReadEnvironmentSections();
  int WriteEnvironmentSections();
  int ReadSimulationSection();
  int WriteSimulationSection();
  int ReadAccessWidthSection();
  int WriteAccessWidthSection();
  int ReadInaccessibleSection();
  int WriteInaccessibleSection();
  int WriteCommunicationSection();
  int ReadBookmarkSection();
  int WriteBookmarkSection();
  int WriteInformationSection();

 private:
  void applyErrorOutput();
  SrcMarkMap::iterator findSrcMarkFile(const std::string& file);
  SrcMarkMap::const_iterator findSrcMarkFile(const std::string& file) const;
  void dropSrcAnchor(const SrcMark& mark);
  void eraseMemMark(size_t index);

  SrcMarkMap srcMarks_;
  std::multimap<std::string, SrcMark> srcAnchors_;  // anchor -> copy of the bookmark
  std::vector<MemMark> memMarks_;
  std::multimap<std::string, uint32_t> memAnchors_;  // anchor -> start offset
  int memMarkLastColor_ = 1;
};
