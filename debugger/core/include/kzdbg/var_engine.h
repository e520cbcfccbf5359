// kzdbg/var_engine.h: the variable engine between the watch, locals and
// symbol windows and the engine's symbols and evaluator: evaluated items by
// name with their kind and value text, member and element labels for
// expansion, value writes, addresses, the loaded program and the answers of
// the real-time OS awareness.
#pragma once

#include <cstdint>

#include "pqdi.h"
#include <string>
#include <vector>

struct ExprItem;
struct ExprValue;

// Item kinds (bits 16-19 of the flag word).
enum : uint32_t {
  kVarArray = 0x10000, kVarStruct = 0x20000, kVarScalar = 0x30000, kVarPointer = 0x40000,
  kVarEnum = 0x50000, kVarOther = 0x60000, kVarExpression = 0x70000, kVarNotFound = 0x80000,
  kVarKindMask = 0xF0000,
};
// Display formats (bits 24-27) and evaluation modes (bits 28-29).
inline constexpr uint32_t kVarFormatShift = 24, kVarFormatMask = 0x0F000000, kVarNoValue = 15;
enum : uint32_t { kVarModeObject = 0x10000000, kVarModeExpression = 0x20000000 };

class CVarEngine {
 public:
  CVarEngine() = default;
  ~CVarEngine();
  CVarEngine(const CVarEngine&) = delete;
  CVarEngine& operator=(const CVarEngine&) = delete;

  // ---- Items ----
  // Evaluates the name into a new item: its index. *flags takes the kind
  // and, unless the mode is 2, the display format of the watch "Size".
  int VarEngineAddItem(const char* name, uint32_t* flags, std::string* scopeText);
  void VarEngineFreeItem(int n);
  uint32_t VarEngineGetKind(int n);
  // The one-line value text; the display format (-1 on an error text).
  int VarEngineValueText(int n, uint32_t flags, std::string* text, int radix, int withMemory, int withAddress,
                         int32_t rangeStart, int32_t rangeEnd, int* isNamed, uint64_t* value);
  int VarEngineSetValueText(int n, uint32_t flags, const char* text, int radix);
  int VarEngineGetAddress(int n, uint32_t flags, TargetAddress* out);
  int VarEngineLookupSymbol(const char* text, TargetAddress* out);
  // The item's size in bytes for arrays, structures and pointers; 0 for
  // other items (a missing item clears the error stack).
  uint32_t VarEngineGetCount(int n);
  // 1 when the item is a scalar of a basic type without indirection.
  int VarEngineIsScalar(int n);
  // 1 when the item is a named object of the program itself (a bare name,
  // no indirection, element or member), so that the name can anchor a mark.
  int VarEngineIsPlainSymbol(int n);
  // The name of the symbol defined exactly at the address: 0, or 17 with
  // an empty text (pushed on the error stack) when there is none.
  int VarEngineAddressToSymbol(const TargetAddress& address, std::string* name);
  // Labels of the elements of the item's array dimension: "[D'3]" ...
  // Returns 1 and the label while there is another.
  int VarEngineNextElement(int n, uint32_t* cursor, std::string* label, int32_t rangeStart, int32_t rangeEnd);
  // The members of a structure item in order (hidden ones skipped).
  int VarEngineNextMember(int n, uint32_t* cursor, std::string* name);
  // The element count of the item's array dimension (of the pointed-to
  // dimension for a pointer), 0 when none; the kind of what a pointer item
  // points to (0x80000 without an item).
  uint32_t VarEngineGetElementCount(int n);
  uint32_t VarEngineGetTargetKind(int n);
  // The size index (0-6) an expression item's memory is read in; the
  // value there in that size (0, or -1 with the error pending).
  void VarEngineSetSize(int n, int sizeIndex);
  int VarEngineReadAs(int n, ExprValue* out);
  // A register name or the address in hexadecimal (0 and empty: none).
  int VarEngineGetLocationText(int n, uint32_t flags, std::string* text);
  // 1 when the item is an object of a basic type held in a register, with
  // no indirection (its location text is the register's name).
  int VarEngineIsRegisterVar(int n);
  // 1 when a data break can watch the item: an object in memory of a
  // basic, enumeration or bit type of 1, 2, 4 or 8 bytes, reached through
  // no pointer or function step.
  int VarEngineCanDataBreak(int n);
  // The members of a structure item in order, as VarEngineNextMember, with
  // each member's kind (kVarArray ... kVarOther).
  int VarEngineNextMemberKind(int n, uint32_t* cursor, uint32_t* kind);
  // The locals of the current scope, cursor from 0 (symbol classes 1, 7).
  int VarEngineNextScopeSymbol(uint32_t* cursor, std::string* name);
  int VarEngineGetUnitName(int32_t unit, std::string* name);
  // Forgets the load module's tables and tells the symbol and source windows.
  void VarEngineDiscardDebugInfo();
  ExprItem* Item(int n) const;
  int ItemCount() const { return int(items_.size()); }

  // ---- Names ----
  static bool VarEngineIsHiddenMember(const std::string& name, const std::vector<std::pair<std::string, int>>& bases);
  // Symbol entries the symbol window does not list: kind 0 entries, and
  // kind 5 entries of sub-kind 4, 5 or 6.
  static bool VarEngineIsHiddenEntry(uint32_t kind, uint32_t subKind);
  // The symbol at the address ("&" before a variable's name), else the
  // nearest one before it with "$" and the decimal distance: 0, or 17 (no
  // symbol, an empty text). VarEngineSymbolText leaves out the "&".
  int VarEngineSymbolOfAddress(const TargetAddress& address, std::string* text);
  int VarEngineSymbolText(const TargetAddress& address, std::string* text);
  // The scope-qualified name of the symbol at exactly the address ("\"
  // between the parts), without "&": 0, or 17 (no symbol there, an empty
  // text, nothing pushed).
  int VarEngineEvalText(const TargetAddress& address, std::string* text);
  static std::string VarEngineStripScope(const std::string& text);
  static std::string VarEngineDemangle(const char* mangled, int cutParameters);
  // A value's digits in the radix (2, 8, 10 signed or not, else 16),
  // floating values in %g.
  static std::string VarEngineValueDigits(const ExprValue& value, int radix);

  // ---- Scope ----
  // Keeps the current scope; 1 when it is still the kept one.
  void VarEngineSaveScope();
  int VarEngineSameScope();
  // The current scope as "UNIT\" (a unit scope) and "FUNCTION\"; 0 when
  // there is no scope.
  int VarEngineScopeText(std::string* text);
  // An address expression's value; -1 on an error (left on the stack).
  static int EvalAddress(const char* text, uint64_t* out);

  // ---- Program ----
  int VarEngineLoadProgram(const char* path, int debugOnly, int onDemand);
  const std::string& GetLoadModuleName() const { return path_; }
  int Loaded() const { return loaded_; }
  int VarEngineOnProgramOpened();
  // The program's tables are gone: the opening state again, and the
  // symbol, page and source windows told (request 6).
  int VarEngineOnProgramCleared();
  int VarEngineOnSessionClosed() { return VarEngineOnProgramOpened(); }

  // ---- Real-time OS awareness ----
  // Each answer is 1 when the loaded program defines the kernel symbols
  // that the engine reads for it; asked once per program.
  int HasKernelObjects();
  int HasKernelTaskTrace();
  int HasDispatchBreak();
  int HasSysCallBreak();

  // The load module that the kernel answers were asked for.
  struct ProgramIdentity {
    const void* module = nullptr;
    uint64_t size = 0;
    int64_t time = 0;
    uint64_t inode = 0, device = 0;
    bool operator==(const ProgramIdentity&) const = default;
  };

 private:
  void askKernel();
  uint32_t scopeKind_ = 0;
  std::string scopeUnit_, scopeFunction_;
  std::vector<ExprItem*> items_;
  std::vector<int> sizes_;  // per item: the size index of SetSize, -1 none
  // Per item: the bytes of an assembler data label (0 for any other item),
  // which stands for the memory at its address.
  std::vector<uint32_t> labelBytes_;
  // Per item: where the object lies, kept from its evaluation (a fetch of
  // the value lets the item forget it); 0 for a value without a place.
  std::vector<TargetAddress> locations_;
  std::vector<uint8_t> located_;
  const TargetAddress* placeOf(int n) const {
    return n >= 0 && n < int(located_.size()) && located_[size_t(n)] ? &locations_[size_t(n)] : nullptr;
  }
  uint32_t labelBytes(int n) const { return n >= 0 && n < int(labelBytes_.size()) ? labelBytes_[size_t(n)] : 0; }
  int labelValue(int n, ExprValue* out) const;
  int useCount_ = 0;
  std::string path_;
  int loaded_ = 0;
  uint32_t kernelWord_ = 0;
  int kernel_[4] = {};
  ProgramIdentity kernelProgram_;
};
