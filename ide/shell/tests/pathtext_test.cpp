// The shell's path and text functions.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kzshell/pathtext.h"

namespace {

// The offset wanted is that of the last dot behind the last folder separator, of either kind:
// dir\a.tar.gz gives 9, not 5, and dir.x\file gives none because its dot belongs to the folder.
TEST(PathText, FindExtension) {
  struct Case {
    const char* path;
    int at;  // -1: none
  } cases[] = {
      {"a.c", 1},
      {"dir.x\\file", -1},
      {"dir.x/file", -1},
      {"a.b.c", 3},
      {"dir\\a.tar.gz", 9},
      {"noext", -1},
      {"", -1},
      // A Shift-JIS pair whose trail byte is '\' does not end the folder.
      {"a.\x95\\b", 1},
      // A lead byte at the end stands alone.
      {"x.\x95", 1},
  };
  for (const Case& c : cases) {
    const char* dot = kzshell::find_extension(c.path);
    EXPECT_EQ(dot ? static_cast<int>(dot - c.path) : -1, c.at) << c.path;
  }
  EXPECT_EQ(kzshell::sjis_lead_length("\x81\x40"), 2);
  // 0xE0 can lead a pair, but here only the terminating NUL follows, so the length is 0 and a scan
  // does not step over the end of the text. 0xA0 leads no pair, whatever follows it.
  EXPECT_EQ(kzshell::sjis_lead_length("\xE0"), 0);
  EXPECT_EQ(kzshell::sjis_lead_length("\xA0\x40"), 0);
}

TEST(PathText, QuotePath) {
  EXPECT_EQ(kzshell::quote_path("a b.c"), "\"a b.c\"");
  // A text that already begins with a quote comes back as it is, even with no closing quote.
  EXPECT_EQ(kzshell::quote_path("\"a b"), "\"a b");
  EXPECT_EQ(kzshell::quote_path(""), "\"\"");
}

TEST(PathText, CopyTextToClipboard) {
  ASSERT_TRUE(kzshell::copy_text_to_clipboard("a\tb \xEF\xBD\xB1"));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "a\tb \xEF\xBD\xB1");
}

TEST(PathText, SearchPathList) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kzshell_search_" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart; a folder left by an earlier run with the same id
  // would falsify the misses.
  fs::remove_all(root);
  fs::create_directories(root / "one");
  fs::create_directories(root / "two");
  fs::create_directories(root / "three");
  std::ofstream(root / "two" / "x.h") << "";
  std::ofstream(root / "three" / "y.h") << "";
  const std::string one = (root / "one").string(), two = (root / "two").string(),
                    three = (root / "three").string();
  struct Case {
    std::string list, name, found;  // found "" : not found, name unchanged
  } cases[] = {
      {one + ";" + two, "x.h", two + "/x.h"},  // the native form
      {one + ";" + two + "\\", "x.h", two + "/x.h"},
      {one + ";;" + three, "y.h", ""},  // never past an empty element
      {one + ";" + two, "y.h", ""},
      {"", "x.h", ""},
      {two + ";" + three, "y.h", three + "/y.h"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    // name is input and result at once: a hit replaces it with the full path, a miss must leave it
    // alone, so each row starts from a fresh copy.
    const bool hit = kzshell::search_path_list(c.list.c_str(), name);
    EXPECT_EQ(hit, !c.found.empty()) << c.list;
    EXPECT_EQ(name, c.found.empty() ? c.name : c.found) << c.list;
  }
  fs::remove_all(root);
}

}  // namespace
