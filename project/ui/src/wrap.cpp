// The cross-module function table: binding and the missing-name reports.
#include "kzprjmod/wrap.h"
#include "kzprjmod/strings.h"

#include "kzprj/message.h"
#include "kzsys/text.h"

namespace kzprjmod {

namespace {
// Keeps the current table of functions resolved from other modules and reports calls that could
// not be made. Constructing a CDLLFuncWrap binds its three groups from the resolvers; SetFuncWrap
// then makes it current without taking ownership. Until then GetFuncWrap gives null, which
// IsKernivaTypeAvailable treats as not available.
CDLLFuncWrap* g_wrap = nullptr;
bool (*g_stop_query)() = nullptr;

// The texts of the three reports (Japanese, as the model's own texts).
const char* report_text(int kind) {
  switch (kind) {
    case 1: return "E4014W: リアルタイムOS(KERNIVA)がインストールされていません。";
    case 2: return "E4013W: 関数の呼び出しに失敗しました。ライブラリがこのモジュールより古い可能性があります。";
    default: return "E4012W: 関数の呼び出しに失敗しました。プログラムがこのモジュールより古い可能性があります。";
  }
}
}  // namespace

CDLLFuncWrap::CDLLFuncWrap(const WrapResolvers& r) {
  has_kcf_module = static_cast<bool>(r.kcf);
  kcf.bind(r.kcf);
  cmn.bind(r.cmn);
  has_deb_module = static_cast<bool>(r.deb);
  deb.bind(r.deb);
}

CDLLFuncWrap* GetFuncWrap() { return g_wrap; }
void SetFuncWrap(CDLLFuncWrap* w) { g_wrap = w; }
void SetStopQuery(bool (*query)()) { g_stop_query = query; }
bool detail::stop_requested_() { return g_stop_query && g_stop_query(); }

void ReportMissingFunction(int kind, const char* name) {
  // The kind picks both id and fallback text: 2 gives 8020 and E4013W, with the function name
  // appended in brackets. Text that can't be converted to Shift-JIS is shown unconverted.
  const uint32_t ids[] = {0, 8021, 8020, 8019};
  if (kind < 1 || kind > 3) return;
  std::string text = ModuleText(ids[kind], report_text(kind));
  std::string sjis;
  if (kzsys::utf8_to_sjis(text, sjis)) text = sjis;
  if (kind != 1) text += std::string("(") + name + ")";
  kzprj::ManMessageBoxText(ids[kind], text, kzprj::kIconExclamation);
}

bool IsKernivaTypeAvailable() {
  CDLLFuncWrap* w = g_wrap;
  if (!w || !w->kcf.YciKcfAddProjectType.bound()) return false;
  if (w->kcf_gate_open) return true;
  int32_t word = 0;
  char text[260] = {};
  // Only a nonzero answer is remembered, in the table itself; after zero the next call asks again.
  w->kcf_gate_open = w->kcf.YciKcfAddProjectType(&word, text, 260) != 0;
  return w->kcf_gate_open;
}

}  // namespace kzprjmod
