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

// The map follows the environment's text as it changes; a name of one
// component is its own stored form only while no drive maps a relative
// folder of that name.
TEST(Drives, MapFollowsTheEnvironmentAndNamesKeepTheirForm) {
  unsetenv("KZSUITE_DRIVES");
  EXPECT_TRUE(kzsys::drive_roots_absolute());
  EXPECT_EQ(kzsys::to_native("K:\\a"), "");
  {
    DrivesEnv env("K=/srv/k");
    EXPECT_EQ(kzsys::to_native("K:\\a"), "/srv/k/a");
    EXPECT_TRUE(kzsys::drive_roots_absolute());
    EXPECT_EQ(kzsys::from_native("name.c"), "name.c");
  }
  {
    DrivesEnv env("K=/srv/other;L=src");
    EXPECT_EQ(kzsys::to_native("K:\\a"), "/srv/other/a");
    EXPECT_FALSE(kzsys::drive_roots_absolute());
    EXPECT_EQ(kzsys::from_native("src"), "L:\\");
  }
  EXPECT_EQ(kzsys::to_native("K:\\a"), "");
}

// The names a person may give: each has one CP932 form that comes back as
// the same native path, or none (refused, never a "?"); a trail byte 0x5C
// is no separator on the way back.
TEST(Drives, FromNativeRefusesWhatCp932CannotHold) {
  const struct {
    const char* native;
    kzsys::NativeStatus st;
    const char* win;  // the CP932 form (bytes)
  } cases[] = {
      {"/w/a b.asm", kzsys::NativeStatus::ok, "\\w\\a b.asm"},
      {"/w/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab \xe5\x90\x8d.asm", kzsys::NativeStatus::ok,
       "\\w\\\x83\x74\x83\x40\x83\x43\x83\x8b \x96\xbc.asm"},
      {"/w/\xe8\xa1\xa8/\xe8\xa1\xa8.asm", kzsys::NativeStatus::ok, "\\w\\\x95\x5c\\\x95\x5c.asm"},
      {"/w/\xc3\xbc.asm", kzsys::NativeStatus::bad_text, "/w/\xc3\xbc.asm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    std::string win;
    EXPECT_EQ(kzsys::from_native(c.native, win), c.st);
    EXPECT_EQ(win, c.win);
    if (c.st != kzsys::NativeStatus::ok) continue;
    std::string back;
    EXPECT_EQ(kzsys::to_native(win, back), kzsys::NativeStatus::ok);
    EXPECT_EQ(back, c.native);
  }
}

// A dialog's typed path: native (absolute or against the dialog's folder)
// turned into the stored form once; the stored form itself kept.
TEST(Drives, TypedPathsReachTheStoredForm) {
  DrivesEnv env("C=/srv/c");
  struct Case {
    const char* typed;
    const char* base;
    const char* stored;
    kzsys::NativeStatus st;
  } cases[] = {
      {"/home/me/work/chk/", "/x", "\\home\\me\\work\\chk\\", kzsys::NativeStatus::ok},
      {"/home/me/x y/chk", "/x", "\\home\\me\\x y\\chk", kzsys::NativeStatus::ok},
      {"chk", "/home/me/", "\\home\\me\\chk", kzsys::NativeStatus::ok},
      {"../b/./c/", "/home/me", "\\home\\b\\c\\", kzsys::NativeStatus::ok},
      {"/srv/c/work", "/x", "C:\\work", kzsys::NativeStatus::ok},
      {"\\home\\me", "/x", "\\home\\me", kzsys::NativeStatus::ok},
      {"C:", "/x", "C:", kzsys::NativeStatus::ok},
      {"/home/\xC3\xBC", "/x", "\\home\\\xC3\xBC", kzsys::NativeStatus::bad_text},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(kzsys::stored_from_typed(c.typed, c.base, out), c.st) << c.typed;
    if (c.st == kzsys::NativeStatus::ok) {
      EXPECT_EQ(out, c.stored) << c.typed;
    }
  }
  EXPECT_EQ(kzsys::shown_path("C:\\work\\a.c"), "/srv/c/work/a.c");
  EXPECT_EQ(kzsys::shown_path("\\home\\me\\"), "/home/me/");
  EXPECT_EQ(kzsys::shown_path("E:\\a"), "E:\\a");
}

// A stored path shown in a text held in CP932: "/" for "\" but never for a
// trail byte, the drive through the map, a mapped folder's character
// without a CP932 form named; no native form: the text as it is.
TEST(Drives, StoredPathsShownInCp932Texts) {
  DrivesEnv env("C=/srv/c;D=/mnt/\xC3\xBC");
  const std::pair<const char*, const char*> cases[] = {
      {"\\prj\\\x95\\\\a.c", "/prj/\x95\\/a.c"},
      {"C:\\work\\\x83\x41.c", "/srv/c/work/\x83\x41.c"},
      {"D:\\a.c", "/mnt/<U+00FC>/a.c"},
      {"E:\\a.c", "E:\\a.c"},
      {"a.c", "a.c"},
      {"", ""},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(kzsys::shown_path_cp932(stored), shown) << stored;
}

// A tool's line or a command line as a person reads it: the quoted paths
// shown, the rest out of CP932; what is no path or has no form stays.
TEST(Drives, ShownTextShowsItsQuotedPaths) {
  DrivesEnv env("C=/srv/c");
  const std::pair<const char*, const char*> cases[] = {
      {"*** \"\\home\\me\\x y\\a.c\"(12) E4101K: null pointer", "*** \"/home/me/x y/a.c\"(12) E4101K: null pointer"},
      {"\"C:\\kz\\bin\\chkdrive.exe\" -f \"C:\\p\\\\\" \"E:\\a\" \"x\"",
       "\"/srv/c/kz/bin/chkdrive.exe\" -f \"/srv/c/p/\" \"E:\\a\" \"x\""},
      {"*** \"\\w\\\x95\x5c.c\"(1) W8100K: \x95\x5c", "*** \"/w/\xe8\xa1\xa8.c\"(1) W8100K: \xe8\xa1\xa8"},
      {"no quote \\a\\b", "no quote \\a\\b"},
      {"open \"\\a", "open \"\\a"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(kzsys::shown_text(text), shown) << text;
  // A text in UTF-8 already: its quoted paths only.
  EXPECT_EQ(kzsys::shown_text("*** \"\\w\\\xe8\xa1\xa8.c\"(1) \xe8\xa1\xa8 \"E:\\a\"", false),
            "*** \"/w/\xe8\xa1\xa8.c\"(1) \xe8\xa1\xa8 \"E:\\a\"");
}

TEST(Drives, MessageFormNamesWhatHasNoForm) {
  EXPECT_EQ(kzsys::message_form("/w/a.asm"), "/w/a.asm");
  EXPECT_EQ(kzsys::message_form("/w/\xe8\xa1\xa8.asm"), "/w/\x95\x5c.asm");
  EXPECT_EQ(kzsys::message_form("/w/\xc3\xbc.asm"), "/w/<U+00FC>.asm");
  EXPECT_EQ(kzsys::message_form("/w/\xf0\x9f\x98\x80\xff"), "/w/<U+1F600><FF>");
}

}  // namespace
