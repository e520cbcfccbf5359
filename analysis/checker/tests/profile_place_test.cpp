// The place of chkview's profile: moved by ChangeRegistryKey and
// SetProfileName, and back to the very profile the windows hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "kzchk/app.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"

namespace fs = std::filesystem;

TEST(ProfilePlace, MovedAndBack) {
  const fs::path dir = fs::current_path() / "profile_place";
  fs::remove_all(dir);
  kzsettings::Registry registry((dir / "reg").string());
  registry.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\VeltrixKZ604\\Manager", "csvfile",
               kzsettings::Value::sz("C:\\t\\604.csv"));
  kzchk::CheckerApp app(registry, (dir / "root").string(), (dir / "data").string());
  kzsettings::Profile* own = &app.profile();
  EXPECT_EQ(own->root_key(), "Software\\Korvane\\Veltrix\\50\\C/C++ Checker");
  app.ChangeRegistryKey("Korvane\\Veltrix\\60");
  app.SetProfileName("VeltrixKZ604");
  EXPECT_EQ(app.profile().root_key(), "Software\\Korvane\\Veltrix\\60\\VeltrixKZ604");
  EXPECT_EQ(app.profile().get_string("Manager", "csvfile"), "C:\\t\\604.csv");
  // Half way back is another place still.
  app.SetProfileName("C/C++ Checker");
  EXPECT_EQ(app.profile().root_key(), "Software\\Korvane\\Veltrix\\60\\C/C++ Checker");
  app.ChangeRegistryKey("Korvane\\Veltrix\\50");
  EXPECT_EQ(&app.profile(), own);
  EXPECT_EQ(app.registry_key(), "Korvane\\Veltrix\\50");
  fs::remove_all(dir);
}
