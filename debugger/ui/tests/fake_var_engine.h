// A variable engine of the tests: a few typed variables (structures,
// pointers, arrays), a parser of the full expressions the tree builds, a
// scope with locals and a load module of many units, and a log of every
// expression it was asked to evaluate.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kzdbg/var_engine_api.h"

// Answers a watch tree's questions from data the test fills in, instead of from a loaded program.
// Types are built bottom up with Make() and its helpers, and variables gives a name one of them.
// VarEngineAddItem() parses an expression into an Obj and returns its index in items_; the other
// item calls look that index up through item(), so an expression that did not resolve still has an
// index but answers as missing. Values, memory and the write log go by the Obj's path, so a test
// must use that spelling.
struct FakeType {
  enum Kind { Scalar, Struct, Pointer, Array } kind = Scalar;
  std::string name;  // the type text
  std::vector<std::pair<std::string, const FakeType*>> members;
  const FakeType* target = nullptr;  // pointer and array element
  uint32_t count = 0;
};

// The calls that enumerate share one scheme: the caller starts a cursor at 0, a call that returns
// 1 has filled its output and moved the cursor on, and 0 means the end with the cursor left as it
// was.
class FakeVarEngine : public DebVarEngine {
 public:
  FakeVarEngine() {
    intType.name = "int";
    SetVarEngine(this);
  }
  // Passing null takes back the registration made in the constructor, so no pointer to this object
  // outlasts it.
  ~FakeVarEngine() override { SetVarEngine(nullptr); }

  // Each type has its own heap block because members and target hold plain pointers to other
  // types; these stay valid when types_ grows. The types live as long as the engine.
  const FakeType* Make(FakeType t) {
    types_.push_back(std::make_unique<FakeType>(std::move(t)));
    return types_.back().get();
  }
  const FakeType* Struct(const std::string& name, std::vector<std::pair<std::string, const FakeType*>> members) {
    FakeType t;
    t.kind = FakeType::Struct;
    t.name = name;
    t.members = std::move(members);
    return Make(std::move(t));
  }
  // The name is put together from the target's, so a pointer to an array of three ints reads
  // "int[3]*", while an array of three int pointers reads "int*[3]".
  const FakeType* PointerTo(const FakeType* target) {
    FakeType t;
    t.kind = FakeType::Pointer;
    t.name = target->name + "*";
    t.target = target;
    return Make(std::move(t));
  }
  const FakeType* ArrayOf(const FakeType* element, uint32_t count) {
    FakeType t;
    t.kind = FakeType::Array;
    t.name = element->name + "[" + std::to_string(count) + "]";
    t.target = element;
    t.count = count;
    return Make(std::move(t));
  }

  // ---- Items ----
  struct Obj {
    const FakeType* type;
    std::string path;  // the canonical name of the object
    bool asmMode = false;
    // Size code set by VarEngineSetSize(); -1 means not set. Formatting reads it for assembler
    // items alone and takes -1 as 2.
    int size = -1;
  };
  // Logs the expression before anything can fail, so evaluated holds the refused ones too. The
  // result is an index even for an expression that does not resolve; the caller learns of that
  // from kind 0x80000 in the flags and from the empty type text.
  int VarEngineAddItem(const char* expression, uint32_t* flags, std::string* typeText) override {
    evaluated.push_back(expression);
    std::optional<Obj> o;
    // Two flag bits choose the mode. An assembler item takes a known variable name or a string of
    // decimal digits and is typed int; other items go through parse().
    const bool asmMode = (*flags & 0x30000000) == 0x20000000;
    if (asmMode) {
      if (variables.count(expression) || std::string(expression).find_first_not_of("0123456789") == std::string::npos)
        o = Obj{&intType, expression, true};
    } else {
      size_t at = 0;
      o = parse(expression, &at);
      // parse() stops at the first character it cannot use, so text left over, as in "s.x+1",
      // makes the whole expression fail.
      if (o && at != std::strlen(expression)) o.reset();
    }
    // A failed expression is stored as an empty entry, which keeps the indexes in step with the
    // calls.
    items_.push_back(o);
    uint32_t kind = 0x80000;
    if (o) kind = asmMode ? 0x70000 : kindOf(o->type);
    *flags = (*flags & ~0xF0000u) | kind;
    // The size setting goes into bits 24 to 27: a setting of 2 gives 0x2000000. Assembler items
    // keep the size their caller passed in.
    if (!asmMode) *flags = (*flags & ~0xF000000u) | (settings.size << 24);
    if (typeText) *typeText = o && !asmMode ? o->type->name + "\\" : "";
    ++live;
    return int(items_.size()) - 1;
  }
  // The index is ignored and only the number of live items counts. Entries stay until the last one
  // is freed, so the indexes still held remain valid; after that numbering starts again at 0.
  void VarEngineFreeItem(int) override {
    if (--live == 0) items_.clear();
  }
  // Returns the size code in bits 24 to 27, with 0xF for structures and arrays, or -1 with an
  // error text for an unresolved item. A raw value is reported for scalars alone; in the other
  // cases *raw is 0 and *rawValue is left untouched.
  int VarEngineFormatValue(int n, uint32_t, std::string* text, int radix, int, int, int32_t, int32_t, int* raw,
                           uint32_t* rawValue) override {
    const Obj* o = item(n);
    if (raw) *raw = 0;
    if (!o) {
      *text = "シンボルが見つかりません。";
      return -1;
    }
    if (o->asmMode) {
      char t[32];
      std::snprintf(t, sizeof t, radix == 10 ? "%u" : "%X", unsigned(memory[o->path]));
      *text = t;
      return (o->size < 0 ? 2 : o->size) << 24;
    }
    switch (o->type->kind) {
      case FakeType::Struct: *text = "struct {...}"; return 0xF << 24;
      case FakeType::Array: *text = "[" + std::to_string(o->type->count) + "]"; return 0xF << 24;
      case FakeType::Pointer: *text = "0x1000"; return 2 << 24;
      default: {
        const int v = values.count(o->path) ? values[o->path] : 0;
        char t[32];
        std::snprintf(t, sizeof t, radix == 16 ? "%X" : "%d", v);
        *text = t;
        if (raw) *raw = 1, *rawValue = uint32_t(v);
        return 2 << 24;
      }
    }
  }
  // Stores under the item's path, where VarEngineFormatValue() finds it on the next read. The text
  // goes through atoi, so it is read as decimal and "0x10" stores 0, while the log keeps the text
  // as it was given.
  int VarEngineWriteValue(int n, uint32_t, const char* text, int) override {
    const Obj* o = item(n);
    if (!o) return 273;
    writes.push_back(o->path + "=" + text);
    values[o->path] = std::atoi(text);
    return 0;
  }
  int VarEngineGetAddress(int n, uint32_t, TargetAddress* out) override {
    *out = TargetAddress{0x1000, 0, 0};
    return item(n) ? 1 : 0;
  }
  uint32_t VarEngineGetCount(int n) override { return item(n) ? 4 : 0; }
  // A pointer to an array counts the elements of the array it points to; a pointer to anything
  // else has none.
  uint32_t VarEngineGetElementCount(int n) override {
    const Obj* o = item(n);
    if (!o) return 0;
    if (o->type->kind == FakeType::Array) return o->type->count;
    if (o->type->kind == FakeType::Pointer && o->type->target->kind == FakeType::Array) return o->type->target->count;
    return 0;
  }
  // 0x60000 says that the item is no pointer, 0x80000 that it did not resolve.
  uint32_t VarEngineGetTargetKind(int n) override {
    const Obj* o = item(n);
    if (!o) return 0x80000;
    return o->type->kind == FakeType::Pointer ? kindOf(o->type->target) : 0x60000;
  }
  // Checks the index itself because item() gives const access. An unresolved item is passed over
  // silently.
  void VarEngineSetSize(int n, int size) override {
    if (n >= 0 && size_t(n) < items_.size() && items_[size_t(n)]) items_[size_t(n)]->size = size;
  }
  int VarEngineGetLocationText(int n, uint32_t, std::string* text) override {
    *text = item(n) ? "00001000" : "";
    return item(n) ? 1 : 0;
  }
  int VarEngineIsScalar(int n) override { return item(n) && item(n)->type->kind == FakeType::Scalar; }
  // The cursor counts from the start of the range, not from element 0: with start 2 and end 4 the
  // calls name [D'2], [D'3] and [D'4], then return 0. A negative start or an end below the start
  // selects the whole array.
  int VarEngineNextElement(int n, uint32_t* cursor, std::string* name, int32_t start, int32_t end) override {
    const uint32_t count = VarEngineGetElementCount(n);
    const uint32_t first = start >= 0 && end >= start ? uint32_t(start) : 0;
    // With a count of 0 this wraps round, which is why the next test looks at the count first.
    const uint32_t last = start >= 0 && end >= start ? uint32_t(end) : count - 1;
    if (!count || first + *cursor > last) return 0;
    *name = "[D'" + std::to_string(first + *cursor) + "]";
    ++*cursor;
    return 1;
  }
  // A pointer to a structure lists the members of its target, so the tree can open it without a
  // separate dereference.
  int VarEngineNextMember(int n, uint32_t* cursor, std::string* name) override {
    const Obj* o = item(n);
    if (!o) return 0;
    const FakeType* t = o->type->kind == FakeType::Pointer ? o->type->target : o->type;
    if (t->kind != FakeType::Struct || *cursor >= t->members.size()) return 0;
    *name = t->members[(*cursor)++].first;
    return 1;
  }
  std::string VarEngineDemangle(const char* name, int) override { return name; }
  void VarEngineClearErrors() override {}

  // ---- Scope ----
  void VarEngineRememberScope() override { remembered = scope; }
  int VarEngineIsSameScope() override { return remembered == scope; }
  int VarEngineGetScopeName(std::string* text) override {
    *text = scope;
    return scope.empty() ? 0 : 1;
  }
  int VarEngineNextScopeSymbol(uint32_t* cursor, std::string* name) override {
    if (*cursor >= locals.size()) return 0;
    *name = locals[(*cursor)++];
    return 1;
  }

  // ---- Symbols ----
  int Loaded() override { return !module.empty(); }
  std::string GetLoadModuleName() override { return module; }
  int LanguageCode() override { return language; }
  uint32_t GetUnitCount() override { return uint32_t(units.size()); }
  uint32_t GetGlobalCount() override { return uint32_t(globals.size()); }
  uint32_t GetClassCount() override { return uint32_t(classes.size()); }
  int VarEngineGetUnitName(int32_t unit, std::string* name) override {
    if (unit < 0 || size_t(unit) >= units.size()) return 0;
    *name = units[size_t(unit)];
    return 1;
  }
  int GetUnitState(int32_t) override { return 1; }
  uint32_t GetUnitEntryCount(int32_t) override { return 1; }
  int LoadUnitInfo(int32_t) override { return 0; }
  int VarEngineEnumSymbols(uint32_t* cookie, const char* unit, VarSymbol* out) override {
    // A null or empty unit name means the globals. An unknown unit gets an empty list from the map
    // and ends at once.
    const std::vector<VarSymbol>& list = unit && *unit ? unitSymbols[unit] : globals;
    if (*cookie >= list.size()) return 0;
    *out = list[(*cookie)++];
    return 1;
  }
  int VarEngineNextClass(uint32_t* cookie, VarSymbol* out) override {
    if (*cookie >= classes.size()) return 0;
    *out = classes[(*cookie)++];
    return 1;
  }
  int VarEngineNextClassMember(uint32_t*, const char*, VarSymbol*) override { return 0; }
  int VarEngineNextFunctionSymbol(uint32_t*, const char*, const char*, VarSymbol*) override { return 0; }
  int VarEngineNextTypeMember(uint32_t*, const VarSymbol&, VarSymbol*) override { return 0; }
  int ResolveSymbol(const char*, int32_t, VarSymbol*) override { return 0; }
  void VarEngineDiscardDebugInfo() override { ++discarded; }
  // Texts of the property sheet: "int NAME", the storage word's name and
  // the address with the path asked for; a name in failingTexts fails.
  int VarEngineGetDeclarationText(const VarSymbol& s, std::string* text) override {
    *text = "int " + s.name;
    return failingTexts.count(s.name) ? 269 : 0;
  }
  int VarEngineGetStorageText(const VarSymbol& s, std::string* text) override {
    static const char* const kNames[] = {"", "register", "global", "global", "static", "static", "auto"};
    *text = s.storage < 7 ? kNames[s.storage] : "";
    return 0;
  }
  // Records the path of each call, with null as an empty string, so a test can check which path
  // was asked for.
  int VarEngineGetSymbolAddressText(const VarSymbol& s, const char* path, std::string* text) override {
    char digits[16];
    std::snprintf(digits, sizeof digits, "H'%08X", unsigned(s.address));
    *text = std::string(digits) + " " + (path ? path : "");
    addressPaths.push_back(path ? path : "");
    return 0;
  }
  std::string VarEngineFindFunctionUnit(const char* function) override {
    return function && std::string(function) == "member_fn" ? "cls" : "";
  }
  std::set<std::string> failingTexts;
  std::vector<std::string> addressPaths;

  uint32_t MonitorId() override { return monitorId; }
  void MemoryBuffering(int on) override { buffering.push_back(on); }
  VarWatchSettings Settings() override { return settings; }
  void SetMonitorWatchWindow(int on) override { settings.monitorWatch = uint32_t(on); }

  FakeType intType;
  std::map<std::string, const FakeType*> variables;
  std::map<std::string, int> values;
  std::map<std::string, uint32_t> memory;
  std::vector<std::string> evaluated, writes;
  std::vector<int> buffering;
  VarWatchSettings settings;
  uint32_t monitorId = 0;
  // Starts as a value unlike the empty default scope, so the scope counts as changed until
  // VarEngineRememberScope() has run once.
  std::string scope, remembered = "\x01";
  std::vector<std::string> locals;
  std::string module;
  int language = 1;
  std::vector<std::string> units;
  std::vector<VarSymbol> globals, classes;
  std::map<std::string, std::vector<VarSymbol>> unitSymbols;
  int discarded = 0;

 private:
  static uint32_t kindOf(const FakeType* t) {
    switch (t->kind) {
      case FakeType::Struct: return 0x20000;
      case FakeType::Pointer: return 0x40000;
      case FakeType::Array: return 0x10000;
      default: return 0x30000;
    }
  }
  // The one lookup for items: null for a negative index, one past the end, or an entry that did
  // not resolve. The pointer goes into items_, so it must not be kept across an add or a free.
  const Obj* item(int n) const {
    return n >= 0 && size_t(n) < items_.size() && items_[size_t(n)] ? &*items_[size_t(n)] : nullptr;
  }
  // unary := '*' unary | postfix; postfix := primary ('.' name | '->' name | "[D'n]")*;
  // primary := name | '(' unary ')'.
  std::optional<Obj> parse(const char* s, size_t* at) {
    if (s[*at] == '*') {
      ++*at;
      // The recursion reads the postfix parts first, so "*p.x" dereferences the member x of p,
      // while "(*p).x" takes the member of the target.
      std::optional<Obj> o = parse(s, at);
      if (!o || o->type->kind != FakeType::Pointer) return std::nullopt;
      return Obj{o->type->target, "*" + o->path};
    }
    std::optional<Obj> o;
    if (s[*at] == '(') {
      ++*at;
      // The parentheses are dropped from the path: "(*p).x" is kept as "*p.x", a different key
      // from that of "p->x".
      o = parse(s, at);
      if (!o || s[*at] != ')') return std::nullopt;
      ++*at;
    } else {
      std::string name;
      while (std::isalnum(static_cast<unsigned char>(s[*at])) || s[*at] == '_') name += s[(*at)++];
      auto it = variables.find(name);
      if (it == variables.end()) return std::nullopt;
      o = Obj{it->second, name};
    }
    for (;;) {
      if (s[*at] == '.' || (s[*at] == '-' && s[*at + 1] == '>')) {
        const bool arrow = s[*at] == '-';
        *at += arrow ? 2 : 1;
        std::string name;
        while (std::isalnum(static_cast<unsigned char>(s[*at])) || s[*at] == '_') name += s[(*at)++];
        // "->" needs a pointer and "." a structure itself; the wrong operator leaves no structure
        // here and the parse fails.
        const FakeType* t = arrow ? (o->type->kind == FakeType::Pointer ? o->type->target : nullptr) : o->type;
        if (!t || t->kind != FakeType::Struct) return std::nullopt;
        const FakeType* m = nullptr;
        for (const auto& [n, mt] : t->members)
          if (n == name) m = mt;
        if (!m) return std::nullopt;
        o = Obj{m, o->path + (arrow ? "->" : ".") + name};
      } else if (std::strncmp(s + *at, "[D'", 3) == 0) {
        *at += 3;
        const unsigned long index = std::strtoul(s + *at, nullptr, 10);
        while (std::isdigit(static_cast<unsigned char>(s[*at]))) ++*at;
        if (s[*at] != ']' || o->type->kind != FakeType::Array || index >= o->type->count) return std::nullopt;
        ++*at;
        // The path drops the radix mark, so the values of "a[D'2].x" are stored under "a[2].x".
        o = Obj{o->type->target, o->path + "[" + std::to_string(index) + "]"};
      } else {
        return o;
      }
    }
  }
  std::vector<std::unique_ptr<FakeType>> types_;
  // An entry is empty where its expression failed; the place in the vector is the item number.
  std::vector<std::optional<Obj>> items_;
  int live = 0;
};
