// kzdbg/pqdi_wrap.h: the debugger's binding of a back-end library. One
// process-wide CPqdiWrap holds the 396 Pqdi entry points of the bound
// library in binding order (pqdi_names.h); every other part of the debugger
// calls a back-end function through its wrapper, the function's name with W
// appended (PqdiMemReadW). A wrapper answers 0 (nothing for a procedure)
// without a call when no binding exists or the library lacks the function;
// otherwise it passes the arguments at the interface's widths (pqdi.h) and
// returns the result unchanged. Two tests and one indirect call, no lock.
//
// The binding is made and destroyed on the user-interface thread only,
// never while a run is active on the execution thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pqdi.h"
#include "pqdi_names.h"

namespace kzsys {
class ModuleHandle;
}

// Row numbers of the name table (0-based; the table's row 1 is 0).
enum PqdiRow : uint16_t {
#define KZ_PQDI_ROW_(name) kPqdiRow_##name,
  PQDI_ENTRY_NAMES(KZ_PQDI_ROW_)
#undef KZ_PQDI_ROW_
  kPqdiRowCount
};
static_assert(kPqdiRowCount == PQDI_ENTRY_COUNT, "396 names");

// The names in binding order.
extern const char* const kPqdiNames[PQDI_ENTRY_COUNT];

class CPqdiWrap {
 public:
  // Binds every name of the table, from row 1 to row 396, by exact name;
  // a name the module lacks stays null and joins the missing list. Binding
  // never fails and reports nothing.
  explicit CPqdiWrap(const kzsys::ModuleHandle& module);
  // The same over any look-up (null: the name is missing).
  template <class Resolve>
  explicit CPqdiWrap(Resolve&& resolve) {
    for (uint32_t i = 0; i < PQDI_ENTRY_COUNT; ++i) {
      entry[i] = resolve(kPqdiNames[i]);
      if (!entry[i]) missing_.emplace_back(kPqdiNames[i]);
    }
  }
  ~CPqdiWrap() { UnbindAll(); }
  CPqdiWrap(const CPqdiWrap&) = delete;
  CPqdiWrap& operator=(const CPqdiWrap&) = delete;

  // Sets all 396 entry points to null.
  void UnbindAll();
  // The names the module did not export, in binding order.
  const std::vector<std::string>& Missing() const { return missing_; }

 private:
  std::vector<std::string> missing_;

 public:
  void* entry[PQDI_ENTRY_COUNT] = {};
};

// The current binding (null when none).
extern CPqdiWrap* PqdiWrapInstance;

// Makes a binding for the module and makes it current: reads the
// architecture and debugger information blocks, fills the eight host
// tables and hands them over (PqdiDllInitialize), and sets the bound flag.
// An earlier object is not deleted (DestroyPqdiWrap does that). When the
// object cannot be made, nothing is bound and the bound flag stays 0.
void CreatePqdiWrap(const kzsys::ModuleHandle& module);
// The same over any look-up of the names (null: missing), for back-ends
// that live in the process (the tests' recording target).
void CreatePqdiWrapFrom(void* (*resolve)(const char* name));
// Deletes the current binding; debug type -1, bound flag 0.
void DestroyPqdiWrap();
// Debug type -1; the current object's entry points all become null (the
// object, its missing list and the bound flag stay).
void UnbindPqdiWrap();
void ResetDebugType();

// Word 0 of the debugger information block: 0 emulator, 1 simulator,
// 2 monitor, -1 no back-end.
int32_t PqdiGetDebugType();
// 1 when the current object's missing list is empty; 0 without an object.
int IsAllBound();
// 1 once CreatePqdiWrap has bound an object (until DestroyPqdiWrap).
int IsPqdiBound();

// Words of the architecture information block.
uint32_t PqdiArchWord3();          // widest integer in bits (above 32: 64-bit forms)
uint32_t PqdiArchMaxInterrupts();
void PqdiArchSetMaxInterrupts(uint32_t count);
uint32_t PqdiArchWord6();
uint32_t PqdiArchFirstIntVector();
uint32_t PqdiArchBigEndian();
uint32_t PqdiArchBitOrder();
uint32_t PqdiArchBitFieldOrder();

// For a table of the Pqdi prototypes (the engine's): a function with the
// pqdi.h prototype of the name that calls through the binding (its
// wrapper; a procedure's answers 0), or null for an unknown name. Such a
// table stays valid across bindings and unbindings.
void* PqdiWrapperAddress(const char* name);

// The blocks as the last binding left them (tests and the probe aid).
const PqdiArchInfo& PqdiArchInfoBlock();
const PqdiDebInfo& PqdiDebInfoBlock();

namespace kzdbg::pqdi_detail {

// The 34 functions whose wrappers return nothing.
#define KZ_PQDI_PROCEDURES(X) X(PqdiDllSetCommonHandle) X(PqdiDllGetArchInformation) \
  X(PqdiDllGetDebInformation) X(PqdiMemInitAccessArea) X(PqdiMemInitModeRegister) X(PqdiMemSetWatchInf) \
  X(PqdiMemClearWatchInf) X(PqdiRegInit) X(PqdiExecOneMCU) X(PqdiExecSetStepRange) \
  X(PqdiExecPermitToAccessTargetResource) X(PqdiExecForbidToAccessTragetResource) \
  X(PqdiEnvSetResetAfterMode) X(PqdiEnvSetModePin) X(PqdiEnvInitPort) X(PqdiEnvSetHitInterrupt) \
  X(PqdiEnvSetArchFileName) X(PqdiEnvSetWindowCheck) X(PqdiEnvGetInterrupt) X(PqdiDecodeTable_free) \
  X(PqdiChangeInfClearMemory) X(PqdiChangeInfSetMemory) X(PqdiChangeInfClearRegister) \
  X(PqdiChangeInfSetRegister) X(PqdiChangeInfClearPC) X(PqdiChangeInfSetPC) X(PqdiChangeInfClearSelReg) \
  X(PqdiChangeInfSetSelReg) X(PqdiChangeSetBusStatus) X(PqdiChangeClearBusStatus) X(PqdiOtherGetCycle) \
  X(PqdiOtherSetAbortFlag) X(PqdiOtherClearAbortFlag) X(PqdiKZTrcInit)
inline constexpr std::string_view kProcedures[] = {
#define KZ_PQDI_PROCEDURE_NAME_(name) #name,
    KZ_PQDI_PROCEDURES(KZ_PQDI_PROCEDURE_NAME_)
#undef KZ_PQDI_PROCEDURE_NAME_
};
static_assert(sizeof kProcedures / sizeof kProcedures[0] == 34, "34 procedures");

constexpr bool isProcedure(std::string_view name) {
  for (std::string_view p : kProcedures)
    if (p == name) return true;
  return false;
}

// The same by row, for the wrappers' templates: 34 specialisations, where
// isProcedure of each of 396 names was 13,000 comparisons in the constant
// evaluator of every unit that includes this header.
template <PqdiRow Row>
inline constexpr bool kIsProcedure = false;
#define KZ_PQDI_PROCEDURE_ROW_(name) \
  template <>                        \
  inline constexpr bool kIsProcedure<kPqdiRow_##name> = true;
KZ_PQDI_PROCEDURES(KZ_PQDI_PROCEDURE_ROW_)
#undef KZ_PQDI_PROCEDURE_ROW_

template <PqdiRow Row, class Sig, bool Procedure>
struct Wrapper;

template <PqdiRow Row, class R, class... A>
struct Wrapper<Row, R(A...), false> {
  static R call(A... a) {
    const CPqdiWrap* w = PqdiWrapInstance;
    if (!w) return R();
    void* e = w->entry[Row];
    if (!e) return R();
    return reinterpret_cast<R (*)(A...)>(e)(a...);
  }
};

template <PqdiRow Row, class R, class... A>
struct Wrapper<Row, R(A...), true> {
  static void call(A... a) {
    const CPqdiWrap* w = PqdiWrapInstance;
    if (!w) return;
    void* e = w->entry[Row];
    if (!e) return;
    reinterpret_cast<R (*)(A...)>(e)(a...);
  }
};

}  // namespace kzdbg::pqdi_detail

// One wrapper per name: PqdiMemReadW(...), with the prototype of pqdi.h
// (procedures return nothing).
#define KZ_PQDI_WRAPPER_(name)                                                              \
  inline constexpr auto name##W =                                                           \
      &::kzdbg::pqdi_detail::Wrapper<kPqdiRow_##name, decltype(::name),                     \
                                     ::kzdbg::pqdi_detail::kIsProcedure<kPqdiRow_##name>>::call;
PQDI_ENTRY_NAMES(KZ_PQDI_WRAPPER_)
#undef KZ_PQDI_WRAPPER_
