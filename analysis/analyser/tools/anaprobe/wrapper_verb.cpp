// anaprobe's "wrapper" verb: the analyser's wrapper of the editor control
// called operation by operation on a recording control, or checked against
// the control's member table.
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include <QWidget>

#include "kzanalyser/yiied2.h"
#include "kzui/dialog.h"
#include "probe.h"

namespace anaprobe {

// An operation's arguments made up from its signature (by position), its
// parameter types as the control's member table names them, and the call.
template <class Sig>
struct Synth;
template <class R, class... P>
struct Synth<R(P...)> {
  template <class T>
  static auto arg(size_t i) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return i % 2 == 0;
    else if constexpr (std::is_same_v<U, int16_t>) return static_cast<int16_t>(10 + i);
    else if constexpr (std::is_same_v<U, int32_t>) return static_cast<int32_t>(100 + i);
    else return std::string("t") + std::to_string(i);
  }
  static std::vector<kzui::VarType> types() {
    [[maybe_unused]] auto t = [](auto tag) {
      using U = std::remove_cvref_t<typename decltype(tag)::type>;
      return std::is_same_v<U, bool> ? kzui::VarType::boolean
             : std::is_same_v<U, int16_t> ? kzui::VarType::i2
             : std::is_same_v<U, int32_t> ? kzui::VarType::i4
                                          : kzui::VarType::text;
    };
    return {t(std::type_identity<P>{})...};
  }
  template <class F, size_t... I>
  static std::string call(F&& f, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      f(arg<P>(I)...);
      return "none";
    } else {
      return std::to_string(static_cast<int64_t>(f(arg<P>(I)...)));
    }
  }
  template <class F>
  static std::string call(F&& f) {
    return call(std::forward<F>(f), std::index_sequence_for<P...>{});
  }
};

// "wrapper MODULE": every operation of the editor wrapper on the control
// MODULE registers (a fake that records its calls): "call NAME -> RESULT"
// and the control's record. "wrapper check MODULE": each operation against
// the member table of the control itself ("mismatch ..." lines, then
// "checked N").
std::string Probe::wrapper_verb(const std::vector<std::string>& w) {
  const bool check = w.size() == 2 && w[0] == "check";
  if (!(w.size() == 1 || check)) return "wrapper [check] MODULE";
  ensure_qt();
  const std::string module = w.back();
  if (kzui::call_registration(module, false) != kzui::kSOk) return "cannot register " + module;
  QWidget host;
  CYiiEd2 ed;
  if (!ed.Create(&host, 3010, QRect(0, 0, 200, 100))) return "no control";
  if (check) {
    int checked = 0;
    auto compare = [&](const char* name, int32_t id, kzui::InvokeKind kind, std::vector<kzui::VarType> params) {
      ++checked;
      const kzui::MemberInfo* m = ed.object()->member(id);
      std::string expect = name;
      if (kind != kzui::InvokeKind::method) expect = expect.substr(3);  // Get/Set + property
      if (!m) return out({"mismatch " + std::string(name) + " no member " + std::to_string(id)});
      const bool property = m->kind == kzui::MemberKind::property;
      if (property != (kind != kzui::InvokeKind::method) || m->name != expect ||
          (!property && m->params != params))
        out({"mismatch " + std::string(name) + " member " + m->name});
    };
#define KZANA_ED2_OP(name, id, kind, result, params) \
compare(#name, id, kzui::InvokeKind::kind, Synth<CYiiEd2::name##_sig>::types());
#include "kzanalyser/yiied2_ops.def"
#undef KZANA_ED2_OP
    out({"checked " + std::to_string(checked)});
    return {};
  }
#define KZANA_ED2_OP(name, id, kind, result, params)                                                   \
{                                                                                                    \
  const std::string r = Synth<CYiiEd2::name##_sig>::call([&](auto&&... a) { return ed.name(a...); }); \
  out({"call " #name " -> " + r});                                                                    \
  std::istringstream record(ed.object()->query("calls"));                                            \
  for (std::string l; std::getline(record, l);) out({l});                                            \
}
#include "kzanalyser/yiied2_ops.def"
#undef KZANA_ED2_OP
  return {};
}

}  // namespace anaprobe
