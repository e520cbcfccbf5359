// A stand-in of the editor control for the analyser's wrapper tests: it
// registers itself under the control's class id and records every call it
// takes as "ID KIND NAME ARG..." (query "calls" hands the lines over and
// empties the record). Its members are the control's own table, so a call
// by a wrong id or with arguments the member cannot take shows.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "kzedctl/identity.h"
#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "kzui/automation.h"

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
  static MemberInfo make(int32_t id, const char* name) {
    return {id, name, MemberKind::method, vt<R>(), {vt<P>()...}};
  }
};

const std::vector<MemberInfo>& table() {
  static const std::vector<MemberInfo> members = [] {
    std::vector<MemberInfo> v;
#define KZEDCTL_PROPERTY(id, name, type) v.push_back({id, #name, MemberKind::property, vt<type>(), {}});
#define KZEDCTL_METHOD(id, name, result, params) v.push_back(Info<result params>::make(id, #name));
#include "../../../../ide/editor/control/tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD
    return v;
  }();
  return members;
}

std::string shown(const Variant& v) {
  switch (v.type) {
    case VarType::boolean: return v.number ? "true" : "false";
    case VarType::i2: return "s" + std::to_string(v.number);
    case VarType::i4: return "l" + std::to_string(v.number);
    case VarType::text: return "\"" + v.text + "\"";
    default: return "-";
  }
}

class FakeControl : public kzui::ControlObject {
 public:
  explicit FakeControl(QWidget* parent) : widget_(new QWidget(parent)) {}
  ~FakeControl() override { delete widget_; }
  QWidget* widget() override { return widget_; }
  kzui::ConnectionPoint& events() override { return events_; }
  const std::vector<MemberInfo>& event_members() const override { return none_; }
  const std::vector<MemberInfo>& members() const override { return table(); }
  std::string query(const std::string& what) override {
    if (what != "calls") return {};
    std::string all;
    all.swap(calls_);
    return all;
  }

 protected:
  int32_t invoke_typed(const MemberInfo& m, kzui::InvokeKind kind, const std::vector<Variant>& args,
                       Variant* result) override {
    std::string line = std::to_string(m.dispid) + " " +
                       (kind == kzui::InvokeKind::method ? "method" : kind == kzui::InvokeKind::get ? "get" : "put") +
                       " " + m.name;
    for (const Variant& a : args) line += " " + shown(a);
    calls_ += line + "\n";
    if (result) {
      const VarType t = m.kind == MemberKind::property ? m.result : m.result;
      *result = t == VarType::boolean ? Variant::Bool(true) : t == VarType::i2 ? Variant::I2(7) : Variant::I4(m.dispid);
    }
    return kzui::kSOk;
  }

 private:
  QWidget* widget_;
  kzui::ConnectionPoint events_;
  std::vector<MemberInfo> none_;
  std::string calls_;
};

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

__attribute__((visibility("default"))) int32_t DllGetClassObject(const kzui::Guid* clsid, const kzui::Guid*,
                                                                 void** out) {
  static Factory factory;
  kzui::Guid own;
  kzui::Guid::parse(kzedctl::kClsid, &own);
  if (!out || !clsid || !(*clsid == own)) return kzui::kClassNotAvailable;
  *out = static_cast<kzui::ClassFactory*>(&factory);
  return kzui::kSOk;
}

}  // extern "C"
