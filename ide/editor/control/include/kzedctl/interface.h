// IYiiEd2: the editor control's interface as C++, one virtual function per
// member of the table (properties as get_Name and put_Name), and the member
// tables of the dispatch and event sides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzui/automation.h"

namespace kzedctl {

class IYiiEd2 {
 public:
  virtual ~IYiiEd2() = default;
#define KZEDCTL_PROPERTY(id, name, type) \
  virtual type get_##name() = 0;         \
  virtual void put_##name(const type& value) = 0;
#define KZEDCTL_METHOD(id, name, result, params) virtual result name params = 0;
#define KZEDCTL_FIXED_METHOD(id, name, result, params, body) virtual result name params body
#include "../../tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD
#undef KZEDCTL_FIXED_METHOD
};

// The dispatch members (properties, then methods, then AboutBox).
const std::vector<kzui::MemberInfo>& DispatchMembers();
// The events.
const std::vector<kzui::MemberInfo>& EventMembers();
// Calls a member of an IYiiEd2 with arguments of the member's types.
int32_t InvokeMember(IYiiEd2& obj, const kzui::MemberInfo& m, kzui::InvokeKind kind,
                     const std::vector<kzui::Variant>& args, kzui::Variant* result);

// Event ids.
enum : int32_t {
#define KZEDCTL_EVENT(id, name, sig) kEvent##name = id,
#include "../../tables/members.def"
#undef KZEDCTL_EVENT
};

}  // namespace kzedctl
