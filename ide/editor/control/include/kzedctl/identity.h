// The identity of the editor control: type library, class, interfaces,
// ProgIDs, property page and version. Every other place takes them from here.
#pragma once

#include <cstdint>

namespace kzedctl {

inline constexpr char kLibId[] = "{98AC6153-8BF2-48F4-8D78-B4B56B49785D}";
inline constexpr char kLibName[] = "editctlLib";
inline constexpr char kLibVersion[] = "1.0";
inline constexpr char kClsid[] = "{F8C67F49-5A8A-11D1-8ED5-00000E49EAA0}";
inline constexpr char kDispIid[] = "{125135E9-28A8-455B-A63A-25D8A978C527}";
inline constexpr char kEventIid[] = "{86BFB82A-52D3-410C-8C46-3B2A40D10CFB}";
inline constexpr char kProgId[] = "YiiEd2.YiiEdCtrl.1";
inline constexpr char kUserTypeName[] = "editctl Control";  // string 1400
inline constexpr char kPageClsid[] = "{2531E351-09AD-49B3-BD98-B921AFBC721B}";
inline constexpr char kPageProgId[] = "YiiEd2.YiiEdPropPage.1";
inline constexpr char kPageTypeName[] = "YiiEd2 Property Page";
inline constexpr char kMiscStatus[] = "131473";  // 0x20191
inline constexpr char kModuleName[] = "editctl.so";
inline constexpr char kEnglishModuleName[] = "edtexten.so";
inline constexpr uint32_t kVersion[4] = {3, 0, 1, 1};
inline constexpr char kVersionText[] = "3, 0, 1, 1";

}  // namespace kzedctl
