// The binding of a back-end library: the process-wide CPqdiWrap, the two
// information blocks and the bound flag.
#include "kzdbg/pqdi_wrap.h"

#include <cstring>
#include <new>

#include "kzdbg/host_tables.h"
#include "kzsys/module.h"

// Binds a back-end library to one process-wide object of entry pointers and keeps the two
// information blocks the library fills. Both creation functions make the object and then run
// completeBinding, which fetches the blocks and hands over the host tables. The name and wrapper
// address arrays expand from the same list, so an index means the same entry in both, and
// PqdiWrapperAddress relies on that.
const char* const kPqdiNames[PQDI_ENTRY_COUNT] = {
#define KZ_PQDI_NAME_(name) #name,
    PQDI_ENTRY_NAMES(KZ_PQDI_NAME_)
#undef KZ_PQDI_NAME_
};

// Owned here and freed by DestroyPqdiWrap. Creation overwrites the pointer, so an existing object
// has to be destroyed first.
CPqdiWrap* PqdiWrapInstance = nullptr;

namespace {

// A wrapper with the full prototype: procedures answer 0.
template <PqdiRow Row, class Sig, bool Procedure>
struct PrototypeCall;
template <PqdiRow Row, class R, class... A>
struct PrototypeCall<Row, R(A...), false> {
  static R call(A... a) { return kzdbg::pqdi_detail::Wrapper<Row, R(A...), false>::call(a...); }
};
template <PqdiRow Row, class R, class... A>
struct PrototypeCall<Row, R(A...), true> {
  static R call(A... a) {
    kzdbg::pqdi_detail::Wrapper<Row, R(A...), true>::call(a...);
    // The entry yields no result, so a value-initialised one stands in for it and the caller does
    // not read an undefined return value.
    return R();
  }
};

void* const kWrapperAddresses[PQDI_ENTRY_COUNT] = {
#define KZ_PQDI_ADDRESS_(name)                                                    \
  reinterpret_cast<void*>(&PrototypeCall<kPqdiRow_##name, decltype(::name),       \
                                         kzdbg::pqdi_detail::kIsProcedure<kPqdiRow_##name>>::call),
    PQDI_ENTRY_NAMES(KZ_PQDI_ADDRESS_)
#undef KZ_PQDI_ADDRESS_
};

// A debug type of -1 means that no back-end has given one; ResetDebugType returns to that state.
PqdiDebInfo g_debInfo = {static_cast<uint32_t>(-1), 0, nullptr, nullptr, {0, 0, 0, 0}};
// The words every back-end writes, until the first binding.
PqdiArchInfo g_archInfo = {{2, 32, 32, 64, 48, 256, 1, 6, 16, 1, 0, 1}, nullptr};
int g_boundFlag = 0;

}  // namespace

CPqdiWrap::CPqdiWrap(const kzsys::ModuleHandle& module)
    : CPqdiWrap([&module](const char* name) { return module.symbol(name); }) {}

void CPqdiWrap::UnbindAll() {
  for (void*& e : entry) e = nullptr;
}

namespace {

// Runs the same when the allocation failed. The library receives the host tables last, after both
// blocks have been fetched.
void completeBinding() {
  PqdiDllGetArchInformationW(&g_archInfo);
  PqdiDllGetDebInformationW(&g_debInfo);
  const PqdiHostTables* tables = FillHostTables();
  PqdiDllInitializeW(tables);
  // Without an object nothing is bound, so the flag does not claim it.
  g_boundFlag = PqdiWrapInstance ? 1 : 0;
}

}  // namespace

void CreatePqdiWrap(const kzsys::ModuleHandle& module) {
  PqdiWrapInstance = new (std::nothrow) CPqdiWrap(module);
  completeBinding();
}

void CreatePqdiWrapFrom(void* (*resolve)(const char* name)) {
  PqdiWrapInstance = new (std::nothrow) CPqdiWrap(resolve);
  completeBinding();
}

void DestroyPqdiWrap() {
  delete PqdiWrapInstance;
  PqdiWrapInstance = nullptr;
  ResetDebugType();
  g_boundFlag = 0;
}

// Clears the entry pointers but keeps the object and the bound flag, so IsPqdiBound still answers
// as before; DestroyPqdiWrap resets both.
void UnbindPqdiWrap() {
  ResetDebugType();
  if (PqdiWrapInstance) PqdiWrapInstance->UnbindAll();
}

void ResetDebugType() { g_debInfo.debugType = static_cast<uint32_t>(-1); }

int32_t PqdiGetDebugType() { return static_cast<int32_t>(g_debInfo.debugType); }
// Stricter than IsPqdiBound: the object must exist and have no missing entry, whereas the flag
// merely tells that a binding ran with an object.
int IsAllBound() { return PqdiWrapInstance && PqdiWrapInstance->Missing().empty() ? 1 : 0; }
int IsPqdiBound() { return g_boundFlag; }

uint32_t PqdiArchWord3() { return g_archInfo.word[3]; }
uint32_t PqdiArchMaxInterrupts() { return g_archInfo.word[4]; }
// Changes the shared block in place; the next binding passes that block to the back-end again,
// which may overwrite the count.
void PqdiArchSetMaxInterrupts(uint32_t count) { g_archInfo.word[4] = count; }
uint32_t PqdiArchWord6() { return g_archInfo.word[6]; }
uint32_t PqdiArchFirstIntVector() { return g_archInfo.word[8]; }
uint32_t PqdiArchBigEndian() { return g_archInfo.word[9]; }
uint32_t PqdiArchBitOrder() { return g_archInfo.word[10]; }
uint32_t PqdiArchBitFieldOrder() { return g_archInfo.word[11]; }

// Gives the address of the wrapper, not of the library's own procedure. The name must match
// exactly; null or an unknown name gives null.
void* PqdiWrapperAddress(const char* name) {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < PQDI_ENTRY_COUNT; ++i)
    if (std::strcmp(kPqdiNames[i], name) == 0) return kWrapperAddresses[i];
  return nullptr;
}

const PqdiArchInfo& PqdiArchInfoBlock() { return g_archInfo; }
const PqdiDebInfo& PqdiDebInfoBlock() { return g_debInfo; }
