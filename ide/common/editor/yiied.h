// CYiiEd: cmnmod's wrapper of one editor control. One member per property
// accessor (GetName / SetName) and per method of the control's member
// table, each a dispatch call by the member's id; the control is made by its
// class id through the automation layer, as a child window of its owner.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kzedctl/identity.h"
#include "kzui/automation.h"

namespace kzcmn {

class CYiiEd {
 public:
  CYiiEd() = default;
  CYiiEd(const CYiiEd&) = delete;
  CYiiEd& operator=(const CYiiEd&) = delete;
  ~CYiiEd() { Destroy(); }

  // Makes the control by its class id as a child of parent with the given
  // control id (the window's object name); the class name is not used.
  bool Create(const char* /*class_name*/, const char* window_name, bool visible, const QRect& rect, QWidget* parent,
              int id, kzui::ControlSite* site) {
    Destroy();
    std::unique_ptr<kzui::ControlObject> obj;
    if (kzui::create_object(kzedctl::kClsid, parent, site, &obj) != kzui::kSOk || !obj || !obj->widget()) return false;
    obj_ = std::move(obj);
    QWidget* w = obj_->widget();
    w->setObjectName(QString::number(id));
    if (window_name) w->setWindowTitle(QString::fromLocal8Bit(window_name));
    w->setGeometry(rect);
    w->setVisible(visible);
    return true;
  }
  void Destroy() {
    if (obj_) {
      QWidget* w = obj_->widget();
      obj_.reset();
      (void)w;
    }
  }
  bool IsWindow() const { return obj_ && obj_->widget(); }
  QWidget* window() const { return obj_ ? obj_->widget() : nullptr; }
  kzui::ControlObject* object() const { return obj_.get(); }

  // A dispatch call; the result converted to R (default when it fails).
  template <class R>
  R Invoke(int32_t id, kzui::InvokeKind kind, std::vector<kzui::Variant> args) {
    kzui::Variant r;
    if (!obj_ || obj_->invoke(id, kind, args, &r) != kzui::kSOk) return R();
    if constexpr (std::is_void_v<R>) {
      return;
    } else if constexpr (std::is_same_v<R, std::string>) {
      return r.text;
    } else if constexpr (std::is_same_v<R, bool>) {
      return r.number != 0;
    } else {
      return static_cast<R>(r.number);
    }
  }

  static kzui::Variant Value(bool b) { return kzui::Variant::Bool(b); }
  static kzui::Variant Value(int16_t n) { return kzui::Variant::I2(n); }
  static kzui::Variant Value(int32_t n) { return kzui::Variant::I4(n); }
  static kzui::Variant Value(const std::string& s) { return kzui::Variant::Text(s); }
  static kzui::Variant Value(const char* s) { return kzui::Variant::Text(s ? s : ""); }

 private:
  template <class Sig>
  struct Call;
  template <class R, class... A>
  struct Call<R(A...)> {
    static R run(CYiiEd& self, int32_t id, std::decay_t<A>... a) {
      return self.Invoke<R>(id, kzui::InvokeKind::method, {Value(a)...});
    }
  };

 public:
#define KZEDCTL_PROPERTY(id, name, type)                                                 \
  type Get##name() { return Invoke<type>(id, kzui::InvokeKind::get, {}); }              \
  void Set##name(const type& value) { Invoke<void>(id, kzui::InvokeKind::put, {Value(value)}); }
#define KZEDCTL_METHOD(id, name, result, params)                   \
  template <class... A>                                            \
  result name(A&&... a) {                                          \
    return Call<result params>::run(*this, id, std::forward<A>(a)...); \
  }
#include "../../editor/control/tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD

  // The stock AboutBox.
  void AboutBox() { Invoke<void>(-552, kzui::InvokeKind::method, {}); }

 private:
  std::unique_ptr<kzui::ControlObject> obj_;
};

// Colour setters take red, green and blue from 0x00BBGGRR.
inline int16_t red_of(uint32_t c) { return static_cast<int16_t>(c & 0xFF); }
inline int16_t green_of(uint32_t c) { return static_cast<int16_t>((c >> 8) & 0xFF); }
inline int16_t blue_of(uint32_t c) { return static_cast<int16_t>((c >> 16) & 0xFF); }

// The leading decimal number of a text after blanks, and the text after it.
inline int32_t leading_number(const std::string& s, size_t* end = nullptr) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  int32_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  if (end) *end = i;
  return v;
}
// The numbers of a DispTagAll or GetCsrPos text (fields of either alignment).
inline std::vector<int32_t> numbers_of(const std::string& s) {
  std::vector<int32_t> v;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && !(s[i] >= '0' && s[i] <= '9')) ++i;
    if (i >= s.size()) break;
    int32_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    v.push_back(n);
  }
  return v;
}

}  // namespace kzcmn
