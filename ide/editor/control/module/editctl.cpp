// bin/editctl.so: the editor control's module. It registers its class and
// property page under HKEY_CLASSES_ROOT of the registry stand-in (hosts
// call DllRegisterServer; there is no registration program) and hands out
// its class object.
#include <atomic>
#include <string>

#include "../src/control.h"
#include "kzedctl/identity.h"
#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "kzsys/version.h"

// Exports the entry points through which a host registers, unregisters, instantiates and unloads
// the control. Registration writes the type library's keys first, then those of the class and its
// property page, inside one registry batch committed at the end. Creation runs from
// DllGetClassObject to a single static factory, whose create makes a counted Control. That count
// alone decides the answer of DllCanUnloadNow.
KZ_VERSION_INFO(3, 0, 1, 1, "3, 0, 1, 1", "editctl", "editctl", "Korvane", "(C) Korvane");

namespace {

using kzsettings::Registry;
using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;

std::atomic<int> live_objects{0};

// Adds only the count's decrement on destruction. The increment sits in Factory::create, so a
// Control made anywhere else would push the count below zero.
class Control : public kzedctl::EditorControl {
 public:
  using EditorControl::EditorControl;
  ~Control() override { --live_objects; }
};

class Factory : public kzui::ClassFactory {
 public:
  std::unique_ptr<kzui::ControlObject> create(QWidget* parent, kzui::ControlSite* site) override {
    ++live_objects;
    return std::make_unique<Control>(parent, site);
  }
};

// True only for Status::ok, so the callers can chain their writes with && and stop at the first
// one that fails.
bool set(Registry& r, const std::string& key, const std::string& name, const std::string& text) {
  return r.set(Root::classes_root, key, name, Value::sz(text)) == Status::ok;
}

bool register_class(Registry& r, const std::string& self) {
  using namespace kzedctl;
  const std::string clsid = std::string("CLSID\\") + kClsid;
  const std::string page = std::string("CLSID\\") + kPageClsid;
  bool ok = set(r, kProgId, "", kUserTypeName) && set(r, std::string(kProgId) + "\\CLSID", "", kClsid) &&
            set(r, clsid, "", kUserTypeName) && set(r, clsid + "\\InprocServer32", "", self) &&
            set(r, clsid + "\\InprocServer32", "ThreadingModel", "Apartment") &&
            set(r, clsid + "\\ProgID", "", kProgId) && set(r, clsid + "\\Control", "", "") &&
            set(r, clsid + "\\Insertable", "", "") && set(r, clsid + "\\MiscStatus", "", kMiscStatus) &&
            set(r, clsid + "\\TypeLib", "", kLibId) && set(r, clsid + "\\Version", "", kLibVersion) &&
            set(r, clsid + "\\ToolboxBitmap32", "", self + ", 250");
  ok = ok && set(r, kPageProgId, "", kPageTypeName) && set(r, std::string(kPageProgId) + "\\CLSID", "", kPageClsid) &&
       set(r, page, "", kPageTypeName) && set(r, page + "\\InprocServer32", "", self) &&
       set(r, page + "\\ProgID", "", kPageProgId);
  return ok;
}

bool register_typelib(Registry& r, const std::string& self) {
  using namespace kzedctl;
  const std::string key = std::string("TypeLib\\") + kLibId + "\\" + kLibVersion;
  // HELPDIR is the module's folder without the closing slash: "/opt/ide/bin/editctl.so" gives
  // "/opt/ide/bin".
  return set(r, key, "", kLibName) && set(r, key + "\\0\\linux64", "", self) &&
         set(r, key + "\\FLAGS", "", "0") && set(r, key + "\\HELPDIR", "", self.substr(0, self.rfind('/')));
}

// Any status but failed counts as removed, which is looser than set, where only ok will do.
bool remove(Registry& r, const std::string& key) {
  return r.delete_key(Root::classes_root, key) != Status::failed;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t DllRegisterServer() {
  Registry& r = Registry::user();
  const std::string self = kzsys::own_module_file();
  // The path goes into the InprocServer32 and type library keys, so an empty or relative one is
  // refused before the batch is opened.
  if (self.empty() || self[0] != '/') return kzui::kSelfRegClass;
  // The keys in one write of the store.
  Registry::Batch batch(r);
  if (!register_typelib(r, self)) return kzui::kSelfRegTypeLib;
  if (!register_class(r, self)) return kzui::kSelfRegClass;
  if (batch.commit() != kzsettings::Status::ok) return kzui::kSelfRegClass;
  return kzui::kSOk;
}

__attribute__((visibility("default"))) int32_t DllUnregisterServer() {
  using namespace kzedctl;
  Registry& r = Registry::user();
  if (!remove(r, std::string("TypeLib\\") + kLibId)) return kzui::kSelfRegTypeLib;
  const bool ok = remove(r, kProgId) && remove(r, std::string("CLSID\\") + kClsid) && remove(r, kPageProgId) &&
                  remove(r, std::string("CLSID\\") + kPageClsid);
  return ok ? kzui::kSOk : kzui::kSelfRegClass;
}

__attribute__((visibility("default"))) int32_t DllGetClassObject(const kzui::Guid* clsid, const kzui::Guid*,
                                                                 void** out) {
  // One factory serves the whole process. Callers get a plain pointer to it and must not delete
  // it.
  static Factory factory;
  kzui::Guid own;
  kzui::Guid::parse(kzedctl::kClsid, &own);
  // The pointer is checked before it is written through. From here on a refused request leaves
  // null in *out.
  if (!out) return kzui::kEFail;
  *out = nullptr;
  if (!clsid || !(*clsid == own)) return kzui::kClassNotAvailable;
  *out = static_cast<kzui::ClassFactory*>(&factory);
  return kzui::kSOk;
}

__attribute__((visibility("default"))) int32_t DllCanUnloadNow() {
  return live_objects.load() == 0 ? kzui::kSOk : kzui::kSFalse;
}

}  // extern "C"
