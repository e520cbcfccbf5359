/*
 * Keeps one process-wide Profile pointer, null until set and never deleted here.
 */
#include "kzui/appprofile.h"

namespace kzui {

namespace {
kzsettings::Profile* g_profile = nullptr;
}

kzsettings::Profile* app_profile() { return g_profile; }
void set_app_profile(kzsettings::Profile* profile) { g_profile = profile; }

}  // namespace kzui
