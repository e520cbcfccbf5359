// The bookmark store of the debug settings: source bookmarks by file and
// line with the index of their anchors, coloured memory marks in start
// order that never overlap, and the moves of anchored marks after a new
// load. The "Book Mark" section's reader and writer (deb_setting.cpp) fill
// and walk this store.
#include <algorithm>
#include <cstdio>

#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/setup_text.h"
#include "kzdbg/value_field.h"
#include "kzdbg/var_engine.h"
#include "kzdbg/wnd_layout.h"
#include "symbols/enumerate.h"
#include "symbols/sources.h"

// ---- The real engine's answers -------------------------------------------------------------

namespace {

// As an address field evaluates it (the command language's evaluator).
int bmEvalAddress(const char* text, TargetAddress* out) {
  EngineLockGuard engine(EngineLock());
  CExprValue field;
  // On failure the output keeps its old value; the callers in the mark code run ErrorClear
  // afterwards, so a text that does not evaluate is not left as a pending error.
  if (field.ExprValueSetText(text) != 0) return 0;
  *out = field.ExprValueGetAddress();
  return 1;
}

// The label defined at the address, else the enclosing function with the
// offset into it ("main+H'0000000C"): texts the evaluator reads back in a
// program built again.
std::string bmPositionText(const TargetAddress& address) {
  EngineLockGuard engine(EngineLock());
  char label[600] = "";
  if (symLabelAt(&address, label, sizeof label) && label[0]) return label;
  SymbolName scope{};
  if (!symFunctionScopeOfAddress(&address, &scope) || !scope.functionName) return std::string();
  const std::string function = scope.functionName;
  TargetAddress start{};
  // A start above the address would make the unsigned offset wrap round, so no text is given and
  // the mark gets no anchor.
  if (exprTextToAddress(function.c_str(), &start) != 0 || start.offset > address.offset) return std::string();
  if (start.offset == address.offset) return function;
  return function + "+" + SetupFormatAddress(address.offset - start.offset);
}

// The outputs are written only when a line with a file name was found.
int bmLineOfAddress(const TargetAddress& address, std::string* file, uint32_t* line) {
  EngineLockGuard engine(EngineLock());
  SourcePosition p{};
  if (!symFindLineOfAddress(&p, &address, 0) || !p.fileName) return 0;
  *file = p.fileName;
  *line = p.line;
  return 1;
}

std::string bmSourcePath(const std::string& name) {
  EngineLockGuard engine(EngineLock());
  char found[521] = "";
  // A name the source search does not find is used as given, then made absolute against the base
  // folder like a found one.
  const std::string path = srcFindFile(name.c_str(), found) ? std::string(found) : name;
  const char* base = srcGetBaseDir();
  return WndMakeAbsolutePath(path, base ? base : "");
}

// Adds the name to the variable engine as a temporary item, just long enough to ask for its
// address, and frees it on success and failure alike. Fails for a name whose kind is outside 1 to
// 5.
int bmVariableRange(const char* name, TargetAddress* address, uint32_t* size) {
  CDebCore* core = GetDebCore();
  if (!core) return 0;
  EngineLockGuard engine(EngineLock());
  CVarEngine& v = core->varEngine;
  uint32_t flags = kVarModeObject;
  const int n = v.VarEngineAddItem(name, &flags, nullptr);
  const uint32_t kind = (flags & kVarKindMask) >> 16;
  int ok = 0;
  if (kind >= 1 && kind <= 5 && v.VarEngineGetAddress(n, flags, address)) {
    uint32_t bytes = 0;
    // A size that cannot be evaluated is reported as 0 and is no failure; RefreshMemMarks then
    // marks the start address alone.
    const std::string sizeText = "sizeof(" + std::string(name) + ")";
    *size = exprEvaluateU32(sizeText.c_str(), &bytes) == 0 ? bytes : 0;
    ok = 1;
  }
  v.VarEngineFreeItem(n);
  return ok;
}

int bmProgramLoaded() {
  CDebCore* core = GetDebCore();
  return core && core->varEngine.Loaded() ? 1 : 0;
}

// The entries are matched by position, so their order must follow the members of BookmarkEngine.
const BookmarkEngine kRealEngine = {bmEvalAddress, bmPositionText, bmLineOfAddress,
                                    bmSourcePath,  bmVariableRange, bmProgramLoaded};
BookmarkEngine g_bmEngine = kRealEngine;

std::string bmFileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Both ends are inclusive: a mark 0x100..0x10F overlaps a range starting at 0x10F but not one
// starting at 0x110.
bool bmOverlaps(const MemMark& m, uint32_t start, uint32_t end) { return m.start.offset <= end && start <= m.end; }

}  // namespace

BookmarkEngine& BookmarkEngineOf() { return g_bmEngine; }

void SetBookmarkEngine(const BookmarkEngine* engine) {
  // Starting from the real engine means that a null entry gets the real answer, not one left from
  // an earlier call; a null engine restores all of them.
  g_bmEngine = kRealEngine;
  if (!engine) return;
  if (engine->evalAddress) g_bmEngine.evalAddress = engine->evalAddress;
  if (engine->positionText) g_bmEngine.positionText = engine->positionText;
  if (engine->lineOfAddress) g_bmEngine.lineOfAddress = engine->lineOfAddress;
  if (engine->sourcePath) g_bmEngine.sourcePath = engine->sourcePath;
  if (engine->variableRange) g_bmEngine.variableRange = engine->variableRange;
  if (engine->programLoaded) g_bmEngine.programLoaded = engine->programLoaded;
}

// ---- Source bookmarks ----------------------------------------------------------------------

SrcMarkMap::iterator CDebSetting::findSrcMarkFile(const std::string& file) {
  // The exact key is tried first; the scan over all files then finds an entry whose spelling
  // differs but which SetupSameText takes as the same.
  auto it = srcMarks_.find(file);
  if (it != srcMarks_.end()) return it;
  return std::find_if(srcMarks_.begin(), srcMarks_.end(), [&](const auto& e) { return SetupSameText(e.first, file); });
}

SrcMarkMap::const_iterator CDebSetting::findSrcMarkFile(const std::string& file) const {
  return const_cast<CDebSetting*>(this)->findSrcMarkFile(file);
}

SrcMarkList* CDebSetting::GetSrcMarkList(const std::string& file) {
  auto it = findSrcMarkFile(file);
  return it == srcMarks_.end() ? nullptr : &it->second;
}

const SrcMarkList* CDebSetting::GetSrcMarkList(const std::string& file) const {
  auto it = findSrcMarkFile(file);
  return it == srcMarks_.end() ? nullptr : &it->second;
}

SrcMarkList* CDebSetting::GetOrAddSrcMarkList(const std::string& file) {
  // Looking up through SetupSameText before using operator[] keeps one file from getting a second
  // entry under another spelling. The new list stays in the map even if the caller adds nothing.
  if (SrcMarkList* list = GetSrcMarkList(file)) return list;
  return &srcMarks_[file];
}

namespace {
// The two comparisons differ in argument order because lower_bound passes the element first and
// upper_bound the value first. Both need the list in line order.
auto bmLineLess = [](const SrcMark& m, uint32_t line) { return m.line < line; };
auto bmLineGreater = [](uint32_t line, const SrcMark& m) { return line < m.line; };
}  // namespace

// With several marks on the line the first is returned. The pointer leads into the list and holds
// only until the list changes.
const SrcMark* CDebSetting::GetSrcMarkAt(const SrcMarkList* list, uint32_t line) {
  if (!list) return nullptr;
  auto it = std::lower_bound(list->begin(), list->end(), line, bmLineLess);
  return it != list->end() && it->line == line ? &*it : nullptr;
}

const SrcMark* CDebSetting::GetNextSrcMark(const SrcMarkList* list, uint32_t line) {
  if (!list) return nullptr;
  auto it = std::upper_bound(list->begin(), list->end(), line, bmLineGreater);
  return it != list->end() ? &*it : nullptr;
}

const SrcMark* CDebSetting::GetPrevSrcMark(const SrcMarkList* list, uint32_t line) {
  if (!list) return nullptr;
  auto it = std::lower_bound(list->begin(), list->end(), line, bmLineLess);
  return it != list->begin() ? &*(it - 1) : nullptr;
}

// Returns the index of the new mark, or -1 without a list. With sorted 0 the mark goes to the end,
// so the caller must add in rising line order or the binary searches fail.
int CDebSetting::AddSrcMark(SrcMarkList* list, const std::string& file, const std::string& label, uint32_t line,
                            const std::string& anchor, int sorted) {
  if (!list) return -1;
  SrcMark mark{label, file, line, anchor};
  // Upper bound places a new mark behind those already on the same line.
  auto at = sorted ? std::upper_bound(list->begin(), list->end(), line, bmLineGreater) : list->end();
  at = list->insert(at, mark);
  // The index holds a full copy of the mark, so a later change to the mark must renew the copy
  // too.
  if (!anchor.empty()) srcAnchors_.emplace(anchor, mark);
  return int(at - list->begin());
}

// With keep set an existing mark stays, so the call can only add; otherwise a second call removes
// all marks on the line.
void CDebSetting::ToggleSrcMark(const std::string& file, uint32_t line, int keep) {
  SrcMarkList* list = GetOrAddSrcMarkList(file);
  if (!list) return;
  if (!GetSrcMarkAt(list, line)) {
    const std::string position = bmFileNamePart(file) + "$" + std::to_string(line);
    std::string anchor;
    TargetAddress address{};
    if (g_bmEngine.evalAddress(position.c_str(), &address)) anchor = g_bmEngine.positionText(address);
    ErrorClear();
    AddSrcMark(list, file, anchor.empty() ? position : anchor, line, anchor, 1);
    return;
  }
  if (keep) return;
  RemoveSrcMarksAt(list, line, nullptr, nullptr);
  // Dropping the entry of a file without marks keeps the walks over files from stopping at it. The
  // list pointer is dead after this.
  if (list->empty()) RemoveSrcMarksOfFile(file);
}

void CDebSetting::dropSrcAnchor(const SrcMark& mark) {
  if (mark.anchor.empty()) return;
  // Several marks can share an anchor, so the whole mark is compared and one entry is removed. The
  // mark must still hold the values it was indexed with.
  auto [from, to] = srcAnchors_.equal_range(mark.anchor);
  for (auto it = from; it != to; ++it)
    if (it->second == mark) {
      srcAnchors_.erase(it);
      return;
    }
}

namespace {
// The bookmark on the line with the label and anchor (null: empty).
SrcMarkList::iterator bmFindLabelled(SrcMarkList& list, uint32_t line, const std::string& label, const char* anchor) {
  const std::string wanted = anchor ? anchor : "";
  for (auto it = std::lower_bound(list.begin(), list.end(), line, bmLineLess); it != list.end() && it->line == line;
       ++it)
    if (it->label == label && it->anchor == wanted) return it;
  return list.end();
}
}  // namespace

// With a label, removes one mark whose label and anchor both match; with a null label, every mark
// on the line. An emptied list stays in the map, and dropping it is left to the caller.
void CDebSetting::RemoveSrcMarksAt(SrcMarkList* list, uint32_t line, const char* label, const char* anchor) {
  if (!list) return;
  if (label) {
    auto it = bmFindLabelled(*list, line, label, anchor);
    if (it == list->end()) return;
    dropSrcAnchor(*it);
    list->erase(it);
    return;
  }
  auto from = std::lower_bound(list->begin(), list->end(), line, bmLineLess);
  auto to = std::upper_bound(from, list->end(), line, bmLineGreater);
  // The index entries go first, while the marks they are compared with still exist.
  for (auto it = to; it != from;) dropSrcAnchor(*--it);
  list->erase(from, to);
}

void CDebSetting::RemoveSrcMark(const std::string& file, uint32_t line, const char* label, const char* anchor) {
  auto it = findSrcMarkFile(file);
  if (it == srcMarks_.end()) return;
  RemoveSrcMarksAt(&it->second, line, label, anchor);
  if (it->second.empty()) srcMarks_.erase(it);
}

int CDebSetting::RenameSrcMark(const std::string& file, uint32_t line, const std::string& label, const char* anchor,
                               const std::string& newLabel) {
  SrcMarkList* list = GetSrcMarkList(file);
  if (!list) return 0;
  auto it = bmFindLabelled(*list, line, label, anchor);
  if (it == list->end()) return 0;
  // The index entry must go before the label changes: a stale copy would no longer match the mark,
  // and RefreshSrcMarks could then add a second mark under the old label.
  dropSrcAnchor(*it);
  it->label = newLabel;
  if (!it->anchor.empty()) srcAnchors_.emplace(it->anchor, *it);
  return 1;
}

void CDebSetting::RemoveSrcMarksOfFile(const std::string& file) {
  auto it = findSrcMarkFile(file);
  if (it == srcMarks_.end()) return;
  for (const SrcMark& m : it->second) dropSrcAnchor(m);
  srcMarks_.erase(it);
}

void CDebSetting::ClearSrcMarks() {
  srcMarks_.clear();
  srcAnchors_.clear();
}

int CDebSetting::GetSrcMarkCount(const std::string& file) const {
  const SrcMarkList* list = GetSrcMarkList(file);
  return list ? int(list->size()) : 0;
}

std::string CDebSetting::GetFirstSrcMarkFile() const { return srcMarks_.empty() ? "" : srcMarks_.begin()->first; }
std::string CDebSetting::GetLastSrcMarkFile() const { return srcMarks_.empty() ? "" : srcMarks_.rbegin()->first; }

// Empty for the last file and also for a file without an entry.
std::string CDebSetting::GetNextSrcMarkFileAfter(const std::string& file) const {
  auto it = findSrcMarkFile(file);
  if (it == srcMarks_.end() || ++it == srcMarks_.end()) return std::string();
  return it->first;
}

std::string CDebSetting::GetPrevSrcMarkFileBefore(const std::string& file) const {
  auto it = findSrcMarkFile(file);
  // A file without marks has no place in the order, so a backward walk from it begins at the last
  // file.
  if (it == srcMarks_.end()) return GetLastSrcMarkFile();
  if (it == srcMarks_.begin()) return std::string();
  return (--it)->first;
}

// Hands out the list at the position and moves the position on; null at the end. Erasing the entry
// the position stands on breaks the walk.
const SrcMarkList* CDebSetting::GetNextSrcMarkFile(SrcMarkPos& pos) const {
  if (pos == srcMarks_.end()) return nullptr;
  return &(pos++)->second;
}

void CDebSetting::RefreshSrcMarks() {
  if (!g_bmEngine.programLoaded()) return;
  // The marks are copied out first because the removing and adding below change the index being
  // walked.
  std::vector<SrcMark> anchored;
  for (const auto& e : srcAnchors_) anchored.push_back(e.second);
  for (const SrcMark& m : anchored) {
    TargetAddress address{};
    std::string name;
    uint32_t line = 0;
    const bool found = g_bmEngine.evalAddress(m.anchor.c_str(), &address) &&
                       g_bmEngine.lineOfAddress(address, &name, &line) && line != 0;
    ErrorClear();
    // A mark whose anchor no longer leads to a source line stays where it was.
    if (!found) continue;
    const std::string path = g_bmEngine.sourcePath(name);
    ErrorClear();
    if (path.empty() || (SetupSameText(path, m.file) && line == m.line)) continue;
    RemoveSrcMark(m.file, m.line, m.label.c_str(), m.anchor.c_str());
    AddSrcMark(GetOrAddSrcMarkList(path), path, m.label, line, m.anchor, 1);
  }
}

// ---- Memory marks --------------------------------------------------------------------------

namespace {
// The index of the last mark starting at or before the offset, or -1.
int bmLastAtOrBefore(const std::vector<MemMark>& marks, uint32_t offset) {
  // With starts 0x100 and 0x200, offset 0x1FF gives 0 and offset 0x50 gives -1.
  auto it = std::upper_bound(marks.begin(), marks.end(), offset,
                             [](uint32_t o, const MemMark& m) { return o < m.start.offset; });
  return int(it - marks.begin()) - 1;
}
}  // namespace

void CDebSetting::eraseMemMark(size_t index) {
  const MemMark& m = memMarks_[index];
  if (!m.anchor.empty()) {
    // The index keeps only start offsets, so anchor and start together pick the entry; it is
    // dropped while m still refers to a live mark.
    auto [from, to] = memAnchors_.equal_range(m.anchor);
    for (auto it = from; it != to; ++it)
      if (it->second == m.start.offset) {
        memAnchors_.erase(it);
        break;
      }
  }
  memMarks_.erase(memMarks_.begin() + long(index));
}

void CDebSetting::AddMemMark(const PqdiRange& range, const std::string& label, const std::string& anchor, int color,
                             int keep) {
  // A range that ends before it starts marks nothing.
  if (range.end < range.start.offset) return;
  // Clearing every overlapping mark first is what keeps marks from overlapping. Without keep, a
  // hit ends the call, so marking a marked range unmarks it; with keep, the new mark replaces the
  // old ones.
  if (RemoveMemMarksInRange(range) && !keep) return;
  // Colour -1 repeats the last colour given.
  if (color == -1) {
    color = memMarkLastColor_;
  } else {
    // Only the seven mark colours exist.
    color = std::clamp(color, 1, 7);
    memMarkLastColor_ = color;
  }
  // Worked out after the removal above, which shifts indices; inserting one place further keeps
  // the start order.
  const int before = bmLastAtOrBefore(memMarks_, range.start.offset);
  memMarks_.insert(memMarks_.begin() + (before + 1), MemMark{label, range.start, range.end, color, anchor});
  if (!anchor.empty()) memAnchors_.emplace(anchor, range.start.offset);
}

// Looks only at the start of the range and removes the mark containing it; RemoveMemMarksInRange
// takes the whole range.
int CDebSetting::RemoveMemMark(const PqdiRange& range) {
  const int k = bmLastAtOrBefore(memMarks_, range.start.offset);
  if (k < 0 || memMarks_[size_t(k)].end < range.start.offset) return 0;
  eraseMemMark(size_t(k));
  return 1;
}

int CDebSetting::RemoveMemMarksInRange(const PqdiRange& range) {
  int removed = 0;
  // Walks backwards so that an erase shifts only marks already checked.
  for (size_t i = memMarks_.size(); i-- > 0;)
    if (bmOverlaps(memMarks_[i], range.start.offset, range.end)) {
      eraseMemMark(i);
      removed = 1;
    }
  return removed;
}

const MemMark* CDebSetting::GetMemMark(const PqdiRange& range) const {
  // As marks never overlap, only the last one starting at or before the address can contain it.
  const int k = bmLastAtOrBefore(memMarks_, range.start.offset);
  return k >= 0 && memMarks_[size_t(k)].end >= range.start.offset ? &memMarks_[size_t(k)] : nullptr;
}

// An index outside the list gives null, so the next and previous lookups can pass k + 1 or k - 1
// unchecked.
const MemMark* CDebSetting::GetMemMarkAt(int index) const {
  return index >= 0 && size_t(index) < memMarks_.size() ? &memMarks_[size_t(index)] : nullptr;
}

// With marks 0x100..0x10F and 0x200..0x20F, a start of 0x105 gives the first when inclusive, else
// the second.
const MemMark* CDebSetting::GetNextMemMark(const PqdiRange& range, int inclusive) const {
  const int k = bmLastAtOrBefore(memMarks_, range.start.offset);
  if (inclusive && k >= 0 && memMarks_[size_t(k)].end >= range.start.offset) return &memMarks_[size_t(k)];
  return GetMemMarkAt(k + 1);
}

const MemMark* CDebSetting::GetPrevMemMark(const PqdiRange& range, int inclusive) const {
  const int k = bmLastAtOrBefore(memMarks_, range.start.offset);
  if (k < 0) return nullptr;
  const bool contains = memMarks_[size_t(k)].end >= range.start.offset;
  // With marks 0x100..0x10F and 0x200..0x20F, 0x205 gives the second when inclusive, else the
  // first; 0x300 lies in no mark and gives the second either way.
  return GetMemMarkAt(contains && !inclusive ? k - 1 : k);
}

int CDebSetting::GetMemMarkColor(uint32_t offset) const {
  const MemMark* m = GetMemMark(PqdiRange{{offset, 0, 0}, offset});
  return m ? m->color : 0;
}

const MemMark* CDebSetting::GetMemMarkInRange(uint32_t start, uint32_t end) const {
  // Ends rise with the starts: the first candidate is the last mark that
  // starts at or before the range, then the one after it.
  for (int k = std::max(bmLastAtOrBefore(memMarks_, start), 0); size_t(k) < memMarks_.size(); ++k) {
    const MemMark& m = memMarks_[size_t(k)];
    // Starts rise, so no later mark can reach back into the range.
    if (m.start.offset > end) break;
    if (bmOverlaps(m, start, end)) return &m;
  }
  return nullptr;
}

// When several marks touch the range, the one with the lowest start gives the colour; 0 means no
// mark.
int CDebSetting::GetMemMarkColorInRange(uint32_t start, uint32_t end) const {
  const MemMark* m = GetMemMarkInRange(start, end);
  return m ? m->color : 0;
}

void CDebSetting::ClearMemMarks() {
  memMarks_.clear();
  memAnchors_.clear();
}

void CDebSetting::RefreshMemMarks() {
  if (!g_bmEngine.programLoaded()) return;
  // Moved marks are all taken out before any is put back; otherwise adding one could delete
  // another that was about to leave that place.
  std::vector<MemMark> moved;
  for (size_t i = memMarks_.size(); i-- > 0;) {
    const MemMark& m = memMarks_[i];
    if (m.anchor.empty()) continue;
    TargetAddress address{};
    uint32_t size = 0, end = 0;
    if (g_bmEngine.variableRange(m.anchor.c_str(), &address, &size)) {
      // The end is inclusive: 4 bytes at 0x1000 end at 0x1003, and size 0 gives the start alone. 4
      // bytes at 0xFFFFFFFE would wrap, so the end stops at 0xFFFFFFFF.
      end = size == 0 || size - 1 > 0xFFFFFFFFu - address.offset ? (size == 0 ? address.offset : 0xFFFFFFFFu)
                                                                   : address.offset + (size - 1);
    } else if (g_bmEngine.evalAddress(m.anchor.c_str(), &address)) {
      // An anchor that is no variable but still evaluates marks a single address.
      end = address.offset;
    } else {
      ErrorClear();
      continue;
    }
    ErrorClear();
    if (address.offset == m.start.offset && address.isBit == m.start.isBit && address.bit == m.start.bit &&
        end == m.end)
      continue;
    // Copied before the erase, which ends the life of the mark m refers to.
    MemMark again = m;
    again.start = address;
    again.end = end;
    moved.push_back(again);
    eraseMemMark(i);
  }
  // The marks were collected from last to first, so the reverse walk adds them in their old order.
  // Keep is set so that a mark lying in the way is replaced instead of the moved one being lost.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    AddMemMark(PqdiRange{it->start, it->end}, it->label, it->anchor, it->color, 1);
}
