// CYiiEd2: the analyser's window on the editor control. Each operation is
// one dispatch call by the control's member id (a method call, a property
// put or a property get); results are passed back unchecked. The control
// is made by its class id through the automation layer as a child window.
#pragma once

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kzedctl/identity.h"
#include "kzui/automation.h"

namespace kzanalyser {

class CYiiEd2 {
 public:
  CYiiEd2() = default;
  CYiiEd2(const CYiiEd2&) = delete;
  CYiiEd2& operator=(const CYiiEd2&) = delete;

  // The control as a child of parent with the given id; false when the
  // class cannot be made.
  bool Create(QWidget* parent, int id, const QRect& rect, kzui::ControlSite* site = nullptr) {
    std::unique_ptr<kzui::ControlObject> obj;
    if (kzui::create_object(kzedctl::kClsid, parent, site, &obj) != kzui::kSOk || !obj) return false;
    obj_ = std::move(obj);
    if (QWidget* w = obj_->widget()) {
      w->setObjectName(QString::number(id));
      w->setGeometry(rect);
      w->show();
    }
    return true;
  }
  QWidget* window() const { return obj_ ? obj_->widget() : nullptr; }
  kzui::ControlObject* object() const { return obj_.get(); }

  template <class R>
  R Invoke(int32_t id, kzui::InvokeKind kind, std::vector<kzui::Variant> args) {
    kzui::Variant r;
    if (!obj_ || obj_->invoke(id, kind, args, &r) != kzui::kSOk) return R();
    if constexpr (std::is_void_v<R>) return;
    else if constexpr (std::is_same_v<R, bool>) return r.number != 0;
    else return static_cast<R>(r.number);
  }

  static kzui::Variant Value(bool b) { return kzui::Variant::Bool(b); }
  static kzui::Variant Value(int16_t n) { return kzui::Variant::I2(n); }
  static kzui::Variant Value(int32_t n) { return kzui::Variant::I4(n); }
  static kzui::Variant Value(const std::string& s) { return kzui::Variant::Text(s); }

  template <class Sig>
  struct Op;
  template <class R, class... P>
  struct Op<R(P...)> {
    using result = R;
    template <class... A>
    static R run(CYiiEd2& self, int32_t id, kzui::InvokeKind kind, A&&... a) {
      static_assert(sizeof...(A) == sizeof...(P), "argument count");
      return self.Invoke<R>(id, kind, {Value(static_cast<P>(std::forward<A>(a)))...});
    }
  };

#define KZANA_ED2_OP(name, id, kind, result, params)                                  \
  using name##_sig = result params;                                                   \
  template <class... A>                                                               \
  result name(A&&... a) {                                                             \
    return Op<name##_sig>::run(*this, id, kzui::InvokeKind::kind, std::forward<A>(a)...); \
  }
#include "kzanalyser/yiied2_ops.def"
#undef KZANA_ED2_OP

 private:
  std::unique_ptr<kzui::ControlObject> obj_;
};

}  // namespace kzanalyser
