// Automation for in-process controls: typed values (BOOL, 16-bit, 32-bit,
// code page 932 text), a member table per interface (dispatch id, name,
// property or method, types), names to ids without regard to ASCII case,
// invoke by id, event sinks, and class objects found through the registry
// stand-in (ProgID -> CLSID -> InprocServer32 under HKEY_CLASSES_ROOT) and
// made by the module's DllGetClassObject. A module is loaded only from the
// absolute path its registration names, never through a search path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QWidget;

namespace kzui {

// Result codes of the automation calls.
inline constexpr int32_t kSOk = 0;
inline constexpr int32_t kSFalse = 1;
inline constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kENoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kClassNotAvailable = static_cast<int32_t>(0x80040111u);
inline constexpr int32_t kRegDbClassNotReg = static_cast<int32_t>(0x80040154u);
inline constexpr int32_t kDispMemberNotFound = static_cast<int32_t>(0x80020003u);
inline constexpr int32_t kDispTypeMismatch = static_cast<int32_t>(0x80020005u);
inline constexpr int32_t kDispUnknownName = static_cast<int32_t>(0x80020006u);
inline constexpr int32_t kDispBadParamCount = static_cast<int32_t>(0x8002000Eu);
inline constexpr int32_t kSelfRegTypeLib = static_cast<int32_t>(0x80040200u);
inline constexpr int32_t kSelfRegClass = static_cast<int32_t>(0x80040201u);

struct Guid {
  uint32_t d1 = 0;
  uint16_t d2 = 0, d3 = 0;
  uint8_t d4[8] = {};
  bool operator==(const Guid&) const = default;
  // "{F8C67F49-5A8A-11D1-8ED5-00000E49EAA0}" in upper case.
  std::string text() const;
  // Parses the braced form (either case); false when it is not one.
  static bool parse(std::string_view s, Guid* out);
};

enum class VarType : uint8_t { empty, boolean, i2, i4, text };

struct Variant {
  VarType type = VarType::empty;
  int32_t number = 0;  // boolean 0 or 1, i2 and i4
  std::string text;    // code page 932

  static Variant Bool(bool b) { return {VarType::boolean, b ? 1 : 0, {}}; }
  static Variant I2(int16_t n) { return {VarType::i2, n, {}}; }
  static Variant I4(int32_t n) { return {VarType::i4, n, {}}; }
  static Variant Text(std::string s) { return {VarType::text, 0, std::move(s)}; }
  bool operator==(const Variant&) const = default;
};

// Converts a value to another type as automation coerces arguments: numbers
// between the numeric types (BOOL: nonzero is 1; 16-bit: in range only),
// text to a number when it is a decimal number, a number to decimal text.
// False when it cannot.
bool coerce(const Variant& in, VarType to, Variant* out);

enum class MemberKind : uint8_t { property, method };

struct MemberInfo {
  int32_t dispid = 0;
  std::string name;
  MemberKind kind = MemberKind::method;
  VarType result = VarType::empty;  // a property's type
  std::vector<VarType> params;
};

enum class InvokeKind : uint8_t { method, get, put };

// The dispatch side of an object.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual const std::vector<MemberInfo>& members() const = 0;
  // The id of a member name, ASCII case ignored; false when unknown.
  bool id_of_name(std::string_view name, int32_t* id) const;
  const MemberInfo* member(int32_t dispid) const;
  // Calls a member; kSOk, or a kDisp* code. The arguments are coerced to the
  // member's types first.
  int32_t invoke(int32_t dispid, InvokeKind kind, const std::vector<Variant>& args, Variant* result);

 protected:
  // The call with arguments of the member's types.
  virtual int32_t invoke_typed(const MemberInfo& m, InvokeKind kind, const std::vector<Variant>& args,
                               Variant* result) = 0;
};

// Receives the events of an object, on the object's thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void on_event(int32_t dispid, const std::string& name, const std::vector<Variant>& args) = 0;
};

// The event side of an object: connected sinks, in the order connected.
class ConnectionPoint {
 public:
  // A cookie for disconnect().
  uint32_t connect(EventSink* sink);
  void disconnect(uint32_t cookie);
  void fire(int32_t dispid, const std::string& name, const std::vector<Variant>& args);

 private:
  std::vector<std::pair<uint32_t, EventSink*>> sinks_;
  uint32_t next_ = 1;
};

// What the container offers the controls it holds: their message boxes and
// modal dialogs go through it, so that a host (or a test driver) sees the
// ids and answers them.
class ControlSite {
 public:
  virtual ~ControlSite() = default;
  // A message box of the control: its string id, text (code page 932) and
  // message box type; the button id pressed.
  virtual int message(int id, const std::string& text, uint32_t type) = 0;
  // A modal dialog of the control, called once its loop runs: the site may
  // answer it (close it); a dialog it leaves open is cancelled.
  virtual void modal(int dialog_id, QDialog* dialog) = 0;
};

// A control made by a class object: its dispatch, its events and its window.
class ControlObject : public Dispatch {
 public:
  virtual QWidget* widget() = 0;
  virtual ConnectionPoint& events() = 0;
  virtual const std::vector<MemberInfo>& event_members() const = 0;
  // One line of "name value" pairs that drivers and logs print.
  virtual std::string describe_state() const { return {}; }
  // Lines a test driver asks of the object by a verb; empty: not known.
  virtual std::string query(const std::string& /*what*/) { return {}; }
};

// The class object a module's DllGetClassObject gives.
class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  // A new object with its window under parent, in site (null: the
  // platform's own boxes); null when it cannot be made.
  virtual std::unique_ptr<ControlObject> create(QWidget* parent, ControlSite* site) = 0;
};

// The factory export of a module: int32_t DllGetClassObject(const Guid*
// clsid, const Guid* iid, void** out); out gets a ClassFactory* that the
// module owns.
using DllGetClassObjectFn = int32_t (*)(const Guid*, const Guid*, void**);
using DllRegisterFn = int32_t (*)();

// The CLSID of a ProgID or of a CLSID text, from HKEY_CLASSES_ROOT.
int32_t clsid_of(std::string_view progid_or_clsid, Guid* out);
// The registered module path of a class ("CLSID\{...}\InprocServer32").
int32_t server_of(const Guid& clsid, std::string* path);
// Creates an object by ProgID or CLSID text: the registered module is
// loaded (kept for the process) and its factory asked.
int32_t create_object(std::string_view progid_or_clsid, QWidget* parent, ControlSite* site,
                      std::unique_ptr<ControlObject>* out);

// Calls a module's DllRegisterServer or DllUnregisterServer by absolute path.
int32_t call_registration(const std::string& module_path, bool unregister);

}  // namespace kzui
