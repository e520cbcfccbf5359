// The frame and debugger entry forwarders. A table is copied entry by entry
// as far as its version allows (major 1, by minor number); entry 0 is
// always kept.
#include "entries.h"

#include <cstring>

#include "kzsys/module.h"

namespace kzcmn {

namespace {

// Copies the pointers of a table (all of one pointer size) up to minor.
template <class T>
void copy_gated(const T* host, T& into, const int* minors, int count) {
  std::memset(&into, 0, sizeof into);
  if (!host) return;
  using Ptr = void (*)();
  const Ptr* src = reinterpret_cast<const Ptr*>(host);
  Ptr* dst = reinterpret_cast<Ptr*>(&into);
  static_assert(sizeof(T) % sizeof(Ptr) == 0);
  dst[0] = src[0];
  if (!src[0]) return;
  int32_t major = 0, minor = 0;
  reinterpret_cast<void (*)(int32_t*, int32_t*)>(src[0])(&major, &minor);
  if (major != 1) return;
  for (int i = 1; i < count; ++i)
    if (minor >= minors[i]) dst[i] = src[i];
}

}  // namespace

CFrmEntry::CFrmEntry(const kzshell::FrameEntryTable* host) {
  static_assert(sizeof(kzshell::FrameEntryTable) == 22 * sizeof(void*));
  copy_gated(host, table, kFrameMinor, 22);
}

CDebEntry::CDebEntry(const kzshell::DebuggerEntryTable* host) {
  static_assert(sizeof(kzshell::DebuggerEntryTable) == 53 * sizeof(void*));
  copy_gated(host, table, kDebugMinor, 53);
}

const kzshell::FrameEntryTable* frame_table() { return module().frm ? &module().frm->table : nullptr; }
const kzshell::DebuggerEntryTable* debug_table() { return module().debEntry ? &module().debEntry->table : nullptr; }

// Slot 6 when it exports YciDebGetVersion, else cmnmod itself.
CYciDebWrap::CYciDebWrap() {
  kzshell::ModuleRef deb = module().table.modules[6];
  module_ = deb && deb->symbol("YciDebGetVersion") ? deb : module().table.modules[0];
  if (module_) {
    open_ = reinterpret_cast<int32_t (*)(const char*, int32_t)>(module_->symbol("YciDebOpenSourceWindow"));
    selection_ = reinterpret_cast<int32_t (*)(char*)>(module_->symbol("YiDebGetSelection"));
  }
}

int32_t CYciDebWrap::OpenSourceWindow(const char* file, int32_t line) const { return open_ ? open_(file, line) : -1; }
int32_t CYciDebWrap::GetSelection(char* buffer) const { return selection_ ? selection_(buffer) : 0; }

}  // namespace kzcmn

CMN_API void YciCmnSetMainEntry(const kzshell::FrameEntryTable* frame, const kzshell::DebuggerEntryTable* debug) {
  kzcmn::module().debEntry = std::make_unique<kzcmn::CDebEntry>(debug);
  kzcmn::module().frm = std::make_unique<kzcmn::CFrmEntry>(frame);
}

#include "entries.inc"
