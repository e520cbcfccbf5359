// The window layout records of the debug settings and the "Window" keys.
#include "kzdbg/wnd_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/setup_text.h"
#include "kzdbg/win_updater.h"
#include "kzopt/paths.h"
#include "symbols/sources.h"

namespace {

struct StaticRecord {
  const char* stem;
  int columns, lines;
  uint32_t icon, menu, title, style, command;
};
constexpr uint32_t kProp = 0x01801001, kFixed = 0x01805001;
constexpr StaticRecord kStatic[kWndLayoutRecords] = {
    {"Debugger", 0, 0, 2010, 0, 0, kProp, 0},
    {"Symbol", 60, 8, 2302, 2350, 8104, kProp, 35400},
    {"Assembly", 60, 15, 2303, 2352, 8106, kFixed, 35401},
    {"Register", 42, 13, 2304, 2354, 8108, kFixed, 35410},
    {"Memory", 60, 10, 2301, 2356, 8110, kFixed, 35421},
    {"Local", 60, 7, 2305, 2358, 8112, kProp, 35435},
    {"Watch", 60, 7, 2306, 2360, 8114, kProp, 35436},
    {"Command", 60, 20, 2308, 2362, 8116, kFixed, 35476},
    {"Object", 60, 20, 2309, 2364, 8118, kProp, 35490},
    {"Trace", 60, 10, 2310, 2366, 8120, kFixed, 35440},
    {"MultiTrace", 60, 10, 2311, 2368, 8122, kFixed, 35462},
    {"Coverage", 80, 10, 2312, 2370, 8124, kFixed, 35466},
    {"Performance", 60, 15, 2313, 2372, 8126, kFixed, 35472},
    {"Terminal", 60, 10, 2315, 2376, 8130, kFixed, 35703},
    {"Sequence", 60, 20, 2307, 2384, 8132, kFixed, 35601},
    {"RMemory", 60, 10, 2316, 2386, 8162, kFixed, 35492},
    {"IO", 60, 7, 2317, 2387, 9322, kProp, 35509},
    {"Watch2", 60, 7, 2306, 2360, 9319, kProp, 35506},
    {"Watch3", 60, 7, 2306, 2360, 9320, kProp, 35507},
    {"Watch4", 60, 7, 2306, 2360, 9321, kProp, 35508},
    {"RCheck", 60, 7, 2318, 2388, 8173, kProp, 35516},
};
constexpr uint32_t kStrDefaultFace = 8026, kStrDefaultSize = 8027;

WndLayoutHooks g_layoutHooks;

bool isSingle(uint32_t kind) { return (kind & 0xF000) == 0x1000; }
bool rectEmpty(const int r[4]) { return r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0; }
WndColor defaultText(uint32_t kind) { return kind == 0x1002 ? kAsmDefaultText : kSysWindowText; }

std::string stemKey(const char* stem, const char* what) { return std::string(stem) + what; }
std::string indexed(const char* format, size_t i) {
  char text[64];
  std::snprintf(text, sizeof text, format, int(i));
  return text;
}
std::string listKey(const char* stem, size_t i) { return stem + std::to_string(i); }

bool enabled(uint32_t command) {
  DebSettingHooks& h = DebSettingHooksOf();
  return h.commandEnabled ? h.commandEnabled(command) != 0 : true;
}

CDebWndTemplate* templateOf(uint32_t kind) {
  if (g_layoutHooks.templateOf) return g_layoutHooks.templateOf(kind);
  CDebCore* core = GetDebCore();
  if (!core) return nullptr;
  core->winUpdater.CreateWindowClasses();
  return core->winUpdater.Template(kind);
}

// Source file names: only the file-name parts count when the program knows
// a unit for the first one; letter case never counts.
std::string baseName(const std::string& p) {
  const size_t cut = p.find_last_of("\\/");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}
bool compareSrcFile(const std::string& a, const std::string& b) {
  const std::string base = baseName(a);
  if (!base.empty() && symFindUnitBySource(base.c_str())) return SetupSameText(base, baseName(b));
  return SetupSameText(a, b);
}

// Reads "H'..." or what the evaluator takes; false when missing or bad.
bool readAddress(CSetupBase& s, const char* key, TargetAddress* out) {
  std::string text;
  if (s.ReadString(key, &text) != 0) return false;
  TargetAddress a{};
  if (SetupEvalAddress(text, &a) == 0) {
    *out = a;
    return true;
  }
  std::string_view t = text;
  if (t.size() > 2 && (t[0] == 'H' || t[0] == 'h') && t[1] == '\'') t.remove_prefix(2);
  uint32_t v = 0;
  if (!SetupParseHex(t, &v)) return false;
  *out = TargetAddress{v, 0, 0};
  return true;
}
bool readNumber(CSetupBase& s, const char* key, int32_t* out) {
  std::string text;
  if (s.ReadString(key, &text) != 0) return false;
  uint32_t v = 0;
  if (SetupEvalNumber(text, &v) != 0) {
    std::string_view t = text;
    if (t.size() > 2 && (t[0] == 'H' || t[0] == 'h') && t[1] == '\'') {
      t.remove_prefix(2);
      if (!SetupParseHex(t, &v)) return false;
    } else if (!t.empty() && t[0] == '-') {
      uint32_t m = 0;
      if (!SetupParseDecimal(t.substr(1), &m)) return false;
      v = 0u - m;
    } else if (!SetupParseDecimal(t, &v)) {
      return false;
    }
  }
  *out = int32_t(v);
  return true;
}
bool readDecimal(CSetupBase& s, const char* key, int32_t* out) {
  std::string text;
  if (s.ReadString(key, &text) != 0) return false;
  *out = std::atoi(text.c_str());
  return true;
}
bool readHexWord(CSetupBase& s, const char* key, uint32_t* out) { return s.ReadHex(key, out) == 0; }

void readList(CSetupBase& s, const char* stem, std::vector<std::string>* out) {
  out->clear();
  std::string text;
  for (size_t i = 0; s.ReadString(listKey(stem, i).c_str(), &text) == 0; ++i) out->push_back(text);
}
int writeList(CSetupBase& s, const char* stem, const std::vector<std::string>& list) {
  int r = 0;
  for (size_t i = 0; i < list.size(); ++i) r |= s.WriteString(listKey(stem, i).c_str(), list[i]);
  for (size_t i = list.size();; ++i) {
    const std::string k = listKey(stem, i);
    if (!s.RawFind(k.c_str(), nullptr)) break;
    s.DeleteKey(k.c_str());
  }
  return r;
}
void deleteList(CSetupBase& s, const char* stem) { writeList(s, stem, {}); }
int writeColorOrDelete(CSetupBase& s, const std::string& key, WndColor c, WndColor system) {
  if (c == system) return s.DeleteKey(key.c_str()) < 0 ? 0 : 0;
  return s.WriteColor(key.c_str(), c);
}

void clearMem(DebMemWndState& m) {
  m = DebMemWndState{};
}

const char* const kWatchStems[4] = {"Watch Variable", "Watch1 Variable", "Watch2 Variable", "Watch3 Variable"};

}  // namespace

WndLayoutHooks& WndLayoutHooksOf() { return g_layoutHooks; }

int WndLayoutIndex(uint32_t kind) {
  if (kind < 0x1001 || kind > 0x1014) return -1;
  return int(kind & 0xFFF);
}

std::string WndMakeAbsolutePath(const std::string& path, const std::string& base) {
  if (path.empty() || base.empty() || path[0] == '/') return path;
  if (base[0] == '/') return base + (base.back() == '/' ? "" : "/") + path;
  std::string out;
  if (kzopt::ResolveFullPath(path, out, base) && !out.empty()) return out;
  return path;
}

std::string WndMakeRelativePath(const std::string& path, const std::string& base) {
  if (path.empty() || base.empty()) return path;
  if (base[0] == '/') {
    const std::string b = base.back() == '/' ? base : base + "/";
    return path.compare(0, b.size(), b) == 0 ? path.substr(b.size()) : path;
  }
  std::string out;
  kzopt::MakeRelativePath(path, out, base);
  return out.empty() ? path : out;
}

WndLayoutData::WndLayoutData() {
  for (int i = 0; i < kWndLayoutRecords; ++i) {
    const StaticRecord& s = kStatic[i];
    WndLayoutRecord& r = records[i];
    r.stem = s.stem;
    r.initColumns = s.columns;
    r.initLines = s.lines;
    r.iconId = s.icon;
    r.menuId = s.menu;
    r.titleId = s.title;
    r.styleFlags = s.style;
    r.commandId = s.command;
    r.fgColor = defaultText(0x1000u + uint32_t(i));
    r.rect.reset(new int[4]{0, 0, 0, 0});
  }
}

// ---- Accessors -------------------------------------------------------------------------------

WndColor CDebSetting::GetWndInfo(uint32_t kind, int n) const {
  if (IsSourceKind(kind)) return n == 0 ? layout.source.fgColor : layout.source.bgColor;
  const int i = WndLayoutIndex(kind);
  if (i < 0) return 0;
  return n == 0 ? layout.records[i].fgColor : layout.records[i].bgColor;
}

void CDebSetting::SetWndInfo(uint32_t kind, WndColor value, int n) {
  WndColor *fg = nullptr, *bg = nullptr;
  if (IsSourceKind(kind)) {
    fg = &layout.source.fgColor;
    bg = &layout.source.bgColor;
  } else if (int i = WndLayoutIndex(kind); i >= 0) {
    fg = &layout.records[i].fgColor;
    bg = &layout.records[i].bgColor;
  } else {
    return;
  }
  (n == 0 ? *fg : *bg) = value;
}

void CDebSetting::GetWndFont(uint32_t kind, int* size, std::string* face, const char*) const {
  const int i = WndLayoutIndex(kind);
  if (IsSourceKind(kind)) {
    if (size) *size = layout.source.fontSize;
    if (face) *face = layout.source.faceName;
  } else if (isSingle(kind) && i >= 0) {
    if (size) *size = layout.records[i].fontSize;
    if (face) *face = layout.records[i].faceName;
  }
}

void CDebSetting::SetWndFont(uint32_t kind, int size, const std::string& face, const char*) {
  const int i = WndLayoutIndex(kind);
  if (IsSourceKind(kind)) {
    layout.source.fontSize = size;
    layout.source.faceName = face;
  } else if (isSingle(kind) && i >= 0) {
    layout.records[i].fontSize = size;
    layout.records[i].faceName = face;
  }
}

void CDebSetting::GetWndRect(uint32_t kind, int rect[4], const char* name) {
  for (int k = 0; k < 4; ++k) rect[k] = 0;
  if (IsSourceKind(kind)) {
    const int e = FindSrcEntry(name);
    if (e >= 0) std::memcpy(rect, layout.source.entries[size_t(e)].rect, sizeof(int) * 4);
    return;
  }
  const int i = WndLayoutIndex(kind);
  if (i < 0) return;
  WndLayoutRecord& r = layout.records[i];
  r.placementKnown = 1;
  if (r.rect) std::memcpy(rect, r.rect.get(), sizeof(int) * 4);
}

void CDebSetting::SetWndRect(uint32_t kind, const int rect[4], const char* name) {
  if (IsSourceKind(kind)) {
    const int e = FindSrcEntry(name);
    if (e >= 0) std::memcpy(layout.source.entries[size_t(e)].rect, rect, sizeof(int) * 4);
    return;
  }
  const int i = WndLayoutIndex(kind);
  if (i < 0) return;
  WndLayoutRecord& r = layout.records[i];
  if (!r.rect) r.rect.reset(new int[4]);
  std::memcpy(r.rect.get(), rect, sizeof(int) * 4);
}

void CDebSetting::SetWndState(uint32_t kind, int state, const char* name) {
  if (IsSourceKind(kind)) {
    const int e = FindSrcEntry(name);
    if (e >= 0) layout.source.entries[size_t(e)].showState = state;
    return;
  }
  if (int i = WndLayoutIndex(kind); i >= 0) layout.records[i].showState = state;
}

int CDebSetting::GetWindowKindValue(uint32_t kind, const char* name) const {
  if (IsSourceKind(kind)) {
    const int e = FindSrcEntry(name);
    return e >= 0 ? layout.source.entries[size_t(e)].showState : 0;
  }
  const int i = WndLayoutIndex(kind);
  return i < 0 ? -1 : layout.records[i].showState;
}

int CDebSetting::GetWndInitColumns(uint32_t kind) const {
  if (IsSourceKind(kind)) return layout.source.initColumns;
  const int i = WndLayoutIndex(kind);
  return i < 0 ? -1 : layout.records[i].initColumns;
}
int CDebSetting::GetWndInitLines(uint32_t kind) const {
  if (IsSourceKind(kind)) return layout.source.initLines;
  const int i = WndLayoutIndex(kind);
  return i < 0 ? -1 : layout.records[i].initLines;
}
uint32_t CDebSetting::GetWndIconId(uint32_t kind) const {
  if (IsSourceKind(kind)) return layout.source.iconId;
  const int i = WndLayoutIndex(kind);
  return i < 0 ? 0 : layout.records[i].iconId;
}
uint32_t CDebSetting::GetWndMenuId(uint32_t kind) const {
  if (IsSourceKind(kind)) return layout.source.menuId;
  const int i = WndLayoutIndex(kind);
  return i < 0 ? 0 : layout.records[i].menuId;
}
uint32_t CDebSetting::GetWndTitleId(uint32_t kind) const {
  if (IsSourceKind(kind)) return layout.source.titleId;
  const int i = WndLayoutIndex(kind);
  return i < 0 ? 0 : layout.records[i].titleId;
}
uint32_t CDebSetting::GetWndStyleFlags(uint32_t kind) const {
  if (IsSourceKind(kind)) return layout.source.styleFlags;
  const int i = WndLayoutIndex(kind);
  return i < 0 ? 0 : layout.records[i].styleFlags;
}
uint32_t CDebSetting::GetWndCommandId(uint32_t kind) const {
  const int i = WndLayoutIndex(kind);
  return i < 0 ? 0 : layout.records[i].commandId;
}

void CDebSetting::GetLastSrcRect(int rect[4]) const {
  if (!rectEmpty(lastSrcRect)) std::memcpy(rect, lastSrcRect, sizeof lastSrcRect);
}

int CDebSetting::EnumWndFonts(std::string* title, std::string* face, int* size, std::string* defFace, int* defSize,
                              uint32_t* styleFlags, uint32_t* cursor, uint32_t* kind) const {
  if (!cursor) return 0;
  const auto defaults = [&] {
    if (defFace) *defFace = CoreString(kStrDefaultFace);
    if (defSize) *defSize = std::atoi(CoreString(kStrDefaultSize).c_str()) / 10;
  };
  if (*cursor == 0) {
    if (title) *title = CoreString(layout.source.titleId);
    if (face) *face = layout.source.faceName;
    if (size) *size = layout.source.fontSize / 10;
    if (styleFlags) *styleFlags = layout.source.styleFlags;
    if (kind) *kind = 0x2000;
    defaults();
    *cursor = 0x1001;
    return 1;
  }
  for (uint32_t k = std::max<uint32_t>(*cursor, 0x1001); k <= 0x1014; ++k) {
    const WndLayoutRecord& r = layout.records[WndLayoutIndex(k)];
    if (!enabled(r.commandId)) continue;
    if (title) *title = CoreString(r.titleId);
    if (face) *face = r.faceName;
    if (size) *size = r.fontSize / 10;
    if (styleFlags) *styleFlags = r.styleFlags;
    if (kind) *kind = k;
    defaults();
    *cursor = k + 1;
    return 1;
  }
  return 0;
}

// ---- Saved states ----------------------------------------------------------------------------

void CDebSetting::SaveWndInfo(uint32_t kind, const char* name, const DebSrcWndState& s) {
  if (IsSourceKind(kind) && name) SetSrcPosition(name, s.line, s.mode);
}
void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebAsmWndState& s) {
  if (kind == 0x1002) layout.asmAddress = s.address;
}
void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebRegWndState& s) {
  if (kind == 0x1003) layout.regSelect = s.select;
}
void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebMemWndState& s) {
  if (kind != 0x1004 && kind != 0x100F) return;
  DebMemWndState& m = kind == 0x1004 ? layout.memState : layout.rmemState;
  const bool two = (s.flags & DebMemWndState::kTwoPanes) != 0;
  m.flags = s.flags;
  m.pane1 = s.pane1;
  m.pane1.lineWidth = kind == 0x1004 ? (s.pane1.lineWidth & 0xFF) : 0;
  m.splitRow = two ? s.splitRow : 0;
  if (two) {
    m.pane2 = s.pane2;
    m.pane2.lineWidth = kind == 0x1004 ? (s.pane2.lineWidth & 0xFF) : 0;
  }
}
void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebWatchWndState& s) {
  const int n = kind == 0x1006 ? 0 : kind == 0x1011 ? 1 : kind == 0x1012 ? 2 : kind == 0x1013 ? 3 : -1;
  if (n >= 0) layout.watchLists[n] = s.list;
}
void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebCmdWndState& s) {
  if (kind != 0x1007) return;
  layout.cmdHistoryLimit = s.historyLimit;
  layout.cmdHistory = s.history;
}
void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebTraceWndState& s) {
  if (kind == 0x1009) layout.traceViewMode = s.viewMode;
}
void DebCovStateToRequest(const DebCovWndState& s, DebWndRequest* r) {
  r->nCode = s.flags;
  r->nValue = uint32_t(s.unit);
  r->addr = TargetAddress{s.top, 0, 0};
  r->nArg[0] = s.splitRow;
  r->nArg[1] = s.unit2;
  r->addr2 = TargetAddress{s.top2, 0, 0};
}

void CDebSetting::SaveWndInfo(uint32_t kind, const char*, const DebCovWndState& s) {
  if (kind == 0x100B) layout.covState = s;
}

// ---- Open-window list and source entries -----------------------------------------------------

void CDebSetting::NoteWndOpened(uint32_t kind, const char* name) {
  const std::string n = name ? name : "";
  auto& list = layout.openWindows;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const LayerEntry& e) { return e.kind == kind && SetupSameText(e.name, n); });
  if (it != list.end()) {
    LayerEntry e = *it;
    list.erase(it);
    list.push_back(e);
    return;
  }
  if (list.size() >= kOpenWindowsMax) list.erase(list.begin());
  list.push_back({kind, n});
}

void CDebSetting::NoteWndClosed(uint32_t kind, const char* name) {
  const std::string n = name ? name : "";
  auto& list = layout.openWindows;
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const LayerEntry& e) { return e.kind == kind && SetupSameText(e.name, n); });
  if (it != list.end()) list.erase(it);
}

int CDebSetting::FindSrcEntry(const char* file) const {
  if (!file) return -1;
  const auto& v = layout.source.entries;
  for (size_t i = 0; i < v.size(); ++i)
    if (compareSrcFile(file, v[i].path)) return int(i);
  return -1;
}

void CDebSetting::FindOrAddSrcEntry(const char* file) {
  if (!file || FindSrcEntry(file) >= 0) return;
  SrcWndEntry e;
  e.path = file;
  layout.source.entries.push_back(e);
}

int CDebSetting::RenameSrcEntry(const char* oldPath, const char* newPath) {
  if (!oldPath || !newPath) return 0;
  for (SrcWndEntry& e : layout.source.entries) {
    if (SetupSameText(e.path, oldPath)) {
      e.path = newPath;
      return 1;
    }
    if (compareSrcFile(newPath, e.path)) return 0;
  }
  return 0;
}

void CDebSetting::RemoveSrcEntry(const char* file) {
  if (!file) return;
  auto& v = layout.source.entries;
  for (auto it = v.begin(); it != v.end();) {
    if (SetupSameText(it->path, file)) {
      std::memcpy(lastSrcRect, it->rect, sizeof lastSrcRect);
      it = v.erase(it);
    } else {
      ++it;
    }
  }
}

void CDebSetting::ClearSrcEntries() { layout.source.entries.clear(); }

void CDebSetting::GetSrcPosition(const char* file, uint32_t* line, int* mode) const {
  if (line) *line = 1;
  if (mode) *mode = 2;
  if (!file) return;
  for (const SrcWndEntry& e : layout.source.entries)
    if (e.path == file) {
      if (line) *line = e.line;
      if (mode) *mode = e.mode;
      return;
    }
}

void CDebSetting::SetSrcPosition(const char* file, uint32_t line, int mode) {
  if (!file) return;
  auto& v = layout.snapshot ? layout.snapshot->entries : layout.source.entries;
  for (SrcWndEntry& e : v)
    if (e.path == file) {
      e.line = line;
      e.mode = mode;
      return;
    }
}

void CDebSetting::SnapshotSrcRecord() {
  layout.layers = layout.openWindows;
  if (!layout.snapshot) layout.snapshot = std::make_unique<SrcLayoutRecord>();
  *layout.snapshot = layout.source;
}

// ---- Reopening -------------------------------------------------------------------------------

void CDebSetting::RestoreWindows() {
  if (layout.snapshot) {
    layout.source.entries = std::move(layout.snapshot->entries);
    layout.snapshot.reset();
  }
  const std::vector<LayerEntry> layers = layout.layers;
  for (const LayerEntry& e : layers)
    if (ReopenWindow(e.kind, e.name.empty() ? nullptr : e.name.c_str()) != 0 && dbgGetErrorCount() > 0) ErrorsShow();
  layout.layers.clear();
}

int CDebSetting::ReopenWindow(uint32_t kind, const char* name) {
  if (IsSourceKind(kind)) {
    CDebWndTemplate* t = templateOf(0x2000);
    if (!t) return 0;
    DebSrcWndState state;
    GetSrcPosition(name, &state.line, &state.mode);
    DebWndRequest open;
    open.nCode = 3;
    open.nValue = state.line;
    open.nParam = uint32_t(state.mode);
    open.pExtra = &state;
    return t->Open(0, name, &open);
  }
  const int i = WndLayoutIndex(kind);
  if (i < 0 || !isSingle(kind)) return 1;
  if (!enabled(layout.records[i].commandId)) return 1;
  CDebWndTemplate* t = templateOf(kind);
  DebWndRequest open;
  int result = 1;
  switch (kind) {
    case 0x1002: {
      DebAsmWndState state{layout.asmAddress};
      open.nCode = 4;
      open.addr2 = layout.asmAddress;
      open.pExtra = &state;
      return t ? t->Open(0, nullptr, &open) : 0;
    }
    case 0x1003: {
      DebRegWndState state{layout.regSelect};
      open.nCode = 16;
      open.pExtra = &state;
      return t ? t->Open(0, nullptr, &open) : 0;
    }
    case 0x1007: {
      DebCmdWndState state{layout.cmdHistoryLimit, layout.cmdHistory};
      open.nCode = 9;
      open.nParam = layout.cmdHistoryLimit;
      open.pExtra = &state;
      return t ? t->Open(0, nullptr, &open) : 0;
    }
    case 0x1004:
    case 0x100F: {
      DebMemWndState state = kind == 0x1004 ? layout.memState : layout.rmemState;
      open.nCode = state.pane1.mode != -1 ? 5 : 4;
      open.addr = state.pane1.address;
      open.addr2 = state.pane1.address;
      open.nValue = uint32_t(state.pane1.mode);
      open.nValue2 = uint32_t(state.pane1.ascii);
      open.nParam = state.pane1.lineWidth;
      open.pExtra = &state;
      const int split = state.splitRow;
      const int wasMinimised = split && layout.records[i].showState == 1;
      if (wasMinimised) layout.records[i].showState = 0;
      result = t ? t->Open(0, nullptr, &open) : 0;
      if (split && result && g_layoutHooks.restoreSplit) g_layoutHooks.restoreSplit(kind, state);
      if (wasMinimised) layout.records[i].showState = 1;
      return result;
    }
    case 0x100B:
      // The state the window saved at its close: units, tops and the panes.
      if (g_layoutHooks.openCoverage) return g_layoutHooks.openCoverage(layout.covState);
      DebCovStateToRequest(layout.covState, &open);
      return t ? t->Open(0, nullptr, &open) : 0;
    case 0x100D:
      return t ? t->Open(0, nullptr, nullptr) : 0;
    case 0x100A:
    case 0x1010:
      return 1;
    default:
      if (g_layoutHooks.runShowCommand) return g_layoutHooks.runShowCommand(layout.records[i].commandId, kind) == 0 ? 1 : 0;
      return t ? t->Open(0, nullptr, nullptr) : 0;
  }
}

void CDebSetting::ResetWndRecords() {
  for (uint32_t k = 0x1001; k <= 0x1014; ++k) {
    WndLayoutRecord& r = layout.records[WndLayoutIndex(k)];
    r.rect.reset(new int[4]{0, 0, 0, 0});
    r.fgColor = defaultText(k);
    r.bgColor = kSysWindow;
  }
  ClearSrcEntries();
  layout.source.fgColor = kSysWindowText;
  layout.source.bgColor = kSysWindow;
  layout.openWindows.clear();
  layout.snapshot.reset();
  for (auto& w : layout.watchLists) w.clear();
  layout.regSelect.clear();
  clearMem(layout.memState);
  layout.covState = DebCovWndState{};
}

void CDebSetting::FreeWndRects() {
  for (uint32_t k = 0x1001; k <= 0x1014; ++k) layout.records[WndLayoutIndex(k)].rect.reset();
}

// ---- "Window" --------------------------------------------------------------------------------

int CDebSetting::LoadWindowLayout() {
  SetSection("Window");
  WndLayoutData& L = layout;
  if (!windowFlag) {
    L.snapshot.reset();
    L.layers.clear();
    for (uint32_t k = 0x1001; k <= 0x1014; ++k) {
      WndLayoutRecord& r = L.records[WndLayoutIndex(k)];
      r.rect.reset(new int[4]{0, 0, 0, 0});
      r.showState = 0;
      r.fgColor = defaultText(k);
      r.bgColor = kSysWindow;
    }
    ClearSrcEntries();
    L.source.fgColor = kSysWindowText;
    L.source.bgColor = kSysWindow;
    L.asmAddress = TargetAddress{};
    clearMem(L.memState);
    clearMem(L.rmemState);
    L.traceViewMode = -1;
    L.regSelect.clear();
    for (auto& w : L.watchLists) w.clear();
    L.cmdHistoryLimit = 50;
    L.cmdHistory.clear();
    srcDisplayMode = srcMultiMode = srcAskMode = srcActiveMode = 1;
    absSortMode = 1;
    return 0;
  }
  const std::string project = SetupProjectDir();
  L.snapshot.reset();
  L.layers.clear();
  std::string text;
  for (size_t i = 0; i < kLayerPlaces && ReadString(listKey("Layer", i).c_str(), &text) == 0; ++i) {
    LayerEntry e;
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
      e.kind = 0;
      e.name = text;
    } else {
      uint32_t kind = 0;
      e.kind = SetupParseHex(std::string_view(text).substr(0, comma), &kind) ? kind : 0;
      e.name = text.substr(comma + 1);
    }
    if (e.kind == 0x2000) {
      if (e.name.empty()) continue;
      e.name = WndMakeAbsolutePath(e.name, project);
    }
    if (e.kind == 0x100E && GetDebugTypeChangeFlag()) continue;
    L.layers.push_back(e);
  }
  for (uint32_t k = 0x1001; k <= 0x1014; ++k) {
    WndLayoutRecord& r = L.records[WndLayoutIndex(k)];
    int rect[4] = {0, 0, 0, 0};
    ReadRect(stemKey(r.stem, "Size").c_str(), rect, -1);
    r.rect.reset(new int[4]{rect[0], rect[1], rect[2], rect[3]});
    int32_t state = 0;
    r.showState = readDecimal(*this, stemKey(r.stem, "State").c_str(), &state) ? state : 0;
    if (ReadColor(stemKey(r.stem, "FGColor").c_str(), &r.fgColor) != 0) r.fgColor = defaultText(k);
    if (ReadColor(stemKey(r.stem, "BGColor").c_str(), &r.bgColor) != 0) r.bgColor = kSysWindow;
  }
  ClearSrcEntries();
  for (size_t i = 0; ReadString(indexed("Source%dName", i).c_str(), &text) == 0; ++i) {
    const std::string path = WndMakeAbsolutePath(text, project);
    const bool listed = std::any_of(L.layers.begin(), L.layers.end(),
                                    [&](const LayerEntry& e) { return SetupSameText(e.name, path); });
    if (!listed) continue;
    if (!L.snapshot) {
      L.snapshot = std::make_unique<SrcLayoutRecord>(L.source);
      L.snapshot->entries.clear();
    }
    SrcWndEntry e;
    e.path = path;
    ReadRect(indexed("Source%dSize", i).c_str(), e.rect, -1);
    int32_t v = 0;
    e.showState = readDecimal(*this, indexed("Source%dState", i).c_str(), &v) ? v : 0;
    uint32_t line = 1;
    e.line = readHexWord(*this, indexed("Source%dLine", i).c_str(), &line) ? line : 1;
    e.mode = readDecimal(*this, indexed("Source%dMode", i).c_str(), &v) ? v : 2;
    L.snapshot->entries.push_back(e);
  }
  if (ReadColor("SourceFGColor", &L.source.fgColor) != 0) L.source.fgColor = kSysWindowText;
  if (ReadColor("SourceBGColor", &L.source.bgColor) != 0) L.source.bgColor = kSysWindow;

  const auto address = [&](const char* key, TargetAddress* out) {
    if (!readAddress(*this, key, out)) *out = TargetAddress{};
  };
  const auto number = [&](const char* key, int32_t* out, int32_t def) {
    if (!readNumber(*this, key, out)) *out = def;
  };
  const auto decimal = [&](const char* key, int32_t* out, int32_t def) {
    if (!readDecimal(*this, key, out)) *out = def;
  };
  address("Assembly Address", &L.asmAddress);
  address("Memory Address", &L.memState.pane1.address);
  address("Memory Address2", &L.memState.pane2.address);
  address("RMemory Address", &L.rmemState.pane1.address);
  address("RMemory Address2", &L.rmemState.pane2.address);
  number("Memory Mode", &L.memState.pane1.mode, -1);
  number("Memory Mode2", &L.memState.pane2.mode, -1);
  number("RMemory Mode", &L.rmemState.pane1.mode, -1);
  number("RMemory Mode2", &L.rmemState.pane2.mode, -1);
  decimal("Memory SplitRow", &L.memState.splitRow, 0);
  decimal("RMemory SplitRow", &L.rmemState.splitRow, 0);
  number("Memory Ascii", &L.memState.pane1.ascii, 1);
  number("Memory Ascii2", &L.memState.pane2.ascii, 1);
  number("RMemory Ascii", &L.rmemState.pane1.ascii, 1);
  number("RMemory Ascii2", &L.rmemState.pane2.ascii, 1);
  int32_t width = 0;
  number("Memory Line Byte", &width, 0);
  L.memState.pane1.lineWidth = uint32_t(width) & 0xFF;
  number("Memory Line Byte2", &width, 0);
  L.memState.pane2.lineWidth = uint32_t(width) & 0xFF;
  L.memState.flags = L.memState.splitRow ? uint32_t(DebMemWndState::kTwoPanes) : 0u;
  L.rmemState.flags = L.rmemState.splitRow ? uint32_t(DebMemWndState::kTwoPanes) : 0u;
  uint32_t trace = 0;
  L.traceViewMode = readHexWord(*this, "Trace ViewMode", &trace) ? int32_t(trace) : -1;
  L.regSelect.clear();
  {
    std::vector<std::string> regs;
    readList(*this, "Register Select", &regs);
    for (const std::string& r : regs) {
      uint32_t v = 0;
      if (SetupEvalNumber(r, &v) == 0 || SetupParseDecimal(r, &v)) L.regSelect.push_back(uint16_t(v));
    }
  }
  for (int w = 0; w < 4; ++w) readList(*this, kWatchStems[w], &L.watchLists[w]);
  int32_t limit = 50;
  number("Command Max History", &limit, 50);
  L.cmdHistoryLimit = uint32_t(limit);
  readList(*this, "Command History", &L.cmdHistory);
  srcDisplayMode = ReadEnable("Source Display Mode", 1);
  srcMultiMode = ReadEnable("Source Multi Mode", 1);
  srcAskMode = ReadEnable("Source Ask Mode", 1);
  srcActiveMode = ReadEnable("Source Active Mode", 1);
  int32_t sort = 1;
  number("Abs Sort Mode", &sort, 1);
  absSortMode = sort == 1 || sort == 2 ? sort : 1;
  const auto color = [&](const char* key, DebColor* c, DebColor def) {
    if (ReadColor(key, c) != 0) *c = def;
  };
  color("Source PC Color", &srcPcColor, 0x00FFFF);
  color("Source Scope Color", &srcScopeColor, 0xFFFF00);
  color("Source Back Trace", &srcBackTraceColor, 0xFF00FF);
  color("Register Change Color", &regChangeColor, 0x0000FF);
  color("Memory Change Color", &memChangeColor, 0x0000FF);
  static constexpr DebColor kMarks[7] = {0xC0C0C0, 0x0000C0, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xC08000, 0x4080FF};
  for (int m = 0; m < 7; ++m) color(indexed("Memory Mark Color%d", size_t(m)).c_str(), &memMarkColors[m], kMarks[m]);
  return 0;
}

int CDebSetting::SaveWindowLayout() {
  SetSection("Window");
  WndLayoutData& L = layout;
  const std::string project = SetupProjectDir();
  int r = 0;
  const char* const kColorKeys[5] = {"Source PC Color", "Source Scope Color", "Source Back Trace",
                                     "Register Change Color", "Memory Change Color"};
  const char* const kModeKeys[4] = {"Source Display Mode", "Source Multi Mode", "Source Ask Mode",
                                    "Source Active Mode"};
  if (!windowFlag) {
    for (const WndLayoutRecord& rec : L.records)
      for (const char* what : {"Size", "State", "FGColor", "BGColor"}) DeleteKey(stemKey(rec.stem, what).c_str());
    for (size_t i = 0; i < kLayerPlaces; ++i) DeleteKey(listKey("Layer", i).c_str());
    for (const char* k : {"Assembly Address", "Memory Address", "Memory Mode", "Memory Ascii", "Memory Line Byte",
                          "RMemory Address", "RMemory Mode", "RMemory Ascii", "Trace ViewMode",
                          "Command Max History", "Abs Sort Mode"})
      DeleteKey(k);
    for (const char* k : {"Memory Address2", "Memory Mode2", "Memory Ascii2", "Memory Line Byte2", "Memory SplitRow",
                          "RMemory Address2", "RMemory Mode2", "RMemory Ascii2", "RMemory SplitRow"})
      DeleteKey(k);
    deleteList(*this, "Register Select");
    for (const char* stem : kWatchStems) deleteList(*this, stem);
    for (const char* k : kColorKeys) DeleteKey(k);
    for (const char* k : kModeKeys) DeleteKey(k);
    for (int m = 0; m < 7; ++m) DeleteKey(indexed("Memory Mark Color%d", size_t(m)).c_str());
    deleteList(*this, "Command History");
  } else {
    for (uint32_t k = 0x1001; k <= 0x1014; ++k) {
      const WndLayoutRecord& rec = L.records[WndLayoutIndex(k)];
      if (!rec.placementKnown) continue;
      const int empty[4] = {0, 0, 0, 0};
      r |= WriteRect(stemKey(rec.stem, "Size").c_str(), rec.rect ? rec.rect.get() : empty, -1);
      r |= WriteString(stemKey(rec.stem, "State").c_str(), std::to_string(rec.showState));
      r |= writeColorOrDelete(*this, stemKey(rec.stem, "FGColor"), rec.fgColor, kSysWindowText);
      r |= writeColorOrDelete(*this, stemKey(rec.stem, "BGColor"), rec.bgColor, kSysWindow);
    }
    size_t n = 0;
    for (; n < L.layers.size() && n < kLayerPlaces; ++n) {
      const LayerEntry& e = L.layers[n];
      std::string name = e.name;
      if (e.kind == 0x2000 && supSrcRelPath) name = WndMakeRelativePath(name, project);
      char kind[16];
      std::snprintf(kind, sizeof kind, "%X,", e.kind);
      r |= WriteString(listKey("Layer", n).c_str(), kind + name);
    }
    for (; n < kLayerPlaces; ++n) DeleteKey(listKey("Layer", n).c_str());
    const auto addr = [&](const char* key, const TargetAddress& a) {
      r |= WriteString(key, SetupFormatAddress(a.offset));
    };
    const auto num = [&](const char* key, int32_t v) { r |= WriteString(key, SetupFormatNumber(uint32_t(v))); };
    addr("Assembly Address", L.asmAddress);
    addr("Memory Address", L.memState.pane1.address);
    num("Memory Mode", L.memState.pane1.mode);
    num("Memory Ascii", L.memState.pane1.ascii);
    num("Memory Line Byte", int32_t(L.memState.pane1.lineWidth));
    r |= WriteString("Memory SplitRow", std::to_string(L.memState.splitRow));
    if (L.memState.splitRow) {
      addr("Memory Address2", L.memState.pane2.address);
      num("Memory Mode2", L.memState.pane2.mode);
      num("Memory Ascii2", L.memState.pane2.ascii);
      num("Memory Line Byte2", int32_t(L.memState.pane2.lineWidth));
    } else {
      for (const char* k : {"Memory Address2", "Memory Mode2", "Memory Ascii2", "Memory Line Byte2"}) DeleteKey(k);
    }
    addr("RMemory Address", L.rmemState.pane1.address);
    num("RMemory Mode", L.rmemState.pane1.mode);
    num("RMemory Ascii", L.rmemState.pane1.ascii);
    r |= WriteString("RMemory SplitRow", std::to_string(L.rmemState.splitRow));
    if (L.rmemState.splitRow) {
      addr("RMemory Address2", L.rmemState.pane2.address);
      num("RMemory Mode2", L.rmemState.pane2.mode);
      num("RMemory Ascii2", L.rmemState.pane2.ascii);
    } else {
      for (const char* k : {"RMemory Address2", "RMemory Mode2", "RMemory Ascii2"}) DeleteKey(k);
    }
    r |= WriteHex("Trace ViewMode", uint32_t(L.traceViewMode));
    std::vector<std::string> regs;
    for (uint16_t v : L.regSelect) regs.push_back(SetupFormatNumber(v));
    r |= writeList(*this, "Register Select", regs);
    for (int w = 0; w < 4; ++w) r |= writeList(*this, kWatchStems[w], L.watchLists[w]);
    num("Command Max History", int32_t(L.cmdHistoryLimit));
    r |= writeList(*this, "Command History", L.cmdHistory);
    const int modes[4] = {srcDisplayMode, srcMultiMode, srcAskMode, srcActiveMode};
    for (int m = 0; m < 4; ++m) r |= WriteEnable(kModeKeys[m], modes[m]);
    const DebColor colors[5] = {srcPcColor, srcScopeColor, srcBackTraceColor, regChangeColor, memChangeColor};
    for (int c = 0; c < 5; ++c) r |= WriteColor(kColorKeys[c], colors[c]);
    for (int m = 0; m < 7; ++m) r |= WriteColor(indexed("Memory Mark Color%d", size_t(m)).c_str(), memMarkColors[m]);
    num("Abs Sort Mode", absSortMode);
  }
  // The per-file source keys.
  const auto dropSourceKeysFrom = [&](size_t i) {
    for (;; ++i) {
      const std::string name = indexed("Source%dName", i);
      if (!RawFind(name.c_str(), nullptr)) break;
      for (const char* f : {"Source%dName", "Source%dSize", "Source%dState", "Source%dLine", "Source%dMode"})
        DeleteKey(indexed(f, i).c_str());
    }
  };
  if (windowFlag && L.snapshot) {
    r |= writeColorOrDelete(*this, "SourceFGColor", L.source.fgColor, kSysWindowText);
    r |= writeColorOrDelete(*this, "SourceBGColor", L.source.bgColor, kSysWindow);
    const auto& v = L.snapshot->entries;
    for (size_t i = 0; i < v.size(); ++i) {
      const SrcWndEntry& e = v[i];
      r |= WriteString(indexed("Source%dName", i).c_str(), supSrcRelPath ? WndMakeRelativePath(e.path, project) : e.path);
      r |= WriteRect(indexed("Source%dSize", i).c_str(), e.rect, -1);
      r |= WriteString(indexed("Source%dState", i).c_str(), std::to_string(e.showState));
      r |= WriteHex(indexed("Source%dLine", i).c_str(), e.line);
      r |= WriteString(indexed("Source%dMode", i).c_str(), std::to_string(e.mode));
    }
    dropSourceKeysFrom(v.size());
  } else {
    DeleteKey("SourceFGColor");
    DeleteKey("SourceBGColor");
    if (L.snapshot) dropSourceKeysFrom(0);
  }
  return r ? -1 : 0;
}

int CDebSetting::SaveWindowSectionTo(const char* path) {
  if (!path || !*path) return -1;
  const std::string remembered = GetSetupFilePath();
  const int direct = IsDirectMode();
  SetDirectMode(1);
  SetSetupFilePath(path);
  SetSection("Window");
  int r = WriteEnable("Flag", windowFlag);
  if (r == 0) r = SaveWindowLayout();
  SetSetupFilePath(remembered);
  SetDirectMode(direct);
  return r ? -1 : 0;
}

// ---- Fonts (registry) ------------------------------------------------------------------------

int CDebSetting::LoadWndFonts() {
  const std::string defFace = CoreString(kStrDefaultFace);
  const int defSize = std::atoi(CoreString(kStrDefaultSize).c_str());
  const auto one = [&](const std::string& faceKey, const std::string& sizeKey, std::string* face, int* size) {
    std::string v;
    RegReadString("Window", faceKey.c_str(), &v);
    *face = v.empty() ? defFace : v;
    v.clear();
    RegReadString("Window", sizeKey.c_str(), &v);
    const int points = std::atoi(v.c_str());
    *size = points > 0 ? points * 10 : defSize;
  };
  one("SourceFont", "SourceFontSize", &layout.source.faceName, &layout.source.fontSize);
  for (uint32_t k = 0x1001; k <= 0x1014; ++k) {
    WndLayoutRecord& r = layout.records[WndLayoutIndex(k)];
    one(stemKey(r.stem, "FontName"), stemKey(r.stem, "FontSize"), &r.faceName, &r.fontSize);
  }
  return 0;
}

int CDebSetting::SaveWndFonts() {
  RegWriteString("Window", "SourceFont", layout.source.faceName);
  RegWriteString("Window", "SourceFontSize", std::to_string(layout.source.fontSize / 10));
  for (uint32_t k = 0x1001; k <= 0x1014; ++k) {
    const WndLayoutRecord& r = layout.records[WndLayoutIndex(k)];
    RegWriteString("Window", stemKey(r.stem, "FontName").c_str(), r.faceName);
    RegWriteString("Window", stemKey(r.stem, "FontSize").c_str(), std::to_string(r.fontSize / 10));
  }
  return 0;
}
