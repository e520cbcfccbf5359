// The variable windows' engine: DebVarEngine over the core's CVarEngine and
// the engine's symbol tables, the rules over symbol records and the watch
// windows' saved lines.
#include "kzdbg/var_engine_api.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "expr/expr.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/var_engine.h"
#include "kzdbg/win_updater.h"
#include "loader/tables.h"
#include "symbols/declare.h"
#include "symbols/enumerate.h"
#include "symbols/units.h"

namespace {

// The engine's symbol enumeration is one, shared: a cookie counts the
// records handed out, and an enumeration that another one replaced is
// begun again and advanced to the cookie.
struct VarEnumCursor {
  // Copied from symGetEnumerationCount() just after a begin. A different count later means another
  // enumeration has started since, so this one can't simply go on.
  uint32_t generation = 0;
  // Equals the caller's cookie as long as the caller goes on from the last record it got; any
  // other cookie makes step() begin again.
  uint32_t handed = 0;
  bool open = false;
};

// Flattens an engine record into the windows' symbol. Name and tag texts are copied into strings;
// a null name becomes an empty one.
VarSymbol varSymbolOf(const SymbolRecord& r) {
  VarSymbol s;
  s.name = r.name ? r.name : "";
  s.unit = int32_t(r.unit);
  s.entry = r.valid;
  s.symClass = r.symKind;
  s.storage = r.storage;
  // A record without a valid entry has no value to show, so the address field carries its unit
  // number instead.
  s.address = r.valid ? r.value : r.unit;
  s.baseType = r.baseType;
  s.hasMembers = r.hasChildren ? 1 : 0;
  if (r.type) {
    const uint8_t k = r.type->typeKind;
    // Kinds 9, 12, 8 and 14 become 0, 1, 2 and 3, and the rest become 4. Kind 8 gets a tagKind but
    // no structFlag. Without a type both fields keep their defaults.
    s.tagKind = k == 9 ? 0 : k == 12 ? 1 : k == 8 ? 2 : k == 14 ? 3 : 4;
    s.structFlag = k == 9 || k == 12 || k == 14;
    if (r.type->tag && r.type->tag->name) s.typeText = r.type->tag->name;
  }
  if (r.firstStep) s.typeDetail = r.firstStep->attribute;
  // The record passed in by step() lives on its stack, so a heap copy goes along; varSymbolText()
  // later hands it back to the engine's formatters.
  s.record = std::make_shared<SymbolRecord>(r);
  return s;
}

// One of the engine's symbol texts into a 2048-character buffer; a symbol
// without the engine's record has none.
template <typename Format>
int varSymbolText(const VarSymbol& s, std::string* text, Format format) {
  // Cleared before the checks, so the text stays empty on each failing path.
  text->clear();
  const auto* r = static_cast<const SymbolRecord*>(s.record.get());
  if (!r) {
    dbgSetError(DBG_ERR_NO_TABLES);
    return DBG_ERR_NO_TABLES;
  }
  std::string buffer(2048, '\0');
  // The formatter returns 0 or an error code, which is passed on unchanged. On success the text is
  // taken up to the first zero, which drops the buffer's unused rest.
  const int result = format(r, buffer.data(), uint32_t(buffer.size()));
  if (result != 0) return result;
  *text = buffer.c_str();
  return 0;
}

class CoreVarEngine final : public DebVarEngine {
 public:
  CVarEngine* engine() {
    CDebCore* core = GetDebCore();
    return core ? &core->varEngine : nullptr;
  }
  // Looks the engine up on each call, so the core may come or go between calls. Without a core the
  // calls land in a spare engine of its own, so callers need no null check.
  CVarEngine& e() {
    static CVarEngine spare;
    CVarEngine* v = engine();
    return v ? *v : spare;
  }

  // Returns the item number. The type text is the tag's name or else the base type's number, with
  // a backslash after it: a base type of 7 gives "7\". It stays empty when the item or its type
  // info is missing.
  int VarEngineAddItem(const char* expression, uint32_t* flags, std::string* typeText) override {
    const int n = e().VarEngineAddItem(expression, flags, nullptr);
    if (typeText) {
      typeText->clear();
      if (const ExprItem* item = e().Item(n); item && item->typeInfo) {
        const SymbolRecord& r = item->typeInfo->symbol;
        char decl[256] = "";
        if (r.type && r.type->tag && r.type->tag->name) *typeText = r.type->tag->name;
        else std::snprintf(decl, sizeof decl, "%u", unsigned(r.baseType));
        // decl is filled just when there was no tag name, so this line is the fallback to the
        // number.
        if (typeText->empty()) *typeText = decl;
        if (!typeText->empty()) *typeText += "\\";
      }
    }
    return n;
  }
  void VarEngineFreeItem(int n) override { e().VarEngineFreeItem(n); }
  // Returns -1 on failure, else a format index in bits 24 to 27. raw becomes 1 only where rawValue
  // is meant to hold the number, so callers test raw first.
  int VarEngineFormatValue(int n, uint32_t kind, std::string* text, int radix, int buffered, int withType,
                           int32_t start, int32_t end, int* raw, uint32_t* rawValue) override {
    (void)withType;
    if (raw) *raw = 0;
    if (rawValue) *rawValue = 0;
    if (kind == kVarExpression && e().Item(n)) {
      // An assembler-mode item: the memory at the expression's value.
      ExprValue v{};
      if (e().VarEngineReadAs(n, &v) != 0) {
        uint16_t code = 0;
        uint32_t id = 0;
        *text = FormatErrorMessage(0, &code, &id, 0);
        // The message has been put into the text by now; errors left behind would be taken for
        // those of a later call.
        dbgClearErrors();
        return -1;
      }
      const uint64_t u = (uint64_t(v.value.integer.high) << 32) | v.value.integer.low;
      // Memory read as it lies: decimal digits unsigned.
      ExprValue asRead = v;
      asRead.isSigned = 0;
      *text = CVarEngine::VarEngineValueDigits(asRead, radix);
      // Floats and values wider than four bytes don't fit the 32-bit raw value and leave raw at 0.
      if (raw && v.kind != EXPR_KIND_FLOAT && v.size <= 4) *raw = 1, *rawValue = uint32_t(u);
      static const uint32_t kIndex[17] = {0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4};
      // Integer sizes 1, 2, 4 and 8 give 0 to 3, a four-byte float 5 and other floats 6. An
      // eight-byte integer thus returns 0x03000000.
      const uint32_t index = v.kind == EXPR_KIND_FLOAT ? (v.size == 4 ? 5 : 6) : kIndex[v.size & 15];
      return int(index << 24);
    }
    uint64_t value = 0;
    int named = 0;
    const int format = e().VarEngineValueText(n, kind, text, radix, buffered, 0, start, end, &named, &value);
    if (format < 0) return -1;
    // Formats 0 to 2 count as raw numbers, but an array's or structure's text stands for more than
    // one value and is left out.
    if (raw && format >= 0 && format <= 2 && kind != kVarArray && kind != kVarStruct) {
      *raw = 1;
      if (rawValue) *rawValue = uint32_t(value);
    }
    return int(uint32_t(format & 0xF) << 24);
  }
  int VarEngineWriteValue(int n, uint32_t flags, const char* text, int radix) override {
    const int r = e().VarEngineSetValueText(n, flags, text, radix);
    if (r == 0) return 0;
    // The first recorded error says more than the engine's result, so it wins; then comes a
    // positive result, and 273 covers a negative one with nothing recorded.
    const uint16_t first = dbgGetErrorCount() > 0 ? uint16_t(ErrorGetFirstCode()) : 0;
    return first ? first : (r > 0 ? r : 273);
  }
  int VarEngineGetAddress(int n, uint32_t flags, TargetAddress* out) override {
    *out = TargetAddress{};
    return e().VarEngineGetAddress(n, flags, out);
  }
  uint32_t VarEngineGetCount(int n) override { return e().VarEngineGetCount(n); }
  uint32_t VarEngineGetElementCount(int n) override { return e().VarEngineGetElementCount(n); }
  uint32_t VarEngineGetTargetKind(int n) override { return e().VarEngineGetTargetKind(n); }
  void VarEngineSetSize(int n, int sizeIndex) override { e().VarEngineSetSize(n, sizeIndex); }
  int VarEngineGetLocationText(int n, uint32_t flags, std::string* text) override {
    return e().VarEngineGetLocationText(n, flags, text);
  }
  int VarEngineIsScalar(int n) override { return e().VarEngineIsScalar(n); }
  int VarEngineNextElement(int n, uint32_t* cursor, std::string* name, int32_t start, int32_t end) override {
    return e().VarEngineNextElement(n, cursor, name, start, end);
  }
  int VarEngineNextMember(int n, uint32_t* cursor, std::string* name) override {
    return e().VarEngineNextMember(n, cursor, name);
  }
  std::string VarEngineDemangle(const char* name, int cut) override { return CVarEngine::VarEngineDemangle(name, cut); }
  void VarEngineClearErrors() override { dbgClearErrors(); }

  void VarEngineRememberScope() override { e().VarEngineSaveScope(); }
  int VarEngineIsSameScope() override { return e().VarEngineSameScope(); }
  int VarEngineGetScopeName(std::string* text) override {
    SymbolName scope{};
    symGetCurrentScope(&scope);
    text->clear();
    // No scope at all gives 0 and an empty text. Otherwise the form is "module\function\", or
    // "module\" outside a function; a missing module leaves its part empty but keeps the
    // backslash.
    if (!scope.moduleName && !scope.functionName) return 0;
    if (scope.moduleName) *text = scope.moduleName;
    *text += "\\";
    if (scope.functionName) *text += std::string(scope.functionName) + "\\";
    return 1;
  }
  int VarEngineNextScopeSymbol(uint32_t* cursor, std::string* name) override {
    return e().VarEngineNextScopeSymbol(cursor, name);
  }

  int Loaded() override { return e().Loaded() && g_loadModule ? 1 : 0; }
  std::string GetLoadModuleName() override { return e().GetLoadModuleName(); }
  // 7 when the module holds C++ units (classes are listed).
  int LanguageCode() override {
    const LoadModule* m = g_loadModule;
    if (!m) return 0;
    // One unit of language 2 anywhere decides the answer; failing that, the first unit's language
    // stands for the module.
    for (uint32_t u = 0; u < m->unitCount; ++u)
      if (m->units[u].language == 2) return 7;
    return m->unitCount ? int(m->units[0].language) : 0;
  }
  uint32_t GetUnitCount() override { return uint32_t(symGetUnitCount()); }
  // The global symbols; a module without a global table (assembler units)
  // counts what the global enumeration gives.
  uint32_t GetGlobalCount() override {
    const uint32_t n = symGetGlobalSymbolCount();
    if (n || !g_loadModule) return n;
    // Counts by walking: step() raises the cookie once per record handed out, so its last value is
    // the count. The walk takes over the shared enumeration, and one that was under way is begun
    // again at its next call.
    uint32_t cookie = 0;
    VarSymbol s;
    while (VarEngineEnumSymbols(&cookie, "", &s)) {
    }
    return cookie;
  }
  uint32_t GetClassCount() override { return symGetTypeNameCount(); }
  int VarEngineGetUnitName(int32_t unit, std::string* name) override { return e().VarEngineGetUnitName(unit, name); }
  int GetUnitState(int32_t unit) override {
    // The engine's -1 is reported like 1, and states other than 1 and 2 as 0.
    const int s = symGetUnitState(unit);
    return s == 1 ? 1 : s == 2 ? 2 : s == -1 ? 1 : 0;
  }
  uint32_t GetUnitEntryCount(int32_t unit) override {
    const CompileUnit* u = symGetUnit(uint32_t(unit));
    // The larger of the two counts is taken, not their sum. The extra one keeps an unread unit
    // from looking empty: counts of 0 and 0 give 1, so the result is no exact number.
    if (!u) return 0;
    // A unit whose tables are not read yet may still hold entries.
    return std::max(u->symbolCount, u->unitPublicCount) + (u->loadState != 1 || !u->hasDebugInfo ? 1 : 0);
  }
  int LoadUnitInfo(int32_t unit) override {
    // Returns 0 on success, else the first recorded error, or -1 so that a failure without one
    // isn't read as success.
    if (symEnsureUnitIndexLoaded(uint32_t(unit))) return 0;
    const int first = ErrorGetFirstCode();
    return first ? first : -1;
  }

  // Steps the named enumeration to the cookie; begin starts it afresh.
  template <typename Begin, typename Keep>
  int step(VarEnumCursor& c, uint32_t* cookie, Begin begin, Keep keep, VarSymbol* out) {
    SymbolRecord r{};
    // Going on needs all four conditions to hold; if one fails, the enumeration is begun again.
    // Cookie 0 therefore restarts even an open one.
    if (*cookie == 0 || !c.open || c.generation != symGetEnumerationCount() || c.handed != *cookie) {
      c = VarEnumCursor{};
      if (begin(&r) == ENUM_NONE) return 0;
      c.open = true;
      // Read after begin, so that this enumeration's own start is already counted.
      c.generation = symGetEnumerationCount();
      // Only records that pass keep are counted, as the cookie is a place in the filtered list.
      // With cookie 3, rejected records are passed over until three kept ones have gone by, and
      // the loop below delivers the fourth.
      for (uint32_t skipped = 0; skipped < *cookie;)
        if (!symNextSymbol(&r)) return 0;
        else if (keep(r)) ++skipped;
      c.handed = *cookie;
    }
    while (symNextSymbol(&r)) {
      if (!keep(r)) continue;
      *out = varSymbolOf(r);
      // Cookie and cursor advance together; that equality lets the next call go on without a
      // restart.
      c.handed = ++*cookie;
      return 1;
    }
    c.open = false;
    return 0;
  }

  // A null or empty unit means the global symbols. Both the begin and the filter depend on that
  // choice.
  int VarEngineEnumSymbols(uint32_t* cookie, const char* unit, VarSymbol* out) override {
    const std::string u = unit ? unit : "";
    return step(
        symbols_, cookie,
        [&](SymbolRecord* r) {
          // SymbolName takes writable character pointers, hence the copy of the unit's name.
          SymbolName f{};
          std::string copy = u;
          if (u.empty()) f.isGlobal = 1;
          else f.moduleName = copy.data();
          return symBeginSymbols(r, &f);
        },
        [&](const SymbolRecord& r) {
          if (u.empty()) return !r.valid || r.storage == SYM_STORAGE_GLOBAL || r.symKind == SYMK_FUNCTION;
          return r.symKind == 2 || r.symKind == SYMK_FUNCTION || r.storage == SYM_STORAGE_FILE_STATIC ||
                 r.storage == SYM_STORAGE_LOCAL_STATIC || r.storage == SYM_STORAGE_GLOBAL;
        },
        out);
  }
  // Walks the type names and keeps kind 14, the one varSymbolOf() turns into tagKind 3.
  int VarEngineNextClass(uint32_t* cookie, VarSymbol* out) override {
    return step(
        classes_, cookie, [](SymbolRecord*) { return symBeginTypeNames(); },
        [](const SymbolRecord& r) { return r.type && r.type->typeKind == 14; }, out);
  }
  int VarEngineNextClassMember(uint32_t* cookie, const char* className, VarSymbol* out) override {
    const std::string name = className ? className : "";
    return step(
        members_, cookie, [&](SymbolRecord*) { return symBeginElements(name.c_str()); },
        [](const SymbolRecord&) { return true; }, out);
  }
  int VarEngineNextFunctionSymbol(uint32_t* cookie, const char* function, const char* unit, VarSymbol* out) override {
    const std::string f = function ? function : "", u = unit ? unit : "";
    return step(
        function_, cookie,
        [&](SymbolRecord* r) {
          SymbolName n{};
          std::string fc = f, uc = u;
          n.functionName = fc.data();
          if (!u.empty()) n.moduleName = uc.data();
          else n.isGlobal = 1;
          return symBeginSymbols(r, &n);
        },
        [](const SymbolRecord& r) { return r.symKind != 6; }, out);
  }
  // Finds the members by the tag name in typeText, not by the record, so a type without a tag has
  // none to list.
  int VarEngineNextTypeMember(uint32_t* cookie, const VarSymbol& of, VarSymbol* out) override {
    const std::string tag = of.typeText;
    if (tag.empty()) return 0;
    return step(
        type_, cookie, [&](SymbolRecord*) { return symBeginElements(tag.c_str()); },
        [](const SymbolRecord&) { return true; }, out);
  }
  // On failure out keeps what it held.
  int ResolveSymbol(const char* name, int32_t unit, VarSymbol* out) override {
    SymbolRecord r{};
    if (!symFindUnitGlobal(name, unit, &r)) return 0;
    *out = varSymbolOf(r);
    return 1;
  }
  void VarEngineDiscardDebugInfo() override { e().VarEngineDiscardDebugInfo(); }
  int VarEngineGetDeclarationText(const VarSymbol& s, std::string* text) override {
    return varSymbolText(s, text, symFormatDeclaration);
  }
  int VarEngineGetStorageText(const VarSymbol& s, std::string* text) override {
    return varSymbolText(s, text, symFormatStorageClass);
  }
  int VarEngineGetSymbolAddressText(const VarSymbol& s, const char* path, std::string* text) override {
    return varSymbolText(s, text, [path](const SymbolRecord* r, char* buffer, uint32_t length) {
      return symFormatLocation(r, path, buffer, length);
    });
  }
  std::string VarEngineFindFunctionUnit(const char* function) override {
    const char* unit = function && g_loadModule ? symFindUnitByName(function, 1) : nullptr;
    return unit ? unit : "";
  }

  uint32_t MonitorId() override { return engine() ? uint32_t(PqdiEnvGetMonitorIDW()) & 0xFFF : 0; }
  void MemoryBuffering(int on) override {
    if (!engine()) return;
    if (on) PqdiMemSetWatchInfW();
    else PqdiMemClearWatchInfW();
  }
  VarWatchSettings Settings() override {
    VarWatchSettings s;
    CDebCore* core = GetDebCore();
    if (!core) return s;
    const CDebSetting& d = core->debSetting;
    s.mode = d.GetWatchMode();
    s.size = d.GetWatchDataSize();
    s.buffer = d.GetWatchBuffer();
    s.check = d.GetWatchCheck();
    s.limit = d.GetWatchCharSize();
    // An installed hook takes precedence over the engine's own field.
    s.monitorWatch = WinUpdaterHooksOf().monitorSetting ? WinUpdaterHooksOf().monitorSetting(2) : monitorWatch_;
    return s;
  }
  // The debug settings' field, which the monitoring ticks read, when there
  // is a core; else a field of the engine's own.
  void SetMonitorWatchWindow(int on) override {
    monitorWatch_ = on ? 1 : 0;
    if (CDebCore* core = GetDebCore()) core->debSetting.watchWindow = monitorWatch_;
  }

 private:
  // One cursor per enumerating method. The unit, class or function name isn't kept in it, so a
  // caller that changes the name has to start from cookie 0.
  VarEnumCursor symbols_, classes_, members_, function_, type_;
  uint32_t monitorWatch_ = 0;
};

// A replacement engine, not owned here; null selects the built-in one.
DebVarEngine* g_varEngine = nullptr;

}  // namespace

DebVarEngine& TheVarEngine() {
  static CoreVarEngine core;
  return g_varEngine ? *g_varEngine : core;
}

// The engine passed in must outlive its use; null brings back the built-in one. References already
// taken from TheVarEngine() aren't redirected.
void SetVarEngine(DebVarEngine* engine) { g_varEngine = engine; }

int DebVarEngine::VarEngineIsAddressable(const VarSymbol* s) {
  if (!s) return 0;
  return s->symClass == 0 || (s->symClass == 5 && s->storage >= 4 && s->storage <= 6) ? 1 : 0;
}

int DebVarEngine::VarEngineIsInternalName(const VarSymbol* s) {
  if (!s) return 0;
  std::vector<std::pair<std::string, int>> bases;
  if (!s->owner.empty()) bases.emplace_back(s->owner, 0);
  return CVarEngine::VarEngineIsHiddenMember(CVarEngine::VarEngineStripScope(s->name), bases) ? 1 : 0;
}

// ---- Saved watch lines ---------------------------------------------------------------------

WatchLine ParseWatchLine(const std::string& line) {
  // Until the tail has been read, the whole line counts as the expression and parsed stays false,
  // so a plain line without brackets still works.
  WatchLine w;
  w.expression = line;
  // The flags, tag and range follow the last "],", so "]," inside the
  // expression survives.
  const size_t close = line.rfind("],");
  if (line.empty() || line[0] != '[' || close == std::string::npos) return w;
  // The line's "%08X,%d,%ld %ld" holds 32-bit numbers.
  unsigned flags = 0;
  int tag = 1, a = -1, b = -1;
  // "[arr[1]],00000001,3,0 4" has its last "]," at position 7, which gives the expression
  // "arr[1]", flags 1, tag 3 and the range 0 to 4.
  const int got = std::sscanf(line.c_str() + close + 2, "%8X,%d,%d %d", &flags, &tag, &a, &b);
  if (got < 1) return w;
  w.expression = line.substr(1, close - 1);
  w.flags = uint32_t(flags);
  if (got >= 2) w.tag = tag;
  // The range is taken as a pair; with just one of its numbers present, both keep their defaults.
  if (got >= 4) w.start = int32_t(a), w.end = int32_t(b);
  w.parsed = true;
  return w;
}

// Writes the form ParseWatchLine() reads: "x" with flags 16, tag 1 and range -1 to -1 becomes
// "[x],00000010,1,-1 -1".
std::string FormatWatchLine(const std::string& expression, uint32_t flags, int32_t tag, int32_t start, int32_t end) {
  char tail[64];
  // The tail is at most 46 characters with 32-bit numbers, so 64 are enough; the expression is
  // joined outside the buffer and may have any length.
  std::snprintf(tail, sizeof tail, "],%08X,%d,%d %d", unsigned(flags), int(tag), int(start), int(end));
  return "[" + expression + tail;
}
