// The application's profile, shared by the host and the modules it loads:
// the host names it once it has chosen it; modules read their sections
// through it.
#pragma once

namespace kzsettings {
class Profile;
}

namespace kzui {

// Null until the host sets one.
kzsettings::Profile* app_profile();
void set_app_profile(kzsettings::Profile* profile);

}  // namespace kzui
