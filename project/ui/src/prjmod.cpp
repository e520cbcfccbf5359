// The module file's own part: InitDLL reads the profile the host named.
#include "kzprjmod/exports.h"
#include "kzui/appprofile.h"

namespace {
[[maybe_unused]] const bool kProfileHooked = (kzprjmod::SetProfileSource(&kzui::app_profile), true);
}  // namespace
