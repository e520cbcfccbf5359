// String tables: the data format, the language choice and the guard that
// switches the current table.
#include "kzui/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

using kzui::Language;
using kzui::StringTable;

// Checks how string tables are parsed, how the interface language chooses between Japanese and
// English, and how a ResourceScope makes a table current for load_string(). The language follows
// the environment unless an override is set; both belong to the whole process, so the tests clear
// the override when they are done with it. The current table is separate from that choice: it is
// kept per thread and goes back to the previous one when its scope ends. Some tests need
// KZ_TEST_DATA to name the test data folder.
TEST(StringTable, ParsesLinesWithEscapes) {
  StringTable t;
  std::string error;
  ASSERT_TRUE(t.parse("# comment\n\n1\tone\r\n2\ta\\tb\\nc\\\\\n3\t\n", "t", &error)) << error;
  EXPECT_EQ(t.text(1), "one");
  EXPECT_EQ(t.text(2), "a\tb\nc\\");
  // An empty text and a missing id both read as "", so only this flag tells them apart.
  bool found = false;
  EXPECT_EQ(t.text(3, &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(t.text(4, &found), "");
  EXPECT_FALSE(found);
}

TEST(StringTable, RejectsMalformedLines) {
  const struct {
    const char* data;
    const char* error;
  } cases[] = {
      {"1 one\n", "t(1): no tab after the id"},
      {"1\tone\nx\ttwo\n", "t(2): the id is not a number"},
      {"\tnone\n", "t(1): the id is not a number"},
      {"1\tone\n1\tagain\n", "t(2): the id is given twice"},
      {"5\tbad \\q escape\n", "t(1): unknown escape"},
      {"5\ttrailing \\", "t(1): unknown escape"},
  };
  for (const auto& c : cases) {
    // A new table for each case; otherwise id 1 of an earlier case could count as given twice.
    StringTable t;
    std::string error;
    EXPECT_FALSE(t.parse(c.data, "t", &error)) << c.data;
    // The message starts with the name passed to parse() and the line counted from 1, so a
    // repeated id is reported at its second line, "t(2)".
    EXPECT_EQ(error, c.error) << c.data;
  }
}

// Sets LANG (and clears the variables before it) for one test.
class LangEnv {
 public:
  explicit LangEnv(const char* lang) {
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", lang, 1);
  }
  // Leaves LANG unset, so the environment names no language after the scope.
  ~LangEnv() { unsetenv("LANG"); }
};

// Every table the modules install reads whole: each id once, known escapes
// (a reader that keeps the first of two texts showed the wrong one).
TEST(StringTable, EveryInstalledTableReads) {
  int tables = 0;
  for (const auto& e : std::filesystem::directory_iterator(kzui::string_table_folder())) {
    if (e.path().extension() != ".txt") continue;
    StringTable t;
    std::string error;
    // Not an ASSERT, so one run reports every table that fails to read.
    EXPECT_TRUE(t.load_file(e.path().string(), &error)) << error;
    ++tables;
  }
  // An almost empty folder would otherwise pass, since the loop would have little or nothing to
  // check.
  EXPECT_GT(tables, 30);
}

TEST(UiLanguage, FollowsTheUserLanguageUnlessOverridden) {
  kzui::ModuleStrings demo("demo");
  std::string error;
  // One load brings in both languages; the checks below switch between them without loading again.
  ASSERT_TRUE(demo.load(std::string(getenv("KZ_TEST_DATA")) + "/strings", &error)) << error;
  {
    LangEnv env("ja_JP.UTF-8");
    EXPECT_EQ(kzui::ui_language(), Language::japanese);
    EXPECT_EQ(demo.current().text(100), QString::fromUtf8("閉じる"));
    kzui::set_ui_language_override(Language::english);
    EXPECT_EQ(demo.current().text(100), "Close");
    kzui::clear_ui_language_override();
  }
  {
    LangEnv env("C");
    EXPECT_EQ(kzui::ui_language(), Language::english);
    EXPECT_EQ(demo.current().text(101), "first\nsecond");
    kzui::set_ui_language_override(Language::japanese);
    EXPECT_EQ(demo.current().text(101), QString::fromUtf8("一行目\n二行目"));
    kzui::clear_ui_language_override();
  }
  // 0x0411 and 0x0011 share the low byte 0x11 and differ only in the high byte; both count as
  // Japanese.
  EXPECT_EQ(kzui::language_of_id(0x0411), Language::japanese);
  EXPECT_EQ(kzui::language_of_id(0x0011), Language::japanese);
  EXPECT_EQ(kzui::language_of_id(0x0409), Language::english);
}

TEST(ModuleStrings, MissingFileIsReported) {
  kzui::ModuleStrings none("nosuchmodule");
  std::string error;
  EXPECT_FALSE(none.load(std::string(getenv("KZ_TEST_DATA")) + "/strings", &error));
  EXPECT_NE(error.find("nosuchmodule.ja.txt: cannot be read"), std::string::npos) << error;
}

TEST(ResourceScope, SwitchesOnlyTheCurrentTableAndRestoresIt) {
  StringTable a, b;
  a.set(7, "from a");
  b.set(7, "from b");
  EXPECT_EQ(kzui::current_string_table(), nullptr);
  // With no current table the lookup gives an empty text instead of failing.
  EXPECT_EQ(kzui::load_string(7), "");
  {
    kzui::ResourceScope outer(a);
    EXPECT_EQ(kzui::load_string(7), "from a");
    try {
      kzui::ResourceScope inner(b);
      EXPECT_EQ(kzui::load_string(7), "from b");
      // Leaves the inner scope by unwinding, so its destructor has run before the handler is
      // entered and the table is a again.
      throw std::runtime_error("passes through");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(kzui::current_string_table(), &a);
    EXPECT_EQ(kzui::load_string(7), "from a");
  }
  EXPECT_EQ(kzui::current_string_table(), nullptr);
}

TEST(ResourceScope, IsPerThread) {
  StringTable a;
  a.set(1, "a");
  kzui::ResourceScope scope(a);
  // Starts as &a so that a null result can only come from the thread.
  const StringTable* seen = &a;
  std::thread([&] { seen = kzui::current_string_table(); }).join();
  EXPECT_EQ(seen, nullptr);
}

TEST(FrameworkStrings, ComeFromTheInstalledTables) {
  kzui::set_ui_language_override(Language::japanese);
  EXPECT_EQ(kzui::framework_string(kzui::kStrCancel), QString::fromUtf8("ｷｬﾝｾﾙ"));
  kzui::set_ui_language_override(Language::english);
  EXPECT_EQ(kzui::framework_string(kzui::kStrCancel), "Cancel");
  kzui::clear_ui_language_override();
  // A text may hold a prompt and a tip divided by a line feed; without one, the whole text is the
  // first line.
  EXPECT_EQ(kzui::first_line("prompt\ntip"), "prompt");
  EXPECT_EQ(kzui::first_line("only"), "only");
}

}  // namespace
