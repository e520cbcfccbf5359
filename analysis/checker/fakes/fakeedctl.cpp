// A stand-in of the editor control for chkview's source views: registered
// under the control's class id (only in the registry of the run that
// registers it), with the control's own member table, so a call by a wrong
// id or with arguments the member cannot take fails as it would. It
// records every call as "NAME ARG..." (query "calls" hands the lines over
// and empties the record) and answers GetCaretPos, GetUpperBound,
// SelLength, SelText and UndoSts from values set by the queries "caret N",
// "upper N", "sel N", "seltext TEXT" and "undosts 0|1" (0 or empty until
// set), SaveFile true (written), every other member 0 or empty. A key
// pressed on its window is recorded as "KeyDown VK SHIFT" and raises the
// stock KeyDown event (virtual key, shift state 1 Shift, 2 Ctrl, 4 Alt) as
// the control does.
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "kzedctl/identity.h"
#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "kzui/automation.h"
#include "kzui/messages.h"

namespace {

using kzui::MemberInfo;
using kzui::MemberKind;
using kzui::Variant;
using kzui::VarType;

template <class T>
VarType vt() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) return VarType::boolean;
  else if constexpr (std::is_same_v<U, int16_t>) return VarType::i2;
  else if constexpr (std::is_same_v<U, std::string>) return VarType::text;
  else if constexpr (std::is_void_v<U>) return VarType::empty;
  else return VarType::i4;
}

template <class Sig>
struct Info;
template <class R, class... P>
struct Info<R(P...)> {
  static MemberInfo make(int32_t id, const char* name) { return {id, name, MemberKind::method, vt<R>(), {vt<P>()...}}; }
};

const std::vector<MemberInfo>& table() {
  static const std::vector<MemberInfo> members = [] {
    std::vector<MemberInfo> v;
#define KZEDCTL_PROPERTY(id, name, type) v.push_back({id, #name, MemberKind::property, vt<type>(), {}});
#define KZEDCTL_METHOD(id, name, result, params) v.push_back(Info<result params>::make(id, #name));
#include "../../../ide/editor/control/tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD
    return v;
  }();
  return members;
}

const std::vector<MemberInfo>& events_table() {
  static const std::vector<MemberInfo> v = {{1, "Change", MemberKind::method, VarType::empty, {}},
                                            {-602, "KeyDown", MemberKind::method, VarType::empty, {VarType::i2, VarType::i2}}};
  return v;
}

std::string shown(const Variant& v) {
  switch (v.type) {
    case VarType::boolean:
    case VarType::i2:
    case VarType::i4: return std::to_string(v.number);
    case VarType::text: {
      std::string out = "\"";
      for (char c : v.text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      return out + "\"";
    }
    default: return "-";
  }
}

class FakeControl;

class Window : public QWidget {
 public:
  Window(QWidget* parent, FakeControl& c) : QWidget(parent), c_(c) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  FakeControl& c_;
};

class FakeControl : public kzui::ControlObject {
 public:
  explicit FakeControl(QWidget* parent) : widget_(new Window(parent, *this)) {}
  ~FakeControl() override { delete widget_; }
  QWidget* widget() override { return widget_; }
  kzui::ConnectionPoint& events() override { return events_; }
  const std::vector<MemberInfo>& event_members() const override { return events_table(); }
  const std::vector<MemberInfo>& members() const override { return table(); }
  std::string query(const std::string& what) override {
    if (what == "calls") {
      std::string all;
      all.swap(calls_);
      return all;
    }
    const size_t sp = what.find(' ');
    const std::string verb = what.substr(0, sp), value = sp == std::string::npos ? "" : what.substr(sp + 1);
    const int32_t n = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    if (verb == "caret") caret_ = n;
    else if (verb == "upper") upper_ = n;
    else if (verb == "sel") sel_ = n;
    else if (verb == "seltext") seltext_ = value;
    else if (verb == "undosts") undosts_ = n != 0;
    else return {};
    return "set";
  }
  // A key that reached the window: recorded as "KeyDown VK SHIFT", then
  // the event.
  void KeyDown(int16_t vk, int16_t shift) {
    calls_ += "KeyDown " + std::to_string(vk) + " " + std::to_string(shift) + "\n";
    events_.fire(-602, "KeyDown", {Variant::I2(vk), Variant::I2(shift)});
  }

 protected:
  int32_t invoke_typed(const MemberInfo& m, kzui::InvokeKind, const std::vector<Variant>& args,
                       Variant* result) override {
    std::string line = m.name;
    for (const Variant& a : args) line += " " + shown(a);
    calls_ += line + "\n";
    if (!result) return kzui::kSOk;
    const VarType t = m.result;
    if (m.name == "GetCaretPos") *result = Variant::I4(caret_);
    else if (m.name == "GetUpperBound") *result = Variant::I4(upper_);
    else if (m.name == "SelLength") *result = Variant::I4(sel_);
    else if (m.name == "SelText") *result = Variant::Text(seltext_);
    else if (m.name == "UndoSts") *result = Variant::Bool(undosts_);
    else if (m.name == "SaveFile") *result = Variant::Bool(true);
    else if (t == VarType::text) *result = Variant::Text("");
    else if (t == VarType::boolean) *result = Variant::Bool(false);
    else if (t == VarType::i2) *result = Variant::I2(0);
    else if (t == VarType::i4) *result = Variant::I4(0);
    return kzui::kSOk;
  }

 private:
  Window* widget_;
  kzui::ConnectionPoint events_;
  std::string calls_;
  int32_t caret_ = 0, upper_ = 0, sel_ = 0;
  std::string seltext_;
  bool undosts_ = false;
};

void Window::keyPressEvent(QKeyEvent* e) {
  const uint32_t vk = kzui::virtual_key(e->key(), e->modifiers());
  const Qt::KeyboardModifiers m = e->modifiers();
  const int16_t shift = static_cast<int16_t>(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                                             ((m & Qt::AltModifier) ? 4 : 0));
  c_.KeyDown(static_cast<int16_t>(vk), shift);
}

class Factory : public kzui::ClassFactory {
 public:
  std::unique_ptr<kzui::ControlObject> create(QWidget* parent, kzui::ControlSite*) override {
    return std::make_unique<FakeControl>(parent);
  }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t DllRegisterServer() {
  const std::string self = kzsys::own_module_file();
  auto& r = kzsettings::Registry::user();
  const std::string key = std::string("CLSID\\") + kzedctl::kClsid + "\\InprocServer32";
  const bool ok = r.set(kzsettings::Root::classes_root, kzedctl::kProgId, "", kzsettings::Value::sz("fake")) ==
                      kzsettings::Status::ok &&
                  r.set(kzsettings::Root::classes_root, std::string(kzedctl::kProgId) + "\\CLSID", "",
                        kzsettings::Value::sz(kzedctl::kClsid)) == kzsettings::Status::ok &&
                  r.set(kzsettings::Root::classes_root, key, "", kzsettings::Value::sz(self)) == kzsettings::Status::ok;
  return ok ? kzui::kSOk : kzui::kSelfRegClass;
}

__attribute__((visibility("default"))) int32_t DllGetClassObject(const kzui::Guid* clsid, const kzui::Guid*, void** out) {
  static Factory factory;
  kzui::Guid own;
  kzui::Guid::parse(kzedctl::kClsid, &own);
  if (!out || !clsid || !(*clsid == own)) return kzui::kClassNotAvailable;
  *out = static_cast<kzui::ClassFactory*>(&factory);
  return kzui::kSOk;
}

}  // extern "C"
