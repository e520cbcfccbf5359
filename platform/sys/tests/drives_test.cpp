#include "kzsys/drives.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

struct DrivesEnv {
  explicit DrivesEnv(const char* v) { setenv("KZSUITE_DRIVES", v, 1); }
  ~DrivesEnv() { unsetenv("KZSUITE_DRIVES"); }
};

TEST(Drives, ToNativeMapsDrivesAndSeparators) {
  DrivesEnv env("C=/srv/c;d=/mnt/d/;R=/");
  struct Case {
    const char* win;
    const char* native;
    kzsys::NativeStatus st;
  } cases[] = {
      {"C:\\work\\a.c", "/srv/c/work/a.c", kzsys::NativeStatus::ok},
      {"c:\\", "/srv/c/", kzsys::NativeStatus::ok},
      {"D:x\\y", "/mnt/d/x/y", kzsys::NativeStatus::ok},
      {"R:\\tmp", "/tmp", kzsys::NativeStatus::ok},
      {"\\tmp\\y", "/tmp/y", kzsys::NativeStatus::ok},
      {"src\\a.c", "src/a.c", kzsys::NativeStatus::ok},
      {"\\\\srv\\share\\f", "//srv/share/f", kzsys::NativeStatus::ok},
      {"E:\\a", "", kzsys::NativeStatus::unmapped_drive},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(kzsys::to_native(c.win, out), c.st) << c.win;
    EXPECT_EQ(out, c.native) << c.win;
  }
}

TEST(Drives, TrailByteBackslashIsNoSeparator) {
  unsetenv("KZSUITE_DRIVES");
  // 0x95 0x5C is one CP932 character (U+8868), then a real separator.
  const std::string win = std::string("a\\\x95\x5C\\b");
  EXPECT_EQ(kzsys::to_native(win), "a/\xE8\xA1\xA8/b");
  EXPECT_EQ(kzsys::from_native("a/\xE8\xA1\xA8/b"), win);
}

TEST(Drives, FromNativeUsesLongestMappedFolder) {
  DrivesEnv env("C=/srv;D=/srv/d");
  EXPECT_EQ(kzsys::from_native("/srv/d/x/y.c"), "D:\\x\\y.c");
  EXPECT_EQ(kzsys::from_native("/srv/dd"), "C:\\dd");
  EXPECT_EQ(kzsys::from_native("/srv"), "C:\\");
  EXPECT_EQ(kzsys::from_native("/usr/bin"), "\\usr\\bin");
  EXPECT_EQ(kzsys::from_native("rel/a"), "rel\\a");
}

}  // namespace
