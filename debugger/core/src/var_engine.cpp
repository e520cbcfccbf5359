// The variable engine: evaluated items and their texts for the watch,
// locals and symbol windows, the loaded program and the real-time OS
// answers.
#include "kzdbg/var_engine.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/errors.h"
#include "expr/expr.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "loader/tables.h"
#include "run/memory.h"
#include "run/registers.h"
#include "run/kernel_objects.h"
#include "symbols/declare.h"
#include "symbols/enumerate.h"
#include "symbols/units.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/value_field.h"
#include "kzdbg/win_updater.h"

namespace {
// Pushed by VarEngineSetValueText when the kind of the typed value does not fit the label or the
// display format.
constexpr uint16_t kErrTypeMismatch = 273;
constexpr uint16_t kErrNoSymbol = 17;
}  // namespace

// The engine owns its items. A slot is null after VarEngineFreeItem or for a name that was not
// found, so nulls are passed over.
CVarEngine::~CVarEngine() {
  for (ExprItem* item : items_)
    if (item) {
      // Releases what the expression code hung on the item; the delete that follows frees just the
      // ExprItem itself.
      exprFreeItem(item);
      delete item;
    }
}

// Gives null for an index out of range as well as for an empty slot, so callers need one test for
// both.
ExprItem* CVarEngine::Item(int n) const { return n >= 0 && n < int(items_.size()) ? items_[size_t(n)] : nullptr; }

// ---- Program -------------------------------------------------------------------------------

int CVarEngine::VarEngineOnProgramOpened() {
  loaded_ = 0;
  useCount_ = 0;
  path_.clear();
  // Makes askKernel look the kernel symbols up again on the next question.
  kernelWord_ = 0;
  return 0;
}

int CVarEngine::VarEngineLoadProgram(const char* name, int debugOnly, int onDemand) {
  std::string path = name ? name : "";
  // The search starts at the last slash, so a dot in a folder name does not count: /a.b/prog
  // becomes /a.b/prog.ABS, while prog.mhx stays as it is.
  if (path.find('.', path.rfind('/') == std::string::npos ? 0 : path.rfind('/')) == std::string::npos) path += ".ABS";
  kernelWord_ = 0;
  // The hex images (S-records, Intel HEX, extended and 32-bit) go to the
  // command language's image loader; everything else is a load module.
  static const char* const kHex[4] = {".mhx", ".ihx", ".ehx", ".hex"};
  // Index into kHex, or -1 for a load module. The number is also handed to fileLoadHex as the
  // image kind, so the order of the table matters.
  int hexKind = -1;
  const size_t dot = path.rfind('.');
  for (int k = 0; k < 4 && dot != std::string::npos; ++k)
    if (strcasecmp(path.c_str() + dot, kHex[k]) == 0) hexKind = k;
  CDebCore* owner = GetDebCore();
  // Taken before the load, because loaded_ is changed below and SettingsAfterProgramLoad needs the
  // earlier state.
  const int firstLoad = loaded_ ? 0 : 1;
  // The windows let go of the old program's units first.
  if (WinUpdaterHooksOf().programLoading) WinUpdaterHooksOf().programLoading();
  // The settings learn the load module's name before it is read.
  if (hexKind < 0 && owner) owner->SettingsOnProgramLoad(path.c_str());
  const int result = hexKind >= 0 ? fileLoadHex(path.c_str(), hexKind) : fileLoadAbsolute(path.c_str(), debugOnly, onDemand);
  if (result == 0) {
    // The path and the loaded mark are set before the notifications and the settings step, so code
    // reached from those finds the new program.
    path_ = path;
    loaded_ = 1;
    PostMainFrameNotify(1, 0, 1);
    SetProgramLoadedChange();
    // The settings after a load, for a load module.
    if (hexKind < 0 && owner) owner->SettingsAfterProgramLoad(firstLoad);
  } else {
    // A failed load also gives up the program loaded before: its name and mark are cleared and the
    // windows are told.
    path_.clear();
    loaded_ = 0;
    // The symbol and source windows and the debugger page let the program go.
    if (CDebCore* core = GetDebCore()) {
      DebWndRequest r;
      r.nCode = 6;
      core->winUpdater.WinMgrSendToKind(kWndSymbol, &r);
      core->winUpdater.WinMgrSendToKind(kWndSource, &r);
      DebWndRequest hint;
      hint.nCode = 6;
      core->debTreePage.Update(0, &hint);
    }
  }
  // A result of -1 skips the general window update; success and the other failures both bring it.
  if (result != -1)
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0x2);
  return result;
}

// ---- Real-time OS awareness ------------------------------------------------------------------

namespace {

// What each answer needs of the loaded program: the kernel's link-time
// symbols that the engine's readers of that feature use. Kernel objects:
// the task table; task trace: the trace ring, its task id and the debug
// flag word; the dispatch and system-call breaks: their words in the
// kernel's debug data and the flag word.
constexpr const char* kKernelFeatureSymbols[4][7] = {
    {"R_Itsk"},
    {"R_D_trcbuf", "R_D_bufsiz", "R_D_trctop2", "R_D_trccnt", "R_D_trcid", "R_D_brkflg2"},
    {"R_D_xbrsrc", "R_D_xbrdes", "R_D_brkflg2"},
    {"R_D_sbrfnc", "R_D_sbrtsk", "R_D_brkflg2"},
};

bool programDefinesAll(const char* const* symbols, size_t n) {
  // A row with fewer than seven names is filled up with nulls by its initialiser, and the first
  // null ends the row.
  for (size_t i = 0; i < n && symbols[i]; ++i) {
    // The address found is not used; what counts is whether the lookup succeeds.
    TargetAddress at{};
    if (!uoLookupSymbol(symbols[i], &at)) return false;
  }
  return true;
}

// The module pointer alone would not do, since a new program may be allocated where the old one
// was. The size, time, inode and device of the file tell the two apart.
CVarEngine::ProgramIdentity currentProgram() {
  const LoadModule* m = g_loadModule;
  if (!m) return {};
  return {m, m->fileSizeFull, m->fileTimeNs, m->fileInode, m->fileDevice};
}

}  // namespace

// The answers are kept for the loaded program; a program loaded by any
// road (the core, a LOAD command) is asked afresh.
void CVarEngine::askKernel() {
  const ProgramIdentity program = currentProgram();
  // With the same program as last time the kept answers stand. Without a program the identity is
  // empty and the four answers are 0, until a load changes the identity.
  if (kernelWord_ && program == kernelProgram_) return;
  for (size_t k = 0; k < 4; ++k)
    kernel_[k] = program.module && programDefinesAll(kKernelFeatureSymbols[k], 7) ? 1 : 0;
  kernelProgram_ = program;
  kernelWord_ = 1;
}

// The comma operator refreshes the answers before one is read. The index is the row of
// kKernelFeatureSymbols, here and in the three methods below.
int CVarEngine::HasKernelObjects() { return askKernel(), kernel_[0]; }
int CVarEngine::HasKernelTaskTrace() { return askKernel(), kernel_[1]; }
int CVarEngine::HasDispatchBreak() { return askKernel(), kernel_[2]; }
int CVarEngine::HasSysCallBreak() { return askKernel(), kernel_[3]; }

// ---- Items -------------------------------------------------------------------------------------------

namespace {

// The derivation steps of an item's symbol and the level its cursor is at.
struct Derivation {
  const DerivedStep* step = nullptr;  // the step at the level (null past the chain)
  int count = 0;                      // steps in the chain
  int level = 0;
};

// Walks the whole chain, because the count is needed as well as the step at the cursor. In a chain
// of 3 steps, level 1 gives the second step and level 3 gives no step. The item must have type
// information.
Derivation derivationOf(const ExprItem* item) {
  Derivation d;
  const ExprTypeInfo* t = item->typeInfo;
  d.level = t->level;
  int i = 0;
  for (const DerivedStep* s = t->symbol.firstStep; s; s = s->next, ++i) {
    if (i == d.level) d.step = s;
    ++d.count;
  }
  return d;
}

// The two top bits of the attribute tell the sort of step: 0x80 is a pointer and 0x00 an array.
// VarEngineCanDataBreak also tests for 0x40.
bool isPointerStep(const DerivedStep* s) { return (s->attribute & 0xC0) == 0x80; }
bool isArrayStep(const DerivedStep* s) { return (s->attribute & 0xC0) == 0x00; }

// A structure, union or class type without members is not taken as kVarStruct but falls through to
// the base type, so kVarStruct implies a type with members.
uint32_t baseKind(const ExprItem* item) {
  const SymbolRecord& r = item->typeInfo->symbol;
  if (r.type) {
    const uint8_t k = r.type->typeKind;
    if ((k == 9 || k == 12 || k == 14) && r.type->memberCount) return kVarStruct;
    if (k == 8) return kVarEnum;
  }
  switch (r.baseType & 0x7FFF) {
    case 0: case 1: case 3: case 5: case 6: case 7: case 9: return kVarScalar;
    default: return kVarOther;
  }
}

// The kind depends on the item's cursor, not just on its symbol. For an array step followed by a
// pointer step over an integer, level 0 is an array, level 1 a pointer and level 2 a scalar.
uint32_t classify(const ExprItem* item) {
  if (!item->typeInfo) return kVarExpression;
  const SymbolRecord& r = item->typeInfo->symbol;
  // A record with no type, no base type, no derivation and no valid mark says nothing about the
  // object.
  if (!r.type && (r.baseType & 0x7FFF) == 0 && !r.firstStep && !r.valid) return kVarOther;
  const Derivation d = derivationOf(item);
  if (d.level < 0 || d.level > d.count) return kVarPointer;
  if (d.level == d.count) return baseKind(item);
  if (isPointerStep(d.step)) return kVarPointer;
  if (isArrayStep(d.step)) return kVarArray;
  return baseKind(item);
}

// The size of the array dimension at the item's cursor (0 when none).
uint32_t dimensionSize(const ExprItem* item) {
  if (!item->typeInfo) return 0;
  const Derivation d = derivationOf(item);
  if (!d.step || !isArrayStep(d.step)) return 0;
  // The index selects one dimension of a step with several. A negative index counts as the first,
  // and a step without a dimension table answers with its single bound.
  const uint32_t index = uint32_t(item->typeInfo->elementIndex < 0 ? 0 : item->typeInfo->elementIndex);
  if (d.step->dimensions && index < d.step->dimensionCount) return d.step->dimensions[index];
  return d.step->bound;
}

// Gives bare digits without a radix prefix. Floats ignore the radix, the sign matters in decimal
// alone, and a radix other than 10, 8 or 2 gives hexadecimal.
std::string valueDigits(const ExprValue& v, int radix) {
  char text[80];
  if (v.kind == EXPR_KIND_FLOAT) {
    double x = 0;
    if (v.size == 4) {
      float f;
      std::memcpy(&f, v.value.bytes, 4);
      x = f;
    } else {
      std::memcpy(&x, v.value.bytes, 8);
    }
    std::snprintf(text, sizeof text, "%g", x);
    return text;
  }
  const uint64_t u = (uint64_t(v.value.integer.high) << 32) | v.value.integer.low;
  switch (radix) {
    case 10:
      if (v.isSigned) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(u));
      else std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(u));
      return text;
    case 8: std::snprintf(text, sizeof text, "%llo", static_cast<unsigned long long>(u)); return text;
    case 2: {
      std::string bits;
      // Puts the lowest bit in first and each higher one before it, so 5 gives 101 without leading
      // zeros. Zero never enters the loop and is answered by the line below.
      for (uint64_t x = u; x; x >>= 1) bits.insert(bits.begin(), char('0' + (x & 1)));
      return bits.empty() ? "0" : bits;
    }
    default: std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(u)); return text;
  }
}

// The bytes a data label of an assembler unit stands for: a label without
// a type in a data section of its unit, by its extent up to the unit's next
// symbol in the section (or the section's end): a cell of 4, 2 or 1 bytes
// (.RES.W 1, .RES.H 1, .RES.B 1) is a word, a half-word or a byte, any
// other area is read by bytes; 0 for any other item.
uint32_t assemblerDataLabelBytes(const ExprItem* item) {
  const LoadModule* lm = g_loadModule;
  if (!lm || !item || !item->typeInfo) return 0;
  const SymbolRecord& r = item->typeInfo->symbol;
  // A label (kind 2) carries no type: its base type is none (0xFF).
  const uint16_t base = r.baseType & 0x7FFF;
  if (r.type || (base != 0 && base != 0xFF) || r.firstStep || r.symKind != 2 || r.unit >= lm->unitCount) return 0;
  const CompileUnit& unit = lm->units[r.unit];
  if (unit.language != 0) return 0;
  const uint32_t at = item->location.offset;
  const SectionEntry* section = nullptr;
  for (uint32_t i = 0; i < unit.sectionCount; ++i)
    if (at >= unit.sections[i].start && at <= unit.sections[i].end) section = &unit.sections[i];
  if (!section || (section->attributes & 0x0C)) return 0;  // no section, or a code section
  // Held in 64 bits, so a section that ends at FFFFFFFF does not wrap to 0.
  uint64_t next = uint64_t(section->end) + 1;
  for (const SymbolNode* s = unit.symbols; s; s = s->next)
    if (s->value > at && s->value < next) next = s->value;
  // A label at 1000 with the next symbol at 1002 has an extent of 2 and is a half-word; with the
  // next one at 1010 the extent is 16 and it is read by bytes. Symbols at the label's own address
  // do not count as next.
  const uint64_t extent = next - at;
  return extent == 4 || extent == 2 ? uint32_t(extent) : 1;
}

// The name of an enumeration item's value among its type's enumerators;
// null when the value has none.
const char* enumeratorName(const ExprItem* item, uint32_t value) {
  const TypeNode* type = item->typeInfo ? item->typeInfo->symbol.type : nullptr;
  if (!type) return nullptr;
  // The member count bounds the walk as well as the null link. Where two enumerators share a
  // value, the first one in the list gives the name.
  uint32_t left = type->memberCount;
  for (const SymbolNode* m = type->firstMemberSymbol; m && left; m = m->next, --left)
    if (m->name && m->value == value) return m->name;
  return nullptr;
}

// The memory behind a structure, array or pointer item read from the
// target, as the windows' memory option asks (the bytes are not kept and
// the errors are dropped): a structure whole unless a member is itself an
// aggregate, an array's elements in the range (all without one), a
// pointer's object; 2-byte reads for elements of 2 bytes, 4-byte reads for
// 4, 8 and 16, else bytes, in chunks of at most 32000 bytes.
void readObjectMemory(ExprItem* item, const TargetAddress* place, uint32_t kind, int32_t rangeStart, int32_t rangeEnd) {
  if (!item->typeInfo || (!place && kind != kVarPointer)) return;
  // exprLevelSize takes an operand, so the item's type information is copied into an otherwise
  // empty one.
  ExprOperand o{};
  o.typeInfo = *item->typeInfo;
  uint32_t total = exprLevelSize(o), element = total;
  TargetAddress at = place ? *place : TargetAddress{};
  if (kind == kVarStruct) {
    const TypeNode* t = item->typeInfo->symbol.type;
    uint32_t left = t ? t->memberCount : 0;
    for (const SymbolNode* m = t ? t->firstMemberSymbol : nullptr; m && left; m = m->next, --left)
      if (m->derived || (m->type && (m->type->typeKind == 9 || m->type->typeKind == 12 || m->type->typeKind == 14)))
        return;
  } else if (kind == kVarArray) {
    const uint32_t count = dimensionSize(item);
    if (!count) return;
    // The level's size covers the whole dimension: 40 bytes with 10 elements give 4 bytes each.
    element = total / count;
    // A range that is reversed or reaches past the last element is ignored and the whole array is
    // read. With 4-byte elements the range 2 to 4 starts 8 bytes in and takes 12 bytes.
    if (rangeStart >= 0 && rangeEnd >= rangeStart && uint32_t(rangeEnd) < count) {
      at.offset += element * uint32_t(rangeStart);
      total = element * uint32_t(rangeEnd - rangeStart + 1);
    }
  } else {
    // The pointer's own value has to be fetched first, since it is the address of the object to
    // read.
    if (exprFetchItem(item) != 0) {
      dbgClearErrors();
      return;
    }
    at = TargetAddress{item->value.value.integer.low, 0, 0};
    total = element = item->typeInfo->symbol.size2 ? item->typeInfo->symbol.size2 : 4;
  }
  const uint32_t unit = element == 2 ? 2 : (element == 4 || element == 8 || element == 16) ? 4 : 1;
  std::vector<uint8_t> bytes;
  for (uint32_t done = 0; done < total;) {
    // Rounded down to whole units. With 4-byte units, 70000 bytes go in chunks of 32000, 32000 and
    // 6000.
    const uint32_t chunk = std::min<uint32_t>(total - done, 32000) / unit * unit;
    // A rest shorter than one unit rounds to 0; without this exit the loop would go on for ever.
    if (!chunk) break;
    bytes.resize(chunk);
    TargetAddress from = at;
    from.offset += done;
    // The low 16 bits of the result are compared with the number of units asked for. The chunk
    // limit keeps that number within 16 bits even for byte reads.
    if ((umReadMemory(&from, unit, chunk / unit, bytes.data()) & 0xFFFF) != chunk / unit) break;
    done += chunk;
  }
  dbgClearErrors();
}

// These numbers are the display formats that VarEngineSetValueText takes back: 0 to 3 for integers
// of 1, 2, 4 and 8 bytes, 5 and 6 for floats of 4 and 8 bytes. Other integer sizes count as 4
// bytes.
int formatOf(const ExprValue& v) {
  if (v.kind == EXPR_KIND_FLOAT) return v.size == 4 ? 5 : 6;
  switch (v.size) {
    case 1: return 0;
    case 2: return 1;
    case 8: return 3;
    default: return 2;
  }
}

}  // namespace

// Makes an item for the text and returns its index. Mode 2 evaluates it as an expression at once;
// the other modes look for an object first, and mode 0 may fall back to an expression. *flags
// comes back with the kind found, and an index is returned even when nothing was found.
int CVarEngine::VarEngineAddItem(const char* name, uint32_t* flags, std::string* scopeText) {
  const uint32_t mode = (*flags >> 28) & 3;
  const CDebCore* core = GetDebCore();
  const uint32_t watchMode = core ? core->debSetting.GetWatchMode() : 0;
  ExprItem* item = new ExprItem{};
  uint32_t kind = kVarNotFound;
  if (mode != 2 && exprParseItem(name, item) == 0) {
    kind = classify(item);
  } else {
    // A failed parse may leave parts in the item, so it is released and zeroed before it is used
    // again.
    exprFreeItem(item);
    *item = ExprItem{};
    dbgClearErrors();
  }
  // Has to be settled before the fallback below: a data label turned into kVarScalar is no longer
  // kVarOther and so is not evaluated as an expression.
  const uint32_t labelBytes = mode != 2 && kind == kVarOther ? assemblerDataLabelBytes(item) : 0;
  if (labelBytes) kind = kVarScalar;
  if (mode == 2 || (mode == 0 && watchMode == 0 && (kind == kVarOther || kind == kVarNotFound))) {
    // After a failed parse the item has been freed above already.
    if (kind != kVarNotFound) exprFreeItem(item);
    *item = ExprItem{};
    if (exprEvaluate(name, item) == 0) {
      // VarEngineValueText and VarEngineGetAddress take an entry on the error stack as a failure,
      // so a warning left from a good evaluation would spoil them.
      ErrorDropWarnings();
      kind = kVarExpression;
    } else {
      // The errors of the failed evaluation are left pushed; VarEngineValueText later makes the
      // text of the item from them.
      kind = kVarNotFound;
    }
  }
  if (kind == kVarNotFound) {
    exprFreeItem(item);
    delete item;
    item = nullptr;
  }
  // The vectors below run in parallel and share the item's index, so they must grow together. A
  // name not found still takes a slot, with a null item.
  items_.push_back(item);
  // No size chosen yet; VarEngineReadAs refuses the item until VarEngineSetSize gives one.
  sizes_.push_back(-1);
  labelBytes_.push_back(labelBytes);
  // An object in memory (not one held in registers) keeps its place.
  const bool located = item && kind != kVarExpression && item->typeInfo && item->state == 1 && !item->isAddress &&
                       item->typeInfo->symbol.storage != SYM_STORAGE_REGISTER;
  locations_.push_back(located ? item->location : TargetAddress{});
  located_.push_back(located ? 1 : 0);
  ++useCount_;
  uint32_t f = (*flags & ~(kVarKindMask)) | kind;
  // In mode 2 the caller's format bits stay as they came.
  if (mode != 2) {
    // A data label's own size stands before the watch "Size" setting.
    const uint32_t size = labelBytes ? (labelBytes == 4 ? 2 : labelBytes == 2 ? 1 : 0) : core ? core->debSetting.watchSize : 0;
    f = (f & ~kVarFormatMask) | ((size & 0xF) << kVarFormatShift);
  }
  *flags = f;
  // The scope is the module and function of the symbol, each followed by a backslash. It stays
  // empty for an item without type information.
  if (scopeText) {
    scopeText->clear();
    if (item && item->typeInfo) {
      const SymbolName& n = item->typeInfo->name;
      if (n.moduleName) *scopeText += std::string(n.moduleName) + "\\";
      if (n.functionName) *scopeText += std::string(n.functionName) + "\\";
    }
  }
  return int(items_.size()) - 1;
}

// Call it once for each VarEngineAddItem, also for a name that was not found, because the use
// count falls even when the slot is null.
void CVarEngine::VarEngineFreeItem(int n) {
  if (n < 0 || n >= int(items_.size())) return;
  if (ExprItem* item = items_[size_t(n)]) {
    exprFreeItem(item);
    delete item;
    items_[size_t(n)] = nullptr;
  }
  // While other items are in use the slot just stays null, so their indexes remain valid. The
  // vectors are emptied when the last use ends, and numbering starts again at 0.
  if (--useCount_ <= 0) {
    useCount_ = 0;
    items_.clear();
    sizes_.clear();
    labelBytes_.clear();
    locations_.clear();
    located_.clear();
  }
}

uint32_t CVarEngine::VarEngineGetKind(int n) {
  const ExprItem* item = Item(n);
  // Asked first, because classify works from the symbol record and would give kVarOther for a data
  // label.
  if (labelBytes(n)) return kVarScalar;
  return item ? classify(item) : kVarNotFound;
}

// The caller must have checked that labelBytes(n) is not 0 and that the item exists, since the
// item is used here without a test.
int CVarEngine::labelValue(int n, ExprValue* out) const {
  *out = ExprValue{};
  out->kind = EXPR_KIND_INTEGER;
  out->size = labelBytes(n);
  const TargetAddress at = items_[size_t(n)]->location;
  return umReadValue(&at, out) == 0 ? 0 : -1;
}

// Returns the display format of the value, kVarNoValue for a structure or array, or -1 with the
// error message as the text. *value is written just for an item that has a value, and the error
// stack is cleared after a failure.
int CVarEngine::VarEngineValueText(int n, uint32_t, std::string* text, int radix, int withMemory, int withAddress,
                                   int32_t rangeStart, int32_t rangeEnd, int* isNamed, uint64_t* value) {
  text->clear();
  if (isNamed) *isNamed = 0;
  ExprItem* item = Item(n);
  const uint32_t kind = item ? classify(item) : kVarNotFound;
  std::string location;
  if (item && withAddress && VarEngineIsRegisterVar(n)) {
    const char* reg = urGetRegisterName(item->typeInfo->symbol.registerId);
    location = reg ? reg : "";
  } else if (item && withAddress && placeOf(n)) {
    char a[16];
    std::snprintf(a, sizeof a, "%08X", unsigned(placeOf(n)->offset));
    location = a;
  }
  if (item && labelBytes(n) && withAddress) {
    char a[16];
    std::snprintf(a, sizeof a, "%08X", unsigned(item->location.offset));
    location = a;
  }
  auto withLocation = [&](std::string t) { return location.empty() ? t : t + " (" + location + ")"; };
  if (item && labelBytes(n)) {
    ExprValue v{};
    // An entry already on the stack counts as a failure of this item and gives the message.
    if (dbgGetErrorCount() > 0 || labelValue(n, &v) != 0) {
      uint16_t code = 0;
      uint32_t id = 0;
      *text = FormatErrorMessage(0, &code, &id, 0);
      dbgClearErrors();
      return -1;
    }
    *text = withLocation(valueDigits(v, radix ? radix : 16));
    if (value) *value = (uint64_t(v.value.integer.high) << 32) | v.value.integer.low;
    return formatOf(v);
  }
  // Comes before the kinds are told apart, because structures and arrays return below without
  // reading the target.
  if (withMemory && item && (kind == kVarStruct || kind == kVarArray || kind == kVarPointer))
    readObjectMemory(item, placeOf(n), kind, rangeStart, rangeEnd);
  if (kind == kVarStruct) {
    const uint8_t k = item->typeInfo->symbol.type ? item->typeInfo->symbol.type->typeKind : 9;
    *text = withLocation(k == 12 ? "union {...}" : k == 14 ? "class {...}" : k == 15 ? "namespace {...}" : "struct {...}");
    return int(kVarNoValue);
  }
  if (kind == kVarArray) {
    const uint32_t size = dimensionSize(item);
    *text = withLocation(size ? "[" + std::to_string(size) + "]" : "[]");
    return int(kVarNoValue);
  }
  // For a null item the message comes from the errors that VarEngineAddItem left pushed.
  if (!item || dbgGetErrorCount() > 0 || exprFetchItem(item) != 0) {
    uint16_t code = 0;
    uint32_t id = 0;
    *text = FormatErrorMessage(0, &code, &id, 0);
    // Without this the entry would make the next item asked for fail as well.
    dbgClearErrors();
    return -1;
  }
  // Radix 0 means hexadecimal for an integer.
  const ExprValue& v = item->value;
  *text = valueDigits(v, radix ? radix : (v.kind == EXPR_KIND_FLOAT ? 10 : 16));
  if (value) *value = (uint64_t(v.value.integer.high) << 32) | v.value.integer.low;
  const TypeNode* type = item->typeInfo ? item->typeInfo->symbol.type : nullptr;
  // An enumerator's name goes before the digits: value 1 named RED shows as RED (1), and with its
  // address as RED (1) (00001000). Items with a derivation chain are left out.
  if (type && (type->typeKind == 3 || type->typeKind == 8) && !item->typeInfo->symbol.firstStep)
    if (const char* name = enumeratorName(item, v.value.integer.low)) {
      *text = std::string(name) + " (" + *text + ")";
      if (isNamed) *isNamed = 1;
    }
  *text = withLocation(*text);
  return formatOf(v);
}

// Returns 1 with the address or 0 without one. Entries already on the error stack give 0 and are
// left there.
int CVarEngine::VarEngineGetAddress(int n, uint32_t flags, TargetAddress* out) {
  ExprItem* item = Item(n);
  if (!item || dbgGetErrorCount() > 0) return 0;
  if (labelBytes(n) && !(flags & kVarModeExpression)) {
    *out = item->location;
    return 1;
  }
  const uint32_t kind = classify(item);
  const TargetAddress* place = placeOf(n);
  // An expression has no place of its own, so its fetched value serves as the address. The same
  // goes for an object without a kept place.
  if ((flags & kVarModeExpression) || kind == kVarExpression || !place) {
    if (exprFetchItem(item) != 0) {
      dbgClearErrors();
      return 0;
    }
    *out = TargetAddress{item->value.value.integer.low, 0, 0};
    return 1;
  }
  *out = *place;
  return 1;
}

// Uses a temporary item to find the object's place. Text that is no such object is evaluated, and
// the value is the address; an object without a place in memory gives 0.
int CVarEngine::VarEngineLookupSymbol(const char* text, TargetAddress* out) {
  uint32_t flags = kVarModeObject;
  const int n = VarEngineAddItem(text, &flags, nullptr);
  const uint32_t kind = flags & kVarKindMask;
  ExprItem* item = Item(n);
  int result = 0;
  // The test relies on the kinds from kVarArray to kVarEnum being numbered without a break.
  if (item && kind >= kVarArray && kind <= kVarEnum) {
    if (const TargetAddress* place = placeOf(n)) {
      *out = *place;
      result = 1;
    }
  } else {
    ExprValue v{};
    if (exprEvaluateText(text, &v) == 0) {
      *out = TargetAddress{v.value.integer.low, 0, 0};
      result = 1;
    } else {
      dbgClearErrors();
    }
  }
  // Gives back the use taken above. Without it the count would not reach 0 and the vectors would
  // keep growing.
  VarEngineFreeItem(n);
  return result;
}

// The number is the size in bytes at the item's cursor, not a number of elements;
// VarEngineGetElementCount gives that.
uint32_t CVarEngine::VarEngineGetCount(int n) {
  const ExprItem* item = Item(n);
  if (!item) {
    dbgClearErrors();
    return 0;
  }
  const uint32_t kind = classify(item);
  if (!item->typeInfo || (kind != kVarArray && kind != kVarStruct && kind != kVarPointer)) return 0;
  ExprOperand o{};
  o.typeInfo = *item->typeInfo;
  return exprLevelSize(o);
}

std::string CVarEngine::VarEngineValueDigits(const ExprValue& value, int radix) { return valueDigits(value, radix); }

int CVarEngine::VarEngineIsScalar(int n) {
  const ExprItem* item = Item(n);
  if (item && labelBytes(n)) return 1;
  return item && item->typeInfo && classify(item) == kVarScalar ? 1 : 0;
}

// Answers 1 for a bare name of an object with its cursor at level 0. The text is checked as well,
// since the type alone does not show which operators were applied.
int CVarEngine::VarEngineIsPlainSymbol(int n) {
  const ExprItem* item = Item(n);
  if (!item || !item->typeInfo || item->typeInfo->level != 0) return 0;
  const uint32_t kind = classify(item);
  if (kind < kVarArray || kind > kVarEnum) return 0;
  // The consumed text is one name (scope parts allowed), nothing applied to it.
  const char* t = item->text;
  if (!t || !*t) return 0;
  // Scope parts and member dots pass, so mod\f\count is accepted, while a[2] and p->x are refused
  // for their brackets and arrow.
  for (; *t; ++t)
    if (!(std::isalnum(static_cast<unsigned char>(*t)) || *t == '_' || *t == '\\' || *t == ':' || *t == '$' ||
          *t == '.' || *t == ' '))
      return 0;
  return 1;
}

int CVarEngine::VarEngineAddressToSymbol(const TargetAddress& address, std::string* name) {
  char buffer[1024] = "";
  name->clear();
  if (symLabelAt(&address, buffer, sizeof buffer) != 1 || !buffer[0]) {
    dbgSetError(kErrNoSymbol);
    return kErrNoSymbol;
  }
  *name = buffer;
  return 0;
}

// *cursor starts at 0 and counts the elements given so far. With the range 3 to 5 the labels are
// [D'3], [D'4] and [D'5], and the fourth call returns 0.
int CVarEngine::VarEngineNextElement(int n, uint32_t* cursor, std::string* label, int32_t rangeStart,
                                     int32_t rangeEnd) {
  const ExprItem* item = Item(n);
  if (!item) return 0;
  const bool ranged = rangeStart >= 0 && rangeEnd >= rangeStart;
  const uint32_t first = ranged ? uint32_t(rangeStart) : 0;
  // A dimension of 0 wraps here to the largest unsigned number; the next line turns that case away
  // before it is used.
  const uint32_t last = ranged ? uint32_t(rangeEnd) : dimensionSize(item) - 1;
  if (!ranged && dimensionSize(item) == 0) return 0;
  const uint32_t index = first + *cursor;
  if (index > last) return 0;
  char text[32];
  std::snprintf(text, sizeof text, "[D'%u]", unsigned(index));
  *label = text;
  ++*cursor;
  return 1;
}

int CVarEngine::VarEngineNextMember(int n, uint32_t* cursor, std::string* name) {
  const ExprItem* item = Item(n);
  if (!item || classify(item) != kVarStruct) return 0;
  // Not null here: kVarStruct comes from baseKind, which gives it just for a type with members.
  const TypeNode* type = item->typeInfo->symbol.type;
  std::vector<std::pair<std::string, int>> bases;
  uint32_t i = 0;
  for (const SymbolNode* m = type->firstMemberSymbol; m && i < type->memberCount; m = m->next, ++i) {
    if (i < *cursor || !m->name) continue;
    ++*cursor;
    const std::string shown = VarEngineStripScope(VarEngineDemangle(m->name, 1));
    if (VarEngineIsHiddenMember(shown, bases)) continue;
    *name = shown;
    return 1;
  }
  return 0;
}

// ---- Names ---------------------------------------------------------------------------------------------

bool CVarEngine::VarEngineIsHiddenMember(const std::string& name, const std::vector<std::pair<std::string, int>>& bases) {
  for (const char* prefix : {"__C", "__E", "__N", "__bitfield", "__vptr", "__SO"})
    if (name.rfind(prefix, 0) == 0) return true;
  // Looks for a base class of this name listed with this flag.
  auto baseWith = [&](const std::string& rest, int flag) {
    for (const auto& b : bases)
      if (b.first == rest && b.second == flag) return true;
    return false;
  };
  // A __v_ member stays visible if the rest of its name is a base with flag 0; __p_ and __b_
  // members need flag 1.
  if (name.rfind("__v_", 0) == 0) return !baseWith(name.substr(4), 0);
  if (name.rfind("__p_", 0) == 0 || name.rfind("__b_", 0) == 0) return !baseWith(name.substr(4), 1);
  return false;
}

std::string CVarEngine::VarEngineStripScope(const std::string& text) {
  const size_t paren = text.find('(');
  // The search goes back from the parameter list, so a scope inside the parameters is left alone:
  // N::C::f(A::B) gives f(A::B).
  const size_t scope = text.rfind("::", paren == std::string::npos ? std::string::npos : paren);
  if (scope == std::string::npos || (paren != std::string::npos && scope > paren)) return text;
  return text.substr(scope + 2);
}

// Falls back to the mangled name when it cannot be decoded, so a caller with a non-empty name gets
// something to show. A null name gives an empty text.
std::string CVarEngine::VarEngineDemangle(const char* mangled, int cutParameters) {
  if (!mangled) return std::string();
  std::vector<char> buffer(2048);
  int notDecodable = 0, overflow = 0;
  uint32_t needed = 0;
  cppDemangle(mangled, buffer.data(), uint32_t(buffer.size()), &notDecodable, &overflow, &needed);
  if (overflow) {
    // The first call reported the room it needs, and the second runs with at least that much.
    buffer.assign(size_t(needed) + 2049, 0);
    cppDemangle(mangled, buffer.data(), uint32_t(buffer.size()), &notDecodable, &overflow, &needed);
  }
  std::string text = notDecodable ? std::string() : std::string(buffer.data());
  // The decoded text of a template function begins with its return type, which is cut at the last
  // blank before the first bracket: int f<int>(int) becomes f<int>(int).
  if (std::strstr(mangled, "__tm__")) {
    const size_t open = text.find_first_of("(<");
    const size_t blank = text.rfind(' ', open);
    if (blank != std::string::npos && (open == std::string::npos || blank < open)) text = text.substr(blank + 1);
  }
  if (cutParameters && std::strstr(mangled, "__F")) text = text.substr(0, text.find('('));
  return text.empty() ? std::string(mangled) : text;
}

// The text is parsed before the target is touched, so a bad text writes nothing. Then a data label
// is written at its address, a variable by assignment, and an expression at the address its value
// gives.
int CVarEngine::VarEngineSetValueText(int n, uint32_t flags, const char* text, int radix) {
  ExprItem* item = Item(n);
  if (!item) return -1;
  const uint32_t format = (flags & kVarFormatMask) >> kVarFormatShift;
  ExprValue v{};
  if (exprTextToValue(text, &v, radix) != 0) return -1;
  if (const uint32_t bytes = labelBytes(n)) {
    if (v.kind == EXPR_KIND_FLOAT) return ErrorPush(kErrTypeMismatch);
    // The label's own width decides how many bytes are written, so the neighbouring data is not
    // overwritten.
    v.size = bytes;
    return umWriteValue(&item->location, &v);
  }
  const uint32_t kind = classify(item);
  if (kind != kVarOther && kind != kVarExpression) return umAssignVariable(item, &v, 0);
  // An expression: the display format says what is written where its value
  // points.
  static const uint32_t kIntSizes[5] = {1, 2, 4, 8, 16};
  const bool integer = v.kind != EXPR_KIND_FLOAT;
  // Formats 0 to 4 take integers, 5 and 6 take floats. The test also keeps the index into
  // kIntSizes within its five entries, as the format field can hold up to 15.
  if (!((format <= 4 && integer) || ((format == 5 || format == 6) && !integer))) return ErrorPush(kErrTypeMismatch);
  if (!integer && exprConvertFloatValue(&v, format == 5 ? 4 : 8) != 0) return -1;
  // The value is fetched again so that the write goes where the expression points now.
  if (exprFetchItem(item) != 0) return -1;
  const TargetAddress at{item->value.value.integer.low, 0, 0};
  v.size = integer ? kIntSizes[format] : v.size;
  return umWriteValue(&at, &v);
}

// ---- Scope -----------------------------------------------------------------------------------------

namespace {

// The current scope: 1 a function scope, 0 none; the unit and function.
uint32_t currentScope(std::string* unit, std::string* function) {
  SymbolName n{};
  const int inFunction = symGetScope(&n);
  *unit = n.moduleName ? n.moduleName : "";
  *function = n.functionName ? n.functionName : "";
  // 2 stands for a unit scope without a function.
  return inFunction ? 1 : (!unit->empty() ? 2 : 0);
}

}  // namespace

// Keeps copies of the names as strings, which VarEngineSameScope later compares with the scope of
// that moment.
void CVarEngine::VarEngineSaveScope() { scopeKind_ = currentScope(&scopeUnit_, &scopeFunction_); }

int CVarEngine::VarEngineSameScope() {
  std::string unit, function;
  const uint32_t kind = currentScope(&unit, &function);
  return kind == scopeKind_ && unit == scopeUnit_ && function == scopeFunction_ ? 1 : 0;
}

int CVarEngine::VarEngineScopeText(std::string* text) {
  std::string unit, function;
  const uint32_t kind = currentScope(&unit, &function);
  text->clear();
  if (kind == 0) return 0;
  if (kind == 2) *text = unit;
  *text += "\\";
  if (!function.empty()) *text += function + "\\";
  return 1;
}

// Returns all 64 bits of the value. *out is not written on failure, and the errors are left on the
// stack.
int CVarEngine::EvalAddress(const char* text, uint64_t* out) {
  ExprValue v{};
  if (!text || exprEvaluateText(text, &v) != 0) return -1;
  *out = (uint64_t(v.value.integer.high) << 32) | v.value.integer.low;
  return 0;
}

// ---- What the variable windows ask further --------------------------------------------------

namespace {

// The kind and dimension one derivation step further in (a pointer's
// target), with the item's cursor put back afterwards.
template <typename F>
auto oneStepIn(ExprItem* item, F f) {
  ExprTypeInfo* t = item->typeInfo;
  const int16_t level = t->level;
  const int32_t element = t->elementIndex;
  // The element index belongs to the array of the old level, so the inner step starts at 0.
  t->level = int16_t(level + 1);
  t->elementIndex = 0;
  auto r = f(item);
  t->level = level;
  t->elementIndex = element;
  return r;
}

}  // namespace

uint32_t CVarEngine::VarEngineGetElementCount(int n) {
  ExprItem* item = Item(n);
  if (!item || !item->typeInfo) return 0;
  const uint32_t kind = classify(item);
  if (kind == kVarArray) return dimensionSize(item);
  // For a pointer to an array this is the number of elements of the array pointed to.
  if (kind == kVarPointer) return oneStepIn(item, [](ExprItem* i) { return dimensionSize(i); });
  return 0;
}

uint32_t CVarEngine::VarEngineGetTargetKind(int n) {
  ExprItem* item = Item(n);
  if (!item) return kVarNotFound;
  if (!item->typeInfo) return kVarOther;
  return oneStepIn(item, [](ExprItem* i) { return classify(i); });
}

// Sizes 0 to 6 are the indexes of the byte table in VarEngineReadAs; other numbers take the choice
// back.
void CVarEngine::VarEngineSetSize(int n, int sizeIndex) {
  if (n >= 0 && n < int(sizes_.size())) sizes_[size_t(n)] = sizeIndex >= 0 && sizeIndex <= 6 ? sizeIndex : -1;
}

// Reads the memory at the item's value in the size chosen with VarEngineSetSize. Indexes 0 to 4
// are integers of 1 to 16 bytes, 5 and 6 floats of 4 and 8 bytes.
int CVarEngine::VarEngineReadAs(int n, ExprValue* out) {
  ExprItem* item = Item(n);
  const int size = n >= 0 && n < int(sizes_.size()) ? sizes_[size_t(n)] : -1;
  if (!item || size < 0) return -1;
  // The expression was evaluated when the item was made: its value is
  // the address.
  static const uint32_t kBytes[7] = {1, 2, 4, 8, 16, 4, 8};
  const TargetAddress at{item->value.value.integer.low, 0, 0};
  *out = ExprValue{};
  out->kind = size >= 5 ? EXPR_KIND_FLOAT : EXPR_KIND_INTEGER;
  out->size = kBytes[size];
  return umReadValue(&at, out) == 0 ? 0 : -1;
}

// Gives the register's name, or the address as eight hex digits. Returns 0 with an empty text when
// the item has neither.
int CVarEngine::VarEngineGetLocationText(int n, uint32_t flags, std::string* text) {
  text->clear();
  ExprItem* item = Item(n);
  if (!item) return 0;
  TargetAddress at{};
  if (labelBytes(n) && !(flags & kVarModeExpression)) {
    at = item->location;
  } else if ((flags & kVarModeExpression) || classify(item) == kVarExpression) {
    // An assembler-mode item's memory lies at its expression's value (as
    // it is read).
    at = TargetAddress{item->value.value.integer.low, 0, 0};
  } else if (VarEngineIsRegisterVar(n)) {
    const char* reg = urGetRegisterName(item->typeInfo->symbol.registerId);
    *text = reg ? reg : "";
    return reg ? 1 : 0;
  } else if (const TargetAddress* place = placeOf(n)) {
    at = *place;
  } else {
    return 0;
  }
  char a[16];
  std::snprintf(a, sizeof a, "%08X", unsigned(at.offset));
  *text = a;
  return 1;
}

int CVarEngine::VarEngineNextScopeSymbol(uint32_t* cursor, std::string* name) {
  SymbolName scope{};
  symGetCurrentScope(&scope);
  if (!scope.moduleName && !scope.functionName) return 0;
  SymbolName filter{};
  filter.moduleName = scope.moduleName;
  filter.functionName = scope.functionName;
  SymbolRecord r{};
  // The enumeration is the engine's one: begun again and advanced to the
  // cursor on every call, so other enumerations in between do no harm.
  const int begun = symBeginSymbols(&r, &filter);
  if (begun == ENUM_NONE) return 0;
  // Counts variables and parameters alone, as the cursor does. With the cursor at 2, two of them
  // are passed over, the third is returned and the cursor becomes 3.
  uint32_t seen = 0;
  while (symNextSymbol(&r)) {
    if (r.symKind != SYMK_VARIABLE && r.symKind != SYMK_PARAMETER) continue;
    if (seen++ < *cursor) continue;
    *cursor = seen;
    *name = r.name ? r.name : "";
    return 1;
  }
  return 0;
}

int CVarEngine::VarEngineGetUnitName(int32_t unit, std::string* name) {
  const char* n = symGetUnitName(unit);
  if (!n) return 0;
  *name = n;
  return 1;
}

void CVarEngine::VarEngineDiscardDebugInfo() { VarEngineOnProgramCleared(); }

// ---- Registers, data breaks, members, symbols ----------------------------------------------

int CVarEngine::VarEngineIsRegisterVar(int n) {
  const ExprItem* item = Item(n);
  if (!item || !item->typeInfo) return 0;
  const SymbolRecord& r = item->typeInfo->symbol;
  const bool kindOk = r.symKind == 0 || r.symKind == 1 || r.symKind == 2 || r.symKind == 7 || r.symKind == 9;
  // An object reached through a derivation chain is not counted, nor is one whose register number
  // is 0xFFFF.
  return kindOk && r.storage == SYM_STORAGE_REGISTER && r.registerId != 0xFFFF && !r.firstStep ? 1 : 0;
}

// A data break needs an object at a fixed place in memory with a size of 1, 2, 4 or 8 bytes.
int CVarEngine::VarEngineCanDataBreak(int n) {
  const ExprItem* item = Item(n);
  if (!item || !item->typeInfo) return labelBytes(n) ? 1 : 0;
  const SymbolRecord& r = item->typeInfo->symbol;
  const uint16_t k = r.symKind;
  if (!(k == 0 || k == 1 || k == 2 || k == 3 || k == 7 || k == 9)) return 0;
  const uint32_t kind = classify(item);
  if (kind == kVarStruct || kind == kVarArray || kind == kVarPointer) return 0;
  const Derivation d = derivationOf(item);
  int i = 0;
  // Checks the steps up to the cursor. An element of a plain array passes, but what lies behind a
  // pointer is refused, because its address changes with the pointer.
  for (const DerivedStep* s = r.firstStep; s && i <= d.level; s = s->next, ++i)
    if (isPointerStep(s) || (s->attribute & 0xC0) == 0x40) return 0;
  if (VarEngineIsRegisterVar(n) || !placeOf(n)) return 0;
  ExprOperand o{};
  o.typeInfo = *item->typeInfo;
  const uint32_t size = exprLevelSize(o);
  return size == 1 || size == 2 || size == 4 || size == 8 ? 1 : 0;
}

int CVarEngine::VarEngineNextMemberKind(int n, uint32_t* cursor, uint32_t* kind) {
  std::string name;
  if (!VarEngineNextMember(n, cursor, &name)) return 0;
  *kind = kVarOther;
  // The call above returned 1, which it does just for a structure item, so the item and its type
  // are not null.
  const ExprItem* item = Item(n);
  const TypeNode* type = item->typeInfo->symbol.type;
  uint32_t left = type->memberCount;
  for (const SymbolNode* m = type->firstMemberSymbol; m && left; m = m->next, --left) {
    // The member is found again by the name shown, so the names must be made in the same way as in
    // VarEngineNextMember. The first match decides.
    if (!m->name || VarEngineStripScope(VarEngineDemangle(m->name, 1)) != name) continue;
    // A derivation goes before the type: an array of structures is an array, not a structure.
    if (m->derived && m->derived->first) *kind = isPointerStep(m->derived->first) ? kVarPointer : kVarArray;
    else if (m->type && (m->type->typeKind == 9 || m->type->typeKind == 12 || m->type->typeKind == 14) &&
             m->type->memberCount)
      *kind = kVarStruct;
    else if (m->type && m->type->typeKind == 8)
      *kind = kVarEnum;
    else
      *kind = kVarScalar;
    break;
  }
  return 1;
}

bool CVarEngine::VarEngineIsHiddenEntry(uint32_t kind, uint32_t subKind) {
  return kind == 0 || (kind == 5 && (subKind == 4 || subKind == 5 || subKind == 6));
}

namespace {

// The nearest symbol of the program at or before the address (functions,
// variables and labels with a static address): its node, or null.
const SymbolNode* symbolAtOrBefore(uint32_t address) {
  const LoadModule* lm = g_loadModule;
  const SymbolNode* best = nullptr;
  for (uint32_t u = 0; lm && u < lm->unitCount; ++u)
    for (const SymbolNode* s = lm->units[u].symbols; s; s = s->next) {
      const uint8_t k = s->symKind & 0x7F;
      // The value of a register or frame symbol is no static address and must not be compared with
      // one.
      if (!s->name || (k != 0 && k != 1 && k != 2) || s->storage == SYM_STORAGE_REGISTER ||
          s->storage == SYM_STORAGE_FRAME || s->value > address)
        continue;
      // The strict comparison keeps the first symbol found when several have the same address.
      if (!best || s->value > best->value) best = s;
    }
  return best;
}

}  // namespace

// An exact hit gives the name, with & before a symbol of kind 1. Otherwise the distance follows in
// decimal: 4 bytes past name gives name$4.
int CVarEngine::VarEngineSymbolOfAddress(const TargetAddress& address, std::string* text) {
  text->clear();
  const SymbolNode* s = symbolAtOrBefore(address.offset);
  if (!s) {
    dbgSetError(kErrNoSymbol);
    return kErrNoSymbol;
  }
  const uint8_t k = s->symKind & 0x7F;
  if (s->value == address.offset) {
    *text = (k == 1 || k == 5 || k == 7 || k == 9 ? "&" : "") + std::string(s->name);
  } else {
    *text = std::string(s->name) + "$" + std::to_string(address.offset - s->value);
  }
  return 0;
}

// The same text without the leading &, for callers that want the bare name.
int CVarEngine::VarEngineSymbolText(const TargetAddress& address, std::string* text) {
  const int r = VarEngineSymbolOfAddress(address, text);
  if (r == 0 && !text->empty() && (*text)[0] == '&') text->erase(0, 1);
  return r;
}

int CVarEngine::VarEngineEvalText(const TargetAddress& address, std::string* text) {
  char name[2049] = "";
  text->clear();
  // Returns the code without pushing an entry itself, unlike VarEngineSymbolOfAddress.
  if (symAddressToName(&address, name, sizeof name) != 1) return kErrNoSymbol;
  *text = name;
  return 0;
}

int CVarEngine::VarEngineOnProgramCleared() {
  VarEngineOnProgramOpened();
  if (CDebCore* core = GetDebCore()) {
    DebWndRequest r;
    r.nCode = 6;
    // The symbol windows and the tree page are told to let go while the tables still stand; the
    // source windows are told after the reset.
    core->winUpdater.WinMgrSendToKind(kWndSymbol, &r);
    DebWndRequest hint;
    hint.nCode = 6;
    core->debTreePage.Update(0, &hint);
    symResetTables();
    core->winUpdater.WinMgrSendToKind(kWndSource, &r);
  } else {
    // Without a core there are no windows to tell, but the tables still have to go.
    symResetTables();
  }
  return 0;
}
