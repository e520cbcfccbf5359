// kzdbg/wnd_layout.h: the layout records of the debugger window kinds (the
// static part: initial size, icon, menu, title, font style flags and the
// command that opens the window; the variable part: rectangle, show state,
// font and colours), the source record with one entry per file, the
// open-window and layer lists, and the typed state records a window hands
// to CDebSetting::SaveWndInfo when it closes. CDebSetting reads and writes
// them in the "Window" section of the debug setup file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pqdi.h"

class CDebWndTemplate;
struct DebWndRequest;

using WndColor = uint32_t;  // 0x00BBGGRR
inline constexpr WndColor kSysWindowText = 0x000000, kSysWindow = 0xFFFFFF;
inline constexpr WndColor kAsmDefaultText = 0xFF0000;

struct WndLayoutRecord {
  int initColumns = 0, initLines = 0;
  uint32_t iconId = 0, menuId = 0, titleId = 0;
  const char* stem = "";  // "Symbol": "SymbolFontName", "SymbolSize", ...
  int placementKnown = 0;
  uint32_t styleFlags = 0;
  uint32_t commandId = 0;
  int showState = 0;  // 0 normal, 1 minimised, 2 maximised
  std::unique_ptr<int[]> rect;  // left, top, right, bottom; all 0: none saved
  int fontSize = 0;             // tenths of a point
  std::string faceName;
  WndColor fgColor = kSysWindowText, bgColor = kSysWindow;
};

struct SrcWndEntry {
  int showState = 0;
  std::string path;
  int rect[4] = {0, 0, 0, 0};
  uint32_t line = 1;  // the view's top line + 1
  int mode = 2;       // 1 source with disassembly, 2 source only
};

struct SrcLayoutRecord {
  int initColumns = 60, initLines = 15;
  uint32_t iconId = 2314, menuId = 2374, titleId = 8128;
  uint32_t styleFlags = 0x01805001;
  std::vector<SrcWndEntry> entries;
  int fontSize = 0;
  std::string faceName;
  WndColor fgColor = kSysWindowText, bgColor = kSysWindow;
};

struct LayerEntry {
  uint32_t kind = 0;
  std::string name;
};

// ---- The state records windows hand over (SaveWndInfo) and the open
// parameters the reopen builds from them ----
struct DebSrcWndState {
  uint32_t line = 1;
  int32_t mode = 2;
};
struct DebAsmWndState {
  TargetAddress address{};
};
struct DebRegWndState {
  std::vector<uint16_t> select;
};
// One memory pane: display mode, ASCII column flag, bytes per line (8 bits,
// 0 automatic), start address.
struct DebMemPaneState {
  int32_t mode = -1;
  int32_t ascii = 1;
  uint32_t lineWidth = 0;
  TargetAddress address{};
};
// The memory and real-time memory window: flag 0x40 marks two panes, the
// second with its split row (pane height in pixels).
struct DebMemWndState {
  enum : uint32_t { kTwoPanes = 0x40 };
  uint32_t flags = 0;
  DebMemPaneState pane1;
  int32_t splitRow = 0;
  DebMemPaneState pane2;
};
struct DebWatchWndState {
  std::vector<std::string> list;
};
struct DebCmdWndState {
  uint32_t historyLimit = 50;
  std::vector<std::string> history;
};
struct DebTraceWndState {
  int32_t viewMode = -1;
};
// The coverage window: flags bit 0 the unit given, bit 2 the top address,
// 0x40 a second pane with its split row (pixels), unit and top address.
struct DebCovWndState {
  enum : uint32_t { kUnit = 1, kTop = 4, kTwoPanes = 0x40 };
  uint32_t flags = 0;
  int32_t unit = 0;
  uint32_t top = 0;
  int32_t splitRow = 0;
  int32_t unit2 = 0;
  uint32_t top2 = 0;
};

// The coverage state as open options: flags in nCode, unit in nValue, the
// top in addr; the second pane's split row and unit in nArg[0..1], its top
// in addr2.
void DebCovStateToRequest(const DebCovWndState& state, DebWndRequest* request);

// The layout index of a kind (kind & 0xFFF) for 0x1001..0x1014, else -1.
int WndLayoutIndex(uint32_t kind);
inline constexpr int kWndLayoutRecords = 21;
inline constexpr size_t kLayerPlaces = 20, kOpenWindowsMax = 19;

// What the layout asks of the windows side (defaults in brackets).
struct WndLayoutHooks {
  // Runs the menu command that shows a window (watch number 1..4 or 0);
  // 0 when it ran [the kind's template opens without parameter].
  int (*runShowCommand)(uint32_t command, uint32_t kind) = nullptr;
  // Splits a reopened memory window at the saved row [nothing].
  void (*restoreSplit)(uint32_t kind, const DebMemWndState& state) = nullptr;
  // Opens the coverage window with its saved state, both panes; 1 when it
  // is open [the kind's template opens without parameter].
  int (*openCoverage)(const DebCovWndState& state) = nullptr;
  // The template of a kind [the core's window manager's].
  CDebWndTemplate* (*templateOf)(uint32_t kind) = nullptr;
};
WndLayoutHooks& WndLayoutHooksOf();

// The layout data CDebSetting keeps (a member of it).
struct WndLayoutData {
  WndLayoutData();
  WndLayoutRecord records[kWndLayoutRecords];
  SrcLayoutRecord source;
  std::unique_ptr<SrcLayoutRecord> snapshot;
  std::vector<LayerEntry> openWindows;  // oldest first
  std::vector<LayerEntry> layers;
  TargetAddress asmAddress{};
  DebMemWndState memState, rmemState;
  DebCovWndState covState;
  int32_t traceViewMode = -1;
  std::vector<uint16_t> regSelect;
  std::vector<std::string> watchLists[4];
  uint32_t cmdHistoryLimit = 50;
  std::vector<std::string> cmdHistory;
};

// Path texts of the layout against the project folder.
std::string WndMakeAbsolutePath(const std::string& path, const std::string& base);
std::string WndMakeRelativePath(const std::string& path, const std::string& base);
