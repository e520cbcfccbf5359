// kzdbg/var_engine_api.h: what the watch, locals and symbol windows and the
// variable dialogs ask of the variable engine, as one abstract class. The
// windows reach the engine only through DebVarEngine (TheVarEngine()); the
// core's one is over CVarEngine, and tests put a fake in its place.
//
// Items are temporary: AddItem evaluates an expression into an index that
// every other item call takes, FreeItem ends it. Flag words carry the kind
// (bits 16-19), the radix code (20-23), the size index (24-27) and the mode
// (28-29) as kzdbg/var_engine.h names them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kzdbg/engine.h"

// A symbol as the symbol window lists it.
struct VarSymbol {
  std::string name;       // the raw (mangled) text
  int32_t unit = -1;      // the compile unit's index
  uint32_t entry = 1;     // 0: an entry of a unit whose information is not loaded
  uint16_t symClass = 0;  // 0 function, 1 variable, 2 label, 4 tag, 5 member, 6 type name, 7 parameter
  uint16_t storage = 0;   // 1 register, 2 global, 3 external, 4 file static, 5 local static, 6 frame
  uint32_t address = 0;   // the first word: the address, or the unit index
  uint16_t baseType = 0;
  uint8_t tagKind = 0;    // for a tag: 0 struct, 1 union, 2 enum, 3 class, 4 other
  int typeDetail = -1;    // the first byte of the type detail, -1 when there is none
  int structFlag = 0;     // the type is a structure
  int hasMembers = 0;     // the type has members to list
  std::string typeText;   // the name of the type (members of classes)
  std::string owner;      // the enclosing class, for member names
  // The engine's own record (its texts are made from it); none for a
  // symbol the engine did not hand out.
  std::shared_ptr<const void> record;
};

// The settings the variable windows read, as one record.
struct VarWatchSettings {
  uint32_t mode = 0;        // watch display mode: 0 automatic, 1 C, 2 assembler
  uint32_t size = 0;        // watch size index
  uint32_t buffer = 0;      // 0: memory buffering on
  uint32_t check = 1;       // the element limit is on
  uint32_t limit = 256;     // the element limit
  uint32_t monitorWatch = 0;  // the monitor settings' watch-window field
};

class DebVarEngine {
 public:
  virtual ~DebVarEngine() = default;

  // ---- Items ----
  // Evaluates the expression: the item's index; *flags gets the kind and
  // (not in assembler mode) the settings' size index. typeText: the type's
  // name, a backslash and its tag name, with a final backslash.
  virtual int VarEngineAddItem(const char* expression, uint32_t* flags, std::string* typeText) = 0;
  virtual void VarEngineFreeItem(int n) = 0;
  // The value text: -1 (the text is the engine's message), else a word whose
  // bits 24-27 give the size index (0xF: no value).
  virtual int VarEngineFormatValue(int n, uint32_t kind, std::string* text, int radix, int buffered, int withType,
                                   int32_t rangeStart, int32_t rangeEnd, int* raw, uint32_t* rawValue) = 0;
  // 0, or an error code whose message is on the error stack.
  virtual int VarEngineWriteValue(int n, uint32_t flags, const char* text, int radix) = 0;
  virtual int VarEngineGetAddress(int n, uint32_t flags, TargetAddress* out) = 0;
  virtual uint32_t VarEngineGetCount(int n) = 0;
  virtual uint32_t VarEngineGetElementCount(int n) = 0;
  virtual uint32_t VarEngineGetTargetKind(int n) = 0;
  // The size index (0-6) an assembler-mode item is read in.
  virtual void VarEngineSetSize(int n, int sizeIndex) = 0;
  // A register name or the address in hexadecimal; 0 and empty without one.
  virtual int VarEngineGetLocationText(int n, uint32_t flags, std::string* text) = 0;
  virtual int VarEngineIsScalar(int n) = 0;
  // Element names "[D'%u]" from start to end (all with -1); members.
  virtual int VarEngineNextElement(int n, uint32_t* cursor, std::string* name, int32_t start, int32_t end) = 0;
  virtual int VarEngineNextMember(int n, uint32_t* cursor, std::string* name) = 0;
  virtual std::string VarEngineDemangle(const char* name, int cut) = 0;
  virtual void VarEngineClearErrors() = 0;

  // ---- Scope and locals ----
  virtual void VarEngineRememberScope() = 0;
  virtual int VarEngineIsSameScope() = 0;
  // "module\function\"; 0 without a scope.
  virtual int VarEngineGetScopeName(std::string* text) = 0;
  // The locals of the current scope (symbol class 1 or 7), cursor from 0.
  virtual int VarEngineNextScopeSymbol(uint32_t* cursor, std::string* name) = 0;

  // ---- The load module and its symbols ----
  virtual int Loaded() = 0;
  virtual std::string GetLoadModuleName() = 0;
  virtual int LanguageCode() = 0;  // 7: classes are listed
  virtual uint32_t GetUnitCount() = 0;
  virtual uint32_t GetGlobalCount() = 0;
  virtual uint32_t GetClassCount() = 0;
  virtual int VarEngineGetUnitName(int32_t unit, std::string* name) = 0;
  virtual int GetUnitState(int32_t unit) = 0;  // 0 not loaded, 1 loaded, 2 failed
  virtual uint32_t GetUnitEntryCount(int32_t unit) = 0;
  // Loads a unit's debug information: 0, or an error code (-1 none to show).
  virtual int LoadUnitInfo(int32_t unit) = 0;
  // Cookie 0 starts; 1 and the next record, 0 at the end. An empty unit
  // name: the global entries.
  virtual int VarEngineEnumSymbols(uint32_t* cookie, const char* unit, VarSymbol* out) = 0;
  virtual int VarEngineNextClass(uint32_t* cookie, VarSymbol* out) = 0;
  virtual int VarEngineNextClassMember(uint32_t* cookie, const char* className, VarSymbol* out) = 0;
  virtual int VarEngineNextFunctionSymbol(uint32_t* cookie, const char* function, const char* unit, VarSymbol* out) = 0;
  virtual int VarEngineNextTypeMember(uint32_t* cookie, const VarSymbol& of, VarSymbol* out) = 0;
  // The symbol looked up again in its (now loaded) unit: 1 when found.
  virtual int ResolveSymbol(const char* name, int32_t unit, VarSymbol* out) = 0;
  virtual void VarEngineDiscardDebugInfo() = 0;
  // Texts of a symbol record for the property sheet, each at most 2048
  // characters: the declaration (type and name), the storage class
  // ("register", "global", "static", "auto") and the address for a
  // symbol path. 0, or non-zero with the error on the stack.
  virtual int VarEngineGetDeclarationText(const VarSymbol& s, std::string* text) = 0;
  virtual int VarEngineGetStorageText(const VarSymbol& s, std::string* text) = 0;
  virtual int VarEngineGetSymbolAddressText(const VarSymbol& s, const char* path, std::string* text) = 0;
  // The compile unit that defines the function; empty when none does.
  virtual std::string VarEngineFindFunctionUnit(const char* function) = 0;

  // ---- Target and settings ----
  virtual uint32_t MonitorId() = 0;  // low 12 bits of the monitor identifier
  virtual void MemoryBuffering(int on) = 0;
  virtual VarWatchSettings Settings() = 0;
  virtual void SetMonitorWatchWindow(int on) = 0;

  // Rules over symbol records (no engine state).
  // Symbol class 0, or 5 with storage 4, 5 or 6.
  static int VarEngineIsAddressable(const VarSymbol* s);
  // Compiler-made names.
  static int VarEngineIsInternalName(const VarSymbol* s);
};

// The engine in force (the core's unless one was set).
DebVarEngine& TheVarEngine();
// Null: the core's again.
void SetVarEngine(DebVarEngine* engine);

// A watch window's saved line "[%s],%08X,%d,%ld %ld". Parsed from its end,
// so "]," inside the expression survives; a line that does not have the
// form is an automatic watch of the whole line.
struct WatchLine {
  std::string expression;
  uint32_t flags = 0;
  int32_t tag = 1;
  int32_t start = -1, end = -1;
  bool parsed = false;
};
WatchLine ParseWatchLine(const std::string& line);
std::string FormatWatchLine(const std::string& expression, uint32_t flags, int32_t tag, int32_t start, int32_t end);
