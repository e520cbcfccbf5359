// The Pqdi table of the engine and the answers of an unbound entry.
#include "base/pqdi_table.h"

namespace {

template <typename F>
struct Unbound;
template <typename R, typename... A>
struct Unbound<R (*)(A...)> {
  static R call(A...) { return R{}; }
};

constexpr PqdiEntries kUnbound = {
#define KZ_PQDI_UNBOUND(name) &Unbound<decltype(&::name)>::call,
    PQDI_ENTRY_NAMES(KZ_PQDI_UNBOUND)
#undef KZ_PQDI_UNBOUND
};

}  // namespace

namespace engine_detail {
PqdiEntries g_pqdi = kUnbound;
}

void engSetPqdi(const PqdiEntries* t) {
  using engine_detail::g_pqdi;
  if (!t) {
    g_pqdi = kUnbound;
    return;
  }
#define KZ_PQDI_TAKE(name) g_pqdi.name = t->name ? t->name : kUnbound.name;
  PQDI_ENTRY_NAMES(KZ_PQDI_TAKE)
#undef KZ_PQDI_TAKE
}

int engBindPqdi(void* (*lookup)(const char* name, void* context), void* context) {
  using engine_detail::g_pqdi;
  int missing = 0;
#define KZ_PQDI_BIND(name)                                                     \
  if (void* p = lookup ? lookup(#name, context) : nullptr)                     \
    g_pqdi.name = reinterpret_cast<decltype(&::name)>(p);                      \
  else {                                                                       \
    g_pqdi.name = kUnbound.name;                                               \
    ++missing;                                                                 \
  }
  PQDI_ENTRY_NAMES(KZ_PQDI_BIND)
#undef KZ_PQDI_BIND
  return missing;
}
