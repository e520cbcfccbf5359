// The source window's document and the template of the source kind.
#include "kzdbgui/srcwnd.h"
#include "kzdbgui/code_target.h"
#include "kzdbgui/memwnd.h"

#include "kzdbgui/utilities.h"

#include <QMdiArea>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "kzdbg/core_ui.h"
#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/setup_text.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbg/engine.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/edit_property.h"
#include "kzsys/drives.h"
#include "kzui/frame.h"
#include "run/line_assembler.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "run/registers.h"
#include "symbols/declare.h"
#include "symbols/sources.h"
#include "window_views.h"

namespace {

// Passed to ErrorPushText in OnOpenDocument together with the requested name when the source is
// not found and the user may be asked for a directory.
constexpr uint16_t kErrSourceCannotOpen = 286;

// Cuts after the last backslash, slash or colon, so it takes both stored and native paths:
// "C:\src\main.c" and "/src/main.c" both give "main.c". A name without a separator comes back
// whole, and a path that ends in one gives an empty string.
std::string fileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Exact match first; without regard to case only as the fallback.
bool sameFile(const std::string& a, const std::string& b) { return a == b; }
bool sameFileNoCase(const std::string& a, const std::string& b) { return SetupSameText(a, b); }

// Whether the debug information has a compile unit for the file.
bool fileHasUnit(const std::string& name) { return CodeTarget()->HasUnit(name); }

// The file and 1-based line of an address (the nearest line at or before
// it inside a unit that has code there).
bool lineOfAddress(const TargetAddress& a, std::string* file, uint32_t* line) {
  // The 1 asks for the nearest line at or before the address. GetLineCode passes 0 at the same
  // place because it needs the exact start of a line.
  return CodeTarget()->LineOfAddress(a, 1, file, line);
}

}  // namespace

// ---- CSrcDoc -----------------------------------------------------------------------------------

CSrcDoc::CSrcDoc() { m_lineStarts.push_back(0); }

CSrcDoc::~CSrcDoc() { detachViews(); }

// Runs from the destructor for the views that still show this document. The loop walks a copy of
// the view list, so a change to that list while a view is detached cannot upset the iteration.
void CSrcDoc::detachViews() {
  for (CSrcView* v : std::vector<CSrcView*>(CSrcView::AllViews()))
    if (v->GetDocument() == this) v->DetachDocument();
}

// Stores the text without its line ends and records where each line starts. "ab\r\ncd" becomes
// "abcd" with the starts 0, 2 and 4: two lines and one closing entry. Offsets used by the caret
// and the selection count in this joined text, not in the file.
void CSrcDoc::LoadText(const std::string& bytes) {
  m_text.clear();
  m_text.reserve(bytes.size() + 1);
  m_lineStarts.clear();
  size_t longest = 0, at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    size_t stop = end;
    if (stop > at && bytes[stop - 1] == '\r') --stop;
    // A long line becomes pieces of kSrcMaxLine characters, each a line.
    size_t piece = at;
    // The body runs at least once, so an empty line, where stop equals at, still gets its entry in
    // m_lineStarts and keeps its line number.
    do {
      const size_t n = std::min(kSrcMaxLine, stop - piece);
      m_lineStarts.push_back(m_text.size());
      m_text.append(bytes, piece, n);
      longest = std::max(longest, n);
      piece += n;
    } while (piece < stop);
    at = next;
  }
  // The closing entry marks the end of the last line, so line + 1 is a valid index for it too. An
  // empty file has this entry alone, which makes the count below 0.
  m_lineStarts.push_back(m_text.size());
  // The text starts at display column 8 and one more column follows the longest line, so a longest
  // line of 40 characters gives a width of 49.
  m_nLineWidth = uint32_t(longest + 8 + 1);
  m_nLineCount = uint32_t(m_lineStarts.size() - 1);
  m_bTextLoaded = 1;
}

bool CSrcDoc::ReadFile(const std::string& path) {
  // The debug information of a program built here names its sources by
  // their native paths (UTF-8); a stored path (CP932, "\\") is converted.
  std::ifstream in(!path.empty() && path[0] == '/' ? path : kzsys::to_native(path), std::ios::binary);
  // Fails before LoadText is reached, so the previous text is still there and the caller decides
  // what to show. An empty file that opens is a success with no lines.
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadText(bytes);
  return true;
}

// Finds the file, loads it and binds it to the debug information; 1 means the document is ready, 0
// that the window is not to be shown. The places are tried in order: the engine's own search, the
// reference directory, then directories given by the user. Update also calls it to reload an open
// document, so it has to replace the state of an earlier load.
int CSrcDoc::OnOpenDocument(const char* name) {
  CDebSetting* s = DebSettings();
  if (!s || !name || !*name) return 0;
  m_strRequested = name;
  m_strFileName = fileNamePart(name);
  const bool unit = fileHasUnit(m_strFileName);
  std::string found;
  char out[1024] = "";
  {
    // The engine lock covers just the search. It is released at the end of the block, well before
    // the directory dialog further down can wait for the user.
    EngineLockGuard engine(EngineLock());
    if (srcFindFile(name, out) == 1) found = out;
  }
  // A name the debug information does not know is taken as the path.
  if (found.empty() && !unit) found = name;
  // Leaves found as it was when the engine does not find the candidate, so the callers test
  // found.empty() to see whether to go on.
  const auto findAt = [&](const std::string& candidate) {
    EngineLockGuard engine(EngineLock());
    if (srcFindFile(candidate.c_str(), out) == 1) found = out;
  };
  // Adds a slash only where one is missing: "/ref" and "main.c" give "/ref/main.c", while "/ref/"
  // or an empty directory is simply put in front.
  const auto inDir = [](const std::string& dir, const std::string& file) {
    return dir.empty() || dir.back() == '/' || dir.back() == '\\' ? dir + file : dir + "/" + file;
  };
  // The reference directory next; a command file asks nobody.
  if (found.empty()) {
    const std::string refer = GetInitDir(kDirRefer);
    if (!refer.empty()) findAt(inDir(refer, m_strFileName));
  }
  const WinUpdaterHooks& hooks = WinUpdaterHooksOf();
  if (found.empty() && hooks.batchActive && hooks.batchActive()) return 0;
  // With the display mode off, a window asked to show a place stays shut;
  // a line is handed to the disassembly window as a line, never as an
  // address.
  CDebWndTemplateQt* own = Template();
  if (found.empty() && !s->srcDisplayMode && own && own->OpenParam()) {
    const DebWndRequest* param = own->OpenParam();
    CDebCore* core = GetDebCore();
    // Bit 2 of the open parameter says that addr2.offset holds a line number, the same meaning
    // Update gives it in case 2. An open disassembly window is left alone.
    if ((param->nCode & 2) && core && !core->winUpdater.WinMgrIsKindOpen(kWndDisasm)) {
      // The request takes writable character pointers, so the name is copied into a buffer with
      // its own terminator. Both pointers are set because the source template reads the file name
      // of a line request only when both are present.
      std::vector<char> file(m_strFileName.begin(), m_strFileName.end());
      file.push_back('\0');
      DebWndRequest r;
      r.nCode = 4;
      r.nValue = param->addr2.offset;
      r.pszText = file.data();
      r.pszLine = file.data();
      if (CDebWndTemplate* a = core->winUpdater.Template(kWndDisasm)) a->Update(&r);
    }
    return 0;
  }
  // Each round reports the failure and asks again, so a directory without the file leads back to
  // the question. The loop ends when the file is found or the dialog returns no directory.
  while (found.empty()) {
    // Without the ask mode the open fails here, before an error is shown.
    if (!s->srcAskMode) return 0;
    ErrorPushText(kErrSourceCannotOpen, (" (" + std::string(name) + ")").c_str());
    ErrorsShow();
    std::string dir;
    AskDirByFile(m_strFileName, &dir);
    if (dir.empty()) {
      // Cancelled: the project folder's file, read or shown by its lines.
      found = ResolveProjectPath(m_strFileName);
      break;
    }
    // Stored before the search, so the chosen directory is kept as the reference directory and the
    // next file is looked for there without a question.
    SetInitDir(kDirRefer, dir);
    findAt(inDir(dir, m_strFileName));
  }
  // A relative path is taken against the engine's base directory, never
  // the process's.
  if (found.size() < 520 && found[0] != '/') {
    char absolute[521];
    std::snprintf(absolute, sizeof absolute, "%s", found.c_str());
    {
      EngineLockGuard engine(EngineLock());
      srcMakeAbsolute(absolute);
    }
    // Without a base directory, the project's folder.
    found = absolute[0] == '/' ? std::string(absolute) : ResolveProjectPath(found);
  }
  m_nKind = kWndSource;
  s->GetWndFont(m_nKind, &m_nFontSize, &m_szFontFace, name);
  // The source cannot be read, but its unit may still be known. The window then opens without text
  // and takes its number of lines from the debug information; without a unit the open fails.
  if (!ReadFile(found)) {
    if (!unit) return 0;
    m_text.clear();
    m_lineStarts.assign(1, 0);
    m_nLineCount = 0;
    for (uint32_t line = 1; line < 65536; ++line) {
      TargetAddress a{};
      if (CodeTarget()->LineToAddress(m_strFileName, line, &a)) m_nLineCount = line;
    }
    if (!m_nLineCount) return 0;
    // GetLineText depends on this flag: m_lineStarts has a single entry here, so indexing it by
    // line must not happen.
    m_bTextLoaded = 0;
    // The width LoadText would give for a longest line of 0 characters: 0 + 8 + 1.
    m_nLineWidth = 9;
  }
  // Moves the settings entry from the name asked for to the path found. It has to run while
  // m_strRequested still holds the old name, since the assignments below overwrite it.
  if (m_strRequested != found) s->RenameSrcEntry(m_strRequested.c_str(), found.c_str());
  {
    EngineLockGuard engine(EngineLock());
    // Tells the engine which path was found for this file name, under the lock like the other
    // engine calls here.
    symSetFoundSourcePath(m_strFileName.c_str(), found.c_str());
  }
  m_strFullPath = found;
  m_strRequested = found;
  m_strName = found;
  m_bFreshLoad = 1;
  // Comes after the file name is settled, because the unit is looked up by that name, and it drops
  // instructions decoded for an earlier load.
  BindUnit();
  // The IDE's modules learn of the file, with the caret line.
  DebInfoRecord rec{};
  std::snprintf(rec.path, sizeof rec.path, "%s", m_strRequested.c_str());
  CSrcView* v = GetView(-1);
  // The caret line is sent counted from 1. When no view exists yet, as on a first open, the line
  // is 1.
  rec.line = (v ? v->CaretLine() : 0) + 1;
  NotifyDebuggerInfo(kDebInfoSourceOpened, YiWord(&rec));
  return 1;
}

// The argument is not used: the title and the frame's name come from what OnOpenDocument stored,
// so this has to be called after a successful open.
void CSrcDoc::SetPathName(const char*) {
  // Titled with the file name when the debug information knows it, else
  // with the whole path.
  const std::string title = m_bHasDebugInfo ? m_strFileName : (m_strFullPath.empty() ? m_strFileName : m_strFullPath);
  SetTitle(QString::fromUtf8(title.c_str()));
  if (CCmnFrame* f = FirstFrame()) f->SetName(0, m_strFullPath.c_str());
}

// The cached instructions depend on which lines have code, so they are dropped whenever the link
// to the debug information is set anew.
void CSrcDoc::BindUnit() {
  m_bHasDebugInfo = fileHasUnit(m_strFileName) ? 1 : 0;
  ResetMemoryCache();
}

// From here on GetLineCode and LineOfAddress find nothing, so the rows lose their code, break and
// program counter marks until BindUnit runs again on the next open.
void CSrcDoc::UnbindUnit() {
  m_bHasDebugInfo = 0;
  ResetMemoryCache();
}

// A null name matches this document. Full names are compared exactly with the name asked for and
// the path found; the bare file name counts only with debug information, so "/other/main.c"
// matches a bound "main.c" but not an unbound one. Case is left to CSrcWndTemplate::FindDocument,
// which tries again without it.
int CSrcDoc::IsSameName(const char* name) {
  if (!name) return 1;
  const std::string n = name;
  const std::string part = fileNamePart(n);
  if (sameFile(n, m_strRequested) || sameFile(n, m_strFullPath)) return 1;
  if (m_bHasDebugInfo && sameFile(part, m_strFileName)) return 1;
  return 0;
}

// The callers pass -1 for the view to act on, and count up from 0 until they get null to visit the
// views in turn.
CSrcView* CSrcDoc::GetView(int n) {
  return PickView(*this, n, m_pCurrentView, [](QWidget* w) { return dynamic_cast<CSrcView*>(w); });
}

uint32_t CSrcDoc::LineOfOffset(size_t offset) const {
  if (m_lineStarts.size() < 2) return 0;
  const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end() - 1, offset);
  return uint32_t(std::max<ptrdiff_t>(0, (it - m_lineStarts.begin()) - 1));
}

std::string CSrcDoc::GetLineText(uint32_t line) const {
  if (line >= m_nLineCount) return std::string();
  if (!m_bTextLoaded) return std::string();
  const size_t a = m_lineStarts[line], b = m_lineStarts[line + 1];
  return m_text.substr(a, std::min(b - a, kSrcMaxLine));
}

bool CSrcDoc::GetLineCode(uint32_t line, TargetAddress* out) const {
  if (!m_bHasDebugInfo) return false;
  if (!CodeTarget()->LineToAddress(m_strFileName, line + 1, out)) return false;
  // The line's own code only: the address must start this line.
  std::string file;
  uint32_t back = 0;
  return CodeTarget()->LineOfAddress(*out, 0, &file, &back) && back == line + 1 &&
         sameFileNoCase(fileNamePart(file), m_strFileName);
}

// Gives the line counted from 0, or -1 when the address belongs to another file or to no line. An
// address in the middle of a line's code still gives that line, unlike in GetLineCode.
int64_t CSrcDoc::LineOfAddress(const TargetAddress& address) const {
  if (!m_bHasDebugInfo) return -1;
  std::string file;
  uint32_t line = 0;
  if (!lineOfAddress(address, &file, &line)) return -1;
  if (!sameFile(fileNamePart(file), m_strFileName) && !sameFileNoCase(fileNamePart(file), m_strFileName)) return -1;
  return int64_t(line) - 1;
}

// Bookmarks are looked up by path and a line counted from 1, and need no code. The other marks
// appear only on a line with code of its own.
uint32_t CSrcDoc::GetRowFlags(uint32_t line) const {
  uint32_t flags = 0;
  if (const CDebSetting* s = DebSettings(); s && CDebSetting::GetSrcMarkAt(s->GetSrcMarkList(m_strRequested), line + 1))
    flags |= kSrcRowBookmark;
  TargetAddress code{};
  if (GetLineCode(line, &code)) {
    flags |= kSrcRowCode;
    TargetAddress pc{};
    // Compared by line, not by address, so the line stays marked while the program counter stands
    // on a later instruction of it.
    if (CodeReadPc(&pc) && LineOfAddress(pc) == int64_t(line)) flags |= kSrcRowPc;
    uint32_t hardware = 0;
    const int state = CodeTarget()->BreakState(code, &hardware);
    if (state == -1) flags |= kSrcRowBreakOff;
    else if (state == 1) flags |= hardware ? kSrcRowBreakHw : kSrcRowBreakSw;
  }
  return flags;
}

// Both caches go together: the decoded rows are made from bytes read through m_code, and keeping
// one would show old instructions over new memory. Being const, it can run from the display code
// as well.
void CSrcDoc::ResetMemoryCache() const {
  m_code.Reset();
  m_instrCache.clear();
}

// The limit shortens the returned copy, not the cached one, so a later call with a larger limit
// needs no new decoding. A line without code gives an empty list and is not cached.
std::vector<CSrcDoc::Instr> CSrcDoc::GetLineInstrs(uint32_t line, size_t limit) const {
  // A line is decoded once (up to 129 instructions) while it stays cached.
  constexpr size_t kLineInstrs = 129;
  const auto take = [limit](const std::vector<Instr>& all) {
    return std::vector<Instr>(all.begin(), all.begin() + long(std::min(limit, all.size())));
  };
  const auto cached = m_instrCache.find(line);
  if (cached != m_instrCache.end()) return take(cached->second);
  std::vector<Instr> out;
  TargetAddress a{};
  if (!GetLineCode(line, &a)) return out;
  // The line's code runs until an address starts another line (or leaves
  // the unit).
  while (out.size() < kLineInstrs) {
    // The first address needs no check, since GetLineCode has just proved that it starts this
    // line.
    if (!out.empty()) {
      std::string file;
      uint32_t at = 0;
      if (!CodeTarget()->LineOfAddress(a, 1, &file, &at) || at != line + 1) break;
    }
    uint8_t bytes[6] = {};
    std::string text;
    uint32_t length = 0;
    // Fewer than 6 bytes may arrive; the number is passed on to the disassembler so that it knows
    // how many are valid.
    const uint32_t got = m_code.Read(bytes, a, 6);
    if (got == 0) {
      // Code that cannot be read: the line shows no instructions at all.
      out.clear();
      break;
    }
    const bool decoded = CodeTarget()->Disassemble(a, bytes, got, &text, &length);
    if (!decoded) {
      text = "???";
      length = 0;
    }
    char field[17];
    // Fills eight places of two characters, blank beyond the instruction's length, so the text
    // after them lines up: two bytes give four digits and twelve blanks. Each step writes a
    // terminator that the next one overwrites, hence the 17 characters. The index is held below 6
    // because bytes has no more.
    for (uint32_t i = 0; i < 8; ++i) std::snprintf(field + 2 * i, 3, i < length ? "%02X" : "  ", bytes[i < 6 ? i : 0]);
    char row[2100];
    std::snprintf(row, sizeof row, "%08lX: %s %s", static_cast<unsigned long>(a.offset), field, text.c_str());
    out.push_back(Instr{a.offset, row});
    // Undecodable code is stepped over two bytes at a time. The sum is made in 64 bits so that the
    // end of the address space shows: 0xFFFFFFFE + 2 is 0x100000000, which ends the loop instead
    // of going on at 0.
    const uint64_t next = uint64_t(a.offset) + (decoded ? length : 2);
    if (next > 0xFFFFFFFFull) break;
    a.offset = uint32_t(next);
  }
  // The cache is emptied as a whole at 256 lines, which bounds its size without tracking use. An
  // empty result for unreadable code is stored too and stays until ResetMemoryCache.
  if (m_instrCache.size() >= 256) m_instrCache.clear();
  m_instrCache[line] = out;
  return take(out);
}

// Marks one instruction row. The program counter must equal the address here, so of a line's
// several instructions only the current one is marked, while GetRowFlags marks the whole line.
uint32_t CSrcDoc::GetInstrFlags(uint32_t address) const {
  uint32_t flags = kSrcRowCode;
  TargetAddress a{};
  a.offset = address;
  TargetAddress pc{};
  if (CodeReadPc(&pc) && pc.offset == address) flags |= kSrcRowPc;
  uint32_t hardware = 0;
  const int state = CodeTarget()->BreakState(a, &hardware);
  if (state == -1) flags |= kSrcRowBreakOff;
  else if (state == 1) flags |= hardware ? kSrcRowBreakHw : kSrcRowBreakSw;
  return flags;
}

void CSrcDoc::RedrawAll() {
  for (int i = 0; CSrcView* v = GetView(i); ++i) v->Refill();
}

int CSrcDoc::GoToLine(uint32_t line, int activate) {
  CSrcView* v = GetView(-1);
  if (!v) return 0;
  if (line == 0 || line > m_nLineCount) {
    v->Refill();
    return 0;
  }
  v->SetCaret(line - 1);
  v->BackUpToThird(line - 1);
  if (activate) ActivateFrames();
  v->Refill();
  return 1;
}

int CSrcDoc::GoToAddress(const TargetAddress& address, int activate) {
  const int64_t line = LineOfAddress(address);
  if (line < 0) return 0;
  if (uint32_t(line) >= m_nLineCount) {
    GoToLine(m_nLineCount, activate);
    return 0;
  }
  return GoToLine(uint32_t(line) + 1, activate);
}

// Moves to the program counter if it lies in this file, then refills the views in either case, so
// that a file the program has left loses its old mark. The result is what the refill of the
// current view returned; onPcChanged stops at the first document where it is not 0.
int CSrcDoc::ShowPc(const TargetAddress& pc) {
  if (m_bHasDebugInfo && LineOfAddress(pc) >= 0) {
    CDebSetting* s = DebSettings();
    GoToAddress(pc, s && s->srcActiveMode);
  }
  int shown = 0;
  for (int i = 0; CSrcView* v = GetView(i); ++i) {
    const int pcRow = v->Refill();
    if (v == GetView(-1)) shown = pcRow;
  }
  return shown;
}

// Returns 1 for a request that was carried out and 0 for one that failed or is unknown. The
// template combines these results over the documents.
int CSrcDoc::Update(DebWndRequest* r) {
  if (!r) return 1;
  switch (r->nCode) {
    case 0: case 10: case 14: case 37:
      RedrawAll();
      return 1;
    // The parameter of the open arrives in pExtra. Bit 2 is tested first, so a parameter of 3, as
    // onPcChanged sends it, goes to the line in addr2.offset.
    case 2: {
      auto* param = static_cast<DebWndRequest*>(r->pExtra);
      if (!param) return 0;
      if (param->nCode & 2) return GoToLine(param->addr2.offset, 1);
      if (param->nCode & 4) return GoToAddress(param->addr2, 1);
      return 0;
    }
    case 3:
      return GoToAddress(r->addr, 1);
    case 4:
      return GoToLine(r->nValue, 1);
    case 6: {
      // A program was loaded: the file is read again in place.
      if (CDebWndTemplateQt* t = Template()) t->ClearOpenParam();
      // A copy is needed because OnOpenDocument assigns m_strRequested while it still uses the
      // name it was given.
      const std::string name = m_strRequested;
      if (!OnOpenDocument(name.c_str())) {
        // The close is queued, so the frame and this document are not torn down while this method
        // is still running. With the frame as the context object, Qt drops the call if the frame
        // is gone by then.
        if (CCmnFrame* f = FirstFrame()) QMetaObject::invokeMethod(f, [f] { f->close(); }, Qt::QueuedConnection);
        return 1;
      }
      SetPathName(name.c_str());
      m_bFreshLoad = 0;
      for (int i = 0; CSrcView* v = GetView(i); ++i) {
        if (v->TopLine() >= m_nLineCount) v->SetTop(m_nLineCount ? m_nLineCount - 1 : 0);
        if (v->CaretLine() >= m_nLineCount) v->SetCaret(m_nLineCount ? m_nLineCount - 1 : 0);
      }
      RedrawAll();
      return 1;
    }
    case 9:
      GoToAddress(r->addr, 1);
      RedrawAll();
      return 1;
    // Memory may have changed: the caches go first, or the redraw would use the old bytes.
    case 11:
      ResetMemoryCache();
      RedrawAll();
      return 1;
    case 23:
      // A new tab size (the settings hold it): the rows again.
      RedrawAll();
      return 1;
    default:
      return 0;
  }
}

int CSrcDoc::Execute(DebWndRequest* r) {
  if (!r) return 0;
  if (r->nCode == 20) {
    // A code break at the start of the address's line in this file.
    const int64_t line = LineOfAddress(r->addr);
    if (line >= 0) {
      TargetAddress a = r->addr;
      CSrcView* v = GetView(0);
      // With the source-only display the break moves to the start of the line. In another display
      // mode it stays at the address given, which may be an instruction inside the line.
      if (v && v->DisplayMode() == kSrcOnly) GetLineCode(uint32_t(line), &a);
      EngineLockGuard engine(EngineLock());
      // A break that cannot be set leaves no error for a later ErrorsShow, and the request still
      // counts as done.
      if (ubSetBreakAt(&a) != 0) dbgClearErrors();
    }
    return 1;
  }
  // The font is stored for this file under its path, then taken over by the document itself. A
  // null face is stored as an empty one.
  if (r->nCode == 6) {
    if (CDebSetting* s = DebSettings()) s->SetWndFont(kWndSource, int(r->nValue2), r->pszText ? r->pszText : "", m_strRequested.c_str());
    m_nFontSize = int32_t(r->nValue2);
    m_szFontFace = r->pszText ? r->pszText : "";
    RedrawAll();
    return 1;
  }
  if (r->nCode == 7) {
    RedrawAll();
    return 1;
  }
  return 0;
}

int CSrcDoc::Query(DebWndRequest* r) {
  CSrcView* v = GetView(-1);
  if (!r || !v) return 0;
  switch (r->nCode) {
    case 2: {
      // The selection into the caller's buffer (2048 characters and the end).
      const std::string text = v->SelectedText();
      if (text.empty() || !r->pszText) return 0;
      std::memcpy(r->pszText, text.data(), text.size());
      r->pszText[text.size()] = 0;
      return 1;
    }
    case 3:
      r->nValue = v->CaretLine() + 1;
      return 1;
    // Answers with an address only when the caret's line has code of its own, not with that of a
    // neighbouring line.
    case 4: case 33: {
      TargetAddress a{};
      if (!GetLineCode(v->CaretLine(), &a)) return 0;
      r->addr = a;
      return 1;
    }
    case 9:
      if (CDebSetting* s = DebSettings()) r->nValue = uint32_t(s->GetTabSize());
      return 1;
    case 18:
      // The window dump of both panes to the command window.
      for (int i = 0; CSrcView* pane = GetView(i); ++i) OutputLinesToCmdWindow(pane->DumpText());
      return 1;
    case 12: {
      // The edit-property sheet on the source page.
      RunEditPropertySheet(kPropSource, 8148, std::string());
      return 1;
    }
    default:
      return 0;
  }
}

// Stores the display mode and the first visible line, counted from 1, under the document's path.
// This is the same key that RenameSrcEntry moves when a file is found elsewhere.
int CSrcDoc::SaveState() {
  CSrcView* v = GetView(-1);
  CDebSetting* s = DebSettings();
  if (!v || !s) return 0;
  DebSrcWndState state;
  state.mode = v->DisplayMode();
  state.line = v->TopLine() + 1;
  s->SaveWndInfo(kWndSource, m_strRequested.c_str(), state);
  return 0;
}

// ---- Activation list ---------------------------------------------------------------------------

namespace {

// The activated source views, the latest at the back. NoteSrcViewActivation keeps a view from
// appearing twice; the list does not own the views.
std::vector<CSrcView*>& activations() {
  static std::vector<CSrcView*> list;
  return list;
}
// Set from outside through SetDisasmFocusFlag and cleared when a source view is activated, so it
// tells which of the two was focused last.
int g_disasmFocus = 0;

}  // namespace

CSrcView* GetLastActiveSrcView() { return activations().empty() ? nullptr : activations().back(); }

// The view is removed first in either case, so activating it again moves it to the back: A, B, C
// becomes B, C, A. With active 0 it just leaves the list, and the view before it becomes the last
// active one.
void NoteSrcViewActivation(CSrcView* view, int active) {
  auto& list = activations();
  list.erase(std::remove(list.begin(), list.end(), view), list.end());
  if (!active || !view) return;
  list.push_back(view);
  if (CSrcDoc* d = view->GetDocument()) {
    d->SetCurrentView(view);
    EngineLockGuard engine(EngineLock());
    // The template's Update falls back on this default when a line request names no file. With
    // debug information the bare file name is given, else the path.
    symSetDefaultSource(d->HasDebugInfo() ? d->FileName().c_str() : d->RequestedName().c_str());
  }
  g_disasmFocus = 0;
}

void SetDisasmFocusFlag(int value) { g_disasmFocus = value; }

// The focused disassembly window wins with 0. Otherwise the last active source view gives its own
// mode, and without one stepping goes by source lines.
int GetSourceStepMode() {
  if (g_disasmFocus) return 0;
  CSrcView* v = GetLastActiveSrcView();
  return v ? v->DisplayMode() : kSrcOnly;
}

int IsSourceStep() { return GetSourceStepMode() == kSrcOnly ? 1 : 0; }

// Only asks, without scrolling or opening: 1 means that the current view of the bound document
// already shows the line.
int ShowAddressInSource(const TargetAddress& address) {
  std::string file;
  uint32_t line = 0;
  if (!lineOfAddress(address, &file, &line)) return 0;
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndSource);
  auto* d = t ? dynamic_cast<CSrcDoc*>(t->FindDocument(file.c_str())) : nullptr;
  CSrcView* v = d && d->HasDebugInfo() ? d->GetView(-1) : nullptr;
  return v && v->IsLineVisible(line - 1) ? 1 : 0;
}

// Unless several source windows are allowed, the last active one makes room. It is called just
// before a new window opens, so the display keeps to one.
void CloseLastSrcWindowUnlessMulti() {
  CDebSetting* s = DebSettings();
  if (!s || s->GetSrcMultiMode()) return;
  CSrcView* v = GetLastActiveSrcView();
  CCmnFrame* f = v ? FrameOfView(v) : nullptr;
  if (f) f->CloseFrame();
}

// ---- CSrcWndTemplate ---------------------------------------------------------------------------

DebWndClasses SrcWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CSrcDoc; };
  c.frame = [] { return new CSrcFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CSrcDoc*>(d);
    return doc ? new CSrcView(doc) : nullptr;
  };
  return c;
}

CSrcWndTemplate::CSrcWndTemplate() : CDebWndTemplateQt(kWndSource, SrcWndClasses()) {}

// The list outlives the template, so it is emptied here; GetLastActiveSrcView then returns null
// and not a view of a closed window.
CSrcWndTemplate::~CSrcWndTemplate() { activations().clear(); }

// Builds a new list on each call, so a caller can open or close windows inside its loop without
// changing the list it walks.
std::vector<CSrcDoc*> CSrcWndTemplate::docs() {
  std::vector<CSrcDoc*> out;
  if (DocTemplate())
    for (CCmnDoc* d : DocTemplate()->Documents())
      if (auto* s = dynamic_cast<CSrcDoc*>(d)) out.push_back(s);
  return out;
}

// A null name means the document of the last active view, then whatever the base class picks. A
// name is tried exactly over the documents first, so two files that differ only in case are told
// apart while both are open.
CCmnDoc* CSrcWndTemplate::FindDocument(const char* name) {
  if (!name) {
    CSrcView* v = GetLastActiveSrcView();
    if (v) return v->GetDocument();
    return CDebWndTemplateQt::FindDocument(nullptr);
  }
  if (CCmnDoc* d = CDebWndTemplateQt::FindDocument(name)) return d;
  // Without an exact match, the same name without regard to case.
  const std::string n = name;
  for (CSrcDoc* d : docs())
    if (sameFileNoCase(n, d->RequestedName()) ||
        (d->HasDebugInfo() && sameFileNoCase(fileNamePart(n), d->FileName())))
      return d;
  return nullptr;
}

void CSrcWndTemplate::Close(const char* name) {
  if (name) return CDebWndTemplateQt::Close(name);
  // Every source window.
  for (CSrcDoc* d : docs())
    if (CCmnFrame* f = d->FirstFrame()) f->CloseFrame();
}

// Cuts the documents off from the debug information but leaves them open with their text. They are
// bound again when OnOpenDocument next runs.
void CSrcWndTemplate::ResetAllUnits() {
  for (CSrcDoc* d : docs()) d->UnbindUnit();
}

// Closes before it opens, so the callers look for an open document first and read what they need
// from the last active view before calling.
int CSrcWndTemplate::openAt(const std::string& file, DebWndRequest* param) {
  CloseLastSrcWindowUnlessMulti();
  return Open(0, file.c_str(), param);
}

// Tries the open documents, then opens the file of the address at its line, and hands an address
// without a source line to the disassembly window.
int CSrcWndTemplate::onPcChanged(const TargetAddress& pc) {
  for (CSrcDoc* d : docs())
    if (d->ShowPc(pc)) return 1;
  std::string file;
  uint32_t line = 0;
  CDebCore* core = GetDebCore();
  if (!lineOfAddress(pc, &file, &line)) {
    DebWndRequest r;
    r.nCode = 26;
    r.addr = pc;
    CDebWndTemplate* asmT = core ? core->winUpdater.Template(kWndDisasm) : nullptr;
    return asmT ? asmT->Update(&r) : 0;
  }
  DebWndRequest param;
  param.nCode = 3;
  // Has to be read before openAt, which may close the very view that GetSourceStepMode asks for
  // its mode.
  param.addr.offset = uint32_t(GetSourceStepMode() == kSrcMixed ? kSrcMixed : kSrcOnly);
  param.addr2.offset = line;
  if (!openAt(file, &param)) return 0;
  if (auto* d = dynamic_cast<CSrcDoc*>(FindDocument(file.c_str()))) d->ShowPc(pc);
  return 1;
}

// Without a connection there is nothing to show, and the request counts as done. A null request is
// replaced by a default one, so the cases below can read r freely.
int CSrcWndTemplate::Update(DebWndRequest* r) {
  CDebCore* core = GetDebCore();
  if (!core || !core->IsConnected()) return 1;
  DebWndRequest plain;
  if (!r) r = &plain;
  // Windows of other classes (a test probe) take the plain routing.
  if (docs().empty() && CDebWndTemplateQt::FindDocument(nullptr)) return CDebWndTemplateQt::Update(r);
  CSrcView* last = GetLastActiveSrcView();
  CSrcDoc* lastDoc = last ? last->GetDocument() : nullptr;
  switch (r->nCode) {
    case 0:
      return lastDoc ? lastDoc->Update(r) : 1;
    // Goes to the address in its source window, opening one if needed. If the address has no line,
    // or the window cannot be opened or refuses it, the disassembly window opens there instead.
    case 3: {
      std::string file;
      uint32_t line = 0;
      int result = 0;
      if (lineOfAddress(r->addr, &file, &line)) {
        CCmnDoc* d = FindDocument(file.c_str());
        if (!d) {
          DebWndRequest param;
          param.nCode = 4;
          param.addr2 = r->addr;
          openAt(file, &param);
          d = FindDocument(file.c_str());
        }
        if (d) result = d->Update(r);
      }
      if (!result) {
        DebWndRequest param;
        param.nCode = 4;
        param.addr2 = r->addr;
        if (CDebWndTemplate* a = core->winUpdater.Template(kWndDisasm)) result = a->Open(0, nullptr, &param);
      }
      return result;
    }
    // The file comes from the request only if both pointers are set; otherwise it is the engine's
    // default source, copied while the lock is held. Without either the request fails.
    case 4: {
      std::string file;
      if (r->pszText && r->pszLine) file = r->pszLine;
      else {
        EngineLockGuard engine(EngineLock());
        if (const char* def = symGetDefaultSource()) file = def;
      }
      if (file.empty()) return 0;
      if (CCmnDoc* d = FindDocument(file.c_str())) return d->Update(r);
      DebWndRequest param;
      param.nCode = 2;
      param.addr2.offset = r->nValue;
      return openAt(file, &param);
    }
    case 6: {
      int result = 1;
      for (CSrcDoc* d : docs())
        if (!d->Update(r)) result = 0;
      // A new program shows its program counter: the source at its line,
      // else the disassembly there.
      bool fresh = false;
      {
        EngineLockGuard engine(EngineLock());
        // Reloading the documents is enough unless the engine reports a new program; only then is
        // the program counter shown.
        fresh = ldGetChangeInfo() == 1;
      }
      if (!fresh) return result;
      TargetAddress pc{};
      if (!CodeReadPc(&pc)) return 0;
      std::string file;
      uint32_t line = 0;
      DebWndRequest param;
      if (lineOfAddress(pc, &file, &line)) {
        param.nCode = 2;
        param.addr2.offset = line;
        if (!openAt(file, &param)) return 0;
        return result;
      }
      param.nCode = 4;
      param.addr2 = pc;
      CDebWndTemplate* a = core->winUpdater.Template(kWndDisasm);
      return a && a->Open(0, nullptr, &param) ? result : 0;
    }
    case 7: {
      TargetAddress pc{};
      if (!CodeReadPc(&pc)) return 0;
      return onPcChanged(pc);
    }
    case 8:
      return 1;
    case 9: {
      // The selected frame: the documents move there; none accepting it,
      // the file's window opens at the line, else the disassembly.
      DebWndRequest scope;
      scope.nCode = 9;
      {
        EngineLockGuard engine(EngineLock());
        const int selected = stkGetCurrentFrame(&scope.addr);
        dbgClearErrors();
        if (selected != 1) return 0;
      }
      int accepted = 0;
      // Asked by line first, because Update answers 1 to this code even if the address lies in
      // another file.
      for (CSrcDoc* d : docs())
        if (d->LineOfAddress(scope.addr) >= 0 && d->Update(&scope)) accepted = 1;
      if (accepted) return 1;
      std::string file;
      uint32_t line = 0;
      DebWndRequest param;
      if (lineOfAddress(scope.addr, &file, &line)) {
        param.nCode = 2;
        param.addr2.offset = line;
        return openAt(file, &param);
      }
      param.nCode = 4;
      param.addr2 = scope.addr;
      CDebWndTemplate* a = core->winUpdater.Template(kWndDisasm);
      return a ? a->Open(0, nullptr, &param) : 0;
    }
    case 14: {
      std::string file;
      uint32_t line = 0;
      if (lineOfAddress(r->addr, &file, &line)) {
        if (auto* d = dynamic_cast<CSrcDoc*>(FindDocument(file.c_str()))) {
          // A copy is changed, since the request itself still goes to the documents below as a
          // redraw. The source-only display is sent to the line, another mode to the exact
          // address.
          DebWndRequest copy = *r;
          CSrcView* v = d->GetView(0);
          if (v && v->DisplayMode() == kSrcOnly) {
            copy.nCode = 4;
            copy.nValue = line;
            copy.pszText = nullptr;
          } else {
            copy.nCode = 3;
          }
          d->Update(&copy);
        } else {
          DebWndRequest param;
          param.nCode = 4;
          param.addr2 = r->addr;
          openAt(file, &param);
        }
      }
      int result = 1;
      for (CSrcDoc* d : docs())
        if (!d->Update(r)) result = 0;
      return result;
    }
    case 24:
      if (last) last->SetDisplayMode(-1);
      return 1;
    // Goes to the open documents in turn; one refusal makes the result 0, and with no documents it
    // is 1.
    default: {
      int result = 1;
      for (CSrcDoc* d : docs())
        if (!d->Update(r)) result = 0;
      return result;
    }
  }
}

int CSrcWndTemplate::Execute(DebWndRequest* r) {
  int result = 1;
  for (CSrcDoc* d : docs())
    if (!d->Execute(r)) result = 0;
  return result;
}

int CSrcWndTemplate::Query(DebWndRequest* r) {
  if (r && r->nCode == 1) {
    CCmnDoc* d = FindDocument(r->pszText);
    return d ? d->SaveState() : 0;
  }
  CSrcView* last = GetLastActiveSrcView();
  // The step unit: the disassembly window focused last answers even with
  // no source window open.
  if (r && r->nCode == 10 && (last || !IsSourceStep())) {
    r->nValue = IsSourceStep() ? 1 : 2;
    return 1;
  }
  if (!last) return 0;
  CSrcDoc* d = last->GetDocument();
  if (!r) return d->Query(r);
  switch (r->nCode) {
    // Reaching this point already proves that there is an active source view, which is the whole
    // answer.
    case 11:
      return 1;
    case 23:
      // Positions count the documents from 1; 0 ends the enumeration.
      r->nValue = docs().empty() ? 0 : 1;
      return 1;
    case 24: {
      const std::vector<CSrcDoc*> all = docs();
      // The caller passes the position back until it gets 0. With three documents, 1 returns the
      // first name and 2, then 2 gives 3, and 3 gives 0. The name points into the document, so it
      // holds only while that document keeps its path.
      if (r->nValue == 0 || r->nValue > all.size()) return 0;
      CSrcDoc* at = all[r->nValue - 1];
      r->nValue = r->nValue < all.size() ? r->nValue + 1 : 0;
      r->pszText = const_cast<char*>(at->RequestedName().c_str());
      return 1;
    }
    case 25: {
      const int kind = GetDebCore() ? GetDebCore()->winUpdater.WinMgrGetActiveKind() : -1;
      if (kind < 0 || (uint32_t(kind) & 0xF000) != 0x2000) return 0;
      r->pszText = const_cast<char*>(d->RequestedName().c_str());
      return 1;
    }
    default:
      return d->Query(r);
  }
}
