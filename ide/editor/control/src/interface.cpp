// The member tables and the typed call of IYiiEd2, made from the member
// table: argument values are unpacked by the C++ parameter types.
#include "kzedctl/interface.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace kzedctl {

using kzui::MemberInfo;
using kzui::MemberKind;
using kzui::Variant;
using kzui::VarType;

namespace {

// Maps a C++ parameter or result type to the variant type that the member table reports. decay
// strips const and the reference first, so a const std::string& parameter gives text; void matches
// no branch and gives empty.
template <class T>
constexpr VarType vt() {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, bool>) return VarType::boolean;
  else if constexpr (std::is_same_v<U, int16_t>) return VarType::i2;
  else if constexpr (std::is_same_v<U, int32_t>) return VarType::i4;
  else if constexpr (std::is_same_v<U, std::string>) return VarType::text;
  else return VarType::empty;
}

// Unpacks one argument by the wanted type without looking at the variant's own type, so the
// variant must already hold a value of that type. The int16_t cast keeps the low 16 bits: 70000
// arrives as 4464.
template <class T>
std::decay_t<T> from(const Variant& v) {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, bool>) return v.number != 0;
  else if constexpr (std::is_same_v<U, int16_t>) return static_cast<int16_t>(v.number);
  else if constexpr (std::is_same_v<U, int32_t>) return v.number;
  else return v.text;
}

Variant to(bool b) { return Variant::Bool(b); }
Variant to(int16_t n) { return Variant::I2(n); }
Variant to(int32_t n) { return Variant::I4(n); }
Variant to(std::string s) { return Variant::Text(std::move(s)); }

// The member pointer's value is not used; R and A are deduced from its type, so the table's types
// cannot drift from the declarations in IYiiEd2.
template <class R, class... A>
MemberInfo method_info(int32_t id, const char* name, R (IYiiEd2::*)(A...)) {
  return MemberInfo{id, name, MemberKind::method, vt<R>(), {vt<A>()...}};
}

template <class R, class... A, size_t... I>
int32_t call(IYiiEd2& o, R (IYiiEd2::*f)(A...), const std::vector<Variant>& a, Variant* r, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    (o.*f)(from<A>(a[I])...);
  } else {
    *r = to((o.*f)(from<A>(a[I])...));
  }
  return kzui::kSOk;
}
template <class R, class... A>
int32_t call(IYiiEd2& o, R (IYiiEd2::*f)(A...), const std::vector<Variant>& a, Variant* r) {
  return call(o, f, a, r, std::index_sequence_for<A...>{});
}

std::vector<MemberInfo> make_members() {
  std::vector<MemberInfo> v;
#define KZEDCTL_PROPERTY(id, name, type) v.push_back({id, #name, MemberKind::property, vt<type>(), {}});
#define KZEDCTL_METHOD(id, name, result, params) v.push_back(method_info(id, #name, &IYiiEd2::name));
#include "../tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD
  return v;
}

VarType sig_type(char c) {
  switch (c) {
    case 'b': case 'B': return VarType::boolean;
    case 's': case 'S': return VarType::i2;
    case 't': return VarType::text;
    default: return VarType::i4;
  }
}

std::vector<MemberInfo> make_events() {
  std::vector<MemberInfo> v;
// A signature has one letter for each parameter: "bt" gives boolean and text, and an empty one
// gives no parameters.
#define KZEDCTL_EVENT(id, name, sig)                                  \
  {                                                                   \
    MemberInfo m{id, #name, MemberKind::method, VarType::empty, {}}; \
    for (const char* c = sig; *c; ++c) m.params.push_back(sig_type(*c)); \
    v.push_back(std::move(m));                                        \
  }
#include "../tables/members.def"
#undef KZEDCTL_EVENT
  return v;
}

}  // namespace

const std::vector<MemberInfo>& DispatchMembers() {
  // Built at the first call and kept for the program's life, so references into the table stay
  // valid.
  static const std::vector<MemberInfo> m = make_members();
  return m;
}

const std::vector<MemberInfo>& EventMembers() {
  static const std::vector<MemberInfo> m = make_events();
  return m;
}

// The table is expanded into one switch, so two members with the same id do not compile. A kind
// other than get takes the put branch and reads args[0]; get writes through result, which must not
// be null.
int32_t InvokeMember(IYiiEd2& obj, const MemberInfo& m, kzui::InvokeKind kind, const std::vector<Variant>& args,
                     Variant* result) {
  switch (m.dispid) {
#define KZEDCTL_PROPERTY(id, name, type)                   \
  case id:                                                 \
    if (kind == kzui::InvokeKind::get)                     \
      *result = to(obj.get_##name());                      \
    else                                                   \
      obj.put_##name(from<type>(args[0]));                 \
    return kzui::kSOk;
#define KZEDCTL_METHOD(id, name, result_type, params) \
  case id:                                                  \
    return call(obj, &IYiiEd2::name, args, result);
#include "../tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD
  }
  return kzui::kDispMemberNotFound;
}

}  // namespace kzedctl
