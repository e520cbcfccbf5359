// The tip of the day over a tips file of the test's own: the first open,
// the position kept across openings, the wrap, and a changed file starting
// again at its first tip.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kzchkui/frame.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"

namespace fs = std::filesystem;

namespace {

QApplication& qt() {
  static int argc = 1;
  static char name[] = "tips";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TEST(TipDialog, PositionWrapAndChangedFile) {
  qt();
  const fs::path root = fs::current_path() / "tips_dialog";
  fs::remove_all(root);
  fs::create_directories(root / "lib");
  const fs::path file = root / "lib" / "chkvwTipsE.txt";
  std::ofstream(file) << "; tips\none\n\ntwo\n";
  kzsettings::Registry registry((root / "reg").string());
  kzsettings::Profile profile(registry, "Software\\Korvane\\Veltrix\\50\\C/C++ Checker");
  {
    kzchkui::CTipDialog tip(profile, root.string(), false, nullptr);
    EXPECT_EQ(tip.tip(), "one");
    EXPECT_TRUE(tip.startup());
    EXPECT_EQ(profile.get_int("Tip", "ColdStart", 0), 1);
    tip.NextTip();
    EXPECT_EQ(tip.tip(), "two");
    tip.SetStartup(false);
    tip.Ok();
  }
  EXPECT_EQ(profile.get_int("Tip", "StartUp", 1), 0);
  {
    // The next opening goes on after "two": the wrap to the first tip.
    kzchkui::CTipDialog tip(profile, root.string(), false, nullptr);
    EXPECT_EQ(tip.tip(), "one");
    EXPECT_FALSE(tip.startup());
    tip.NextTip();
  }
  // A changed file (another time stamp) starts again at its first tip.
  std::ofstream(file) << "new first\nnew second\n";
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
  {
    kzchkui::CTipDialog tip(profile, root.string(), false, nullptr);
    EXPECT_EQ(tip.tip(), "new first");
  }
  // No tips file: string 13 and no next tip.
  fs::remove(file);
  {
    kzchkui::CTipDialog tip(profile, root.string(), false, nullptr);
    EXPECT_FALSE(tip.next_enabled());
  }
  fs::remove_all(root);
}

}  // namespace
