// Automation values, member look-up, invoke with coercion, connection
// points and the creation of registered classes.
#include "kzui/automation.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "kzsettings/registry.h"
#include "kzsys/module.h"

namespace kzui {

namespace {

// Folds ASCII letters only, whatever the locale; the bytes of a UTF-8 character pass through
// unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// The value of one hex digit in either case, or -1, which Guid::parse tests for.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = upper(c);
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Takes digits with an optional leading minus; a plus sign, a space or a fraction fails. The limit
// of 12 characters leaves room for every 32-bit value (-2147483648 has 11) and keeps v far from
// int64_t overflow. *n is written only on success.
bool decimal(const std::string& s, int64_t* n) {
  if (s.empty() || s.size() > 12) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *n = s[0] == '-' ? -v : v;
  return true;
}

}  // namespace

std::string Guid::text() const {
  char b[40];
  // The braced form is 38 characters, so it fits b with its terminating null.
  std::snprintf(b, sizeof b, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", d1, d2, d3, d4[0], d4[1], d4[2],
                d4[3], d4[4], d4[5], d4[6], d4[7]);
  return b;
}

bool Guid::parse(std::string_view s, Guid* out) {
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
    return false;
  uint8_t bytes[16];
  size_t k = 0;
  // Each round reads two digits; the extra ++i steps over the second, and dashes are skipped
  // between pairs.
  for (size_t i = 1; i < 37; ++i) {
    if (s[i] == '-') continue;
    const int h = hex(s[i]), l = hex(s[i + 1]);
    if (h < 0 || l < 0) return false;
    bytes[k++] = static_cast<uint8_t>(h << 4 | l);
    ++i;
  }
  Guid g;
  // The digits are read most significant first, whatever the machine's byte order: "0A0B0C0D"
  // gives d1 = 0x0A0B0C0D.
  g.d1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  g.d2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  g.d3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) g.d4[i] = bytes[8 + i];
  *out = g;
  return true;
}

// Converts by way of one int64_t: the source is first read into n, then n is checked against the
// target's range. Text "70000" becomes an i4 but fails as an i2, whose limit is 32767. On failure
// *out keeps its old value.
bool coerce(const Variant& in, VarType to, Variant* out) {
  if (in.type == to) {
    *out = in;
    return true;
  }
  int64_t n = 0;
  switch (in.type) {
    case VarType::boolean: case VarType::i2: case VarType::i4: n = in.number; break;
    case VarType::text:
      if (to == VarType::text) break;
      if (!decimal(in.text, &n)) return false;
      break;
    case VarType::empty: n = 0; break;
  }
  switch (to) {
    case VarType::boolean: *out = Variant::Bool(n != 0); return true;
    case VarType::i2:
      if (n < -32768 || n > 32767) return false;
      *out = Variant::I2(static_cast<int16_t>(n));
      return true;
    case VarType::i4:
      if (n < INT32_MIN || n > INT32_MAX) return false;
      *out = Variant::I4(static_cast<int32_t>(n));
      return true;
    // Empty becomes empty text, not "0"; a boolean becomes its stored number in digits.
    case VarType::text: *out = Variant::Text(in.type == VarType::empty ? std::string() : std::to_string(n)); return true;
    case VarType::empty: *out = Variant(); return true;
  }
  return false;
}

// Names match without regard to ASCII case, and the first match in members() order wins.
bool Dispatch::id_of_name(std::string_view name, int32_t* id) const {
  for (const MemberInfo& m : members())
    if (same_name(m.name, name)) {
      *id = m.dispid;
      return true;
    }
  return false;
}

const MemberInfo* Dispatch::member(int32_t dispid) const {
  for (const MemberInfo& m : members())
    if (m.dispid == dispid) return &m;
  return nullptr;
}

// Checks and converts everything before invoke_typed runs, so an implementation gets the declared
// argument count and types. The caller's args are left as they were.
int32_t Dispatch::invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args, Variant* result) {
  const MemberInfo* m = member(dispid);
  if (!m) return kDispMemberNotFound;
  // A method answers only to a method call and a property only to the other kinds; a mismatch
  // reads as an unknown member.
  if ((m->kind == MemberKind::method) != (kind == InvokeKind::method)) return kDispMemberNotFound;
  std::vector<Variant> typed;
  if (m->kind == MemberKind::property) {
    if (kind == InvokeKind::put) {
      if (args.size() != 1) return kDispBadParamCount;
      typed.resize(1);
      // A property's declared result type is also the type a put value is converted to.
      if (!coerce(args[0], m->result, &typed[0])) return kDispTypeMismatch;
    } else if (!args.empty()) {
      return kDispBadParamCount;
    }
  } else {
    if (args.size() != m->params.size()) return kDispBadParamCount;
    typed.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i)
      if (!coerce(args[i], m->params[i], &typed[i])) return kDispTypeMismatch;
  }
  Variant r;
  const int32_t hr = invoke_typed(*m, kind, typed, &r);
  // Handed over even when hr reports a failure; a caller that passes null drops the value.
  if (result) *result = std::move(r);
  return hr;
}

// The cookie returned is the one stored with the sink. next_ only moves forward, so disconnecting
// a sink does not free its cookie for a later one.
uint32_t ConnectionPoint::connect(EventSink* sink) {
  sinks_.emplace_back(next_, sink);
  return next_++;
}

void ConnectionPoint::disconnect(uint32_t cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
    if (it->first == cookie) {
      sinks_.erase(it);
      return;
    }
}

void ConnectionPoint::fire(int32_t dispid, const std::string& name, const std::vector<Variant>& args) {
  const auto copy = sinks_;  // a sink may disconnect while it runs
  // The round runs over the copy: a sink disconnected during it is still called, and one connected
  // during it waits for the next event.
  for (const auto& s : copy) s.second->on_event(dispid, name, args);
}

int32_t clsid_of(std::string_view progid_or_clsid, Guid* out) {
  if (Guid::parse(progid_or_clsid, out)) return kSOk;
  kzsettings::Value v;
  auto& reg = kzsettings::Registry::user();
  // A backslash would lead the look-up into some other subkey, so such a name counts as
  // unregistered.
  if (progid_or_clsid.empty() || progid_or_clsid.find('\\') != std::string_view::npos) return kRegDbClassNotReg;
  // The name "A.B" is looked up under the key A.B\CLSID, whose text must itself parse as a Guid.
  if (reg.get(kzsettings::Root::classes_root, std::string(progid_or_clsid) + "\\CLSID", "", v) !=
          kzsettings::Status::ok ||
      v.type != kzsettings::ValueType::sz || !Guid::parse(v.data, out))
    return kRegDbClassNotReg;
  return kSOk;
}

int32_t server_of(const Guid& clsid, std::string* path) {
  kzsettings::Value v;
  // The key is built from Guid::text(), so its spelling there must match the one used at
  // registration. Only a path starting with '/' is accepted, which keeps the result independent of
  // the current folder.
  if (kzsettings::Registry::user().get(kzsettings::Root::classes_root, "CLSID\\" + clsid.text() + "\\InprocServer32",
                                       "", v) != kzsettings::Status::ok ||
      v.type != kzsettings::ValueType::sz || v.data.empty() || v.data[0] != '/')
    return kRegDbClassNotReg;
  *path = v.data;
  return kSOk;
}

namespace {
// Modules stay loaded for the process: their objects may live anywhere.
kzsys::ModuleHandle* loaded_module(const std::string& path) {
  static std::mutex m;
  // Allocated and never deleted, so no handle is destroyed by static cleanup at exit while objects
  // may still use its code.
  static auto* modules = new std::map<std::string, kzsys::ModuleHandle>;
  // Held across open() too, so two threads asking for one path cannot both load it.
  std::lock_guard<std::mutex> l(m);
  auto it = modules->find(path);
  if (it != modules->end()) return &it->second;
  kzsys::ModuleHandle h;
  // A failure is not remembered; the next request tries again.
  if (!h.open(path)) return nullptr;
  // Map nodes do not move on later insertions, so the pointer stays valid after the lock is
  // released.
  return &modules->emplace(path, std::move(h)).first->second;
}
}  // namespace

// Goes from name to class id, to module path, to the module's factory, to the object. The first
// step that fails gives the result, and *out is set only on success.
int32_t create_object(std::string_view progid_or_clsid, QWidget* parent, ControlSite* site,
                      std::unique_ptr<ControlObject>* out) {
  Guid clsid;
  std::string path;
  if (int32_t hr = clsid_of(progid_or_clsid, &clsid)) return hr;
  if (int32_t hr = server_of(clsid, &path)) return hr;
  kzsys::ModuleHandle* h = loaded_module(path);
  if (!h) return kClassNotAvailable;
  auto get = h->function<DllGetClassObjectFn>("DllGetClassObject");
  if (!get) return kClassNotAvailable;
  void* factory = nullptr;
  const Guid none;
  // A call that reports success but yields no factory becomes kClassNotAvailable; an error code is
  // passed on unchanged.
  if (int32_t hr = get(&clsid, &none, &factory); hr != kSOk || !factory) return hr ? hr : kClassNotAvailable;
  // The cast from void* adjusts no address, so the module must hand out exactly a ClassFactory
  // pointer.
  std::unique_ptr<ControlObject> obj = static_cast<ClassFactory*>(factory)->create(parent, site);
  if (!obj) return kEFail;
  *out = std::move(obj);
  return kSOk;
}

// The module stays loaded afterwards, even after unregistering. A missing entry point gives
// kClassNotAvailable; otherwise the module's own result is returned.
int32_t call_registration(const std::string& module_path, bool unregister) {
  kzsys::ModuleHandle* h = loaded_module(module_path);
  if (!h) return kClassNotAvailable;
  auto f = h->function<DllRegisterFn>(unregister ? "DllUnregisterServer" : "DllRegisterServer");
  return f ? f() : kClassNotAvailable;
}

}  // namespace kzui
