// The utility message module: one message file serving the librarian and
// the converters, the message line and its expansion, suppression and
// warning counting, deferral, the language choice, and the text helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kzsys/text.h"
#include "kzumsg/umsg.h"
#include "runner.h"

namespace {

using namespace kzumsg;
namespace fs = std::filesystem;

// Checks the message module against two sources: the installed message files under KVTOOL, and a
// small file built here byte by byte and written below umsgroot. The fixture writes that small
// file anew before each of its tests, which then load it into a table or a context. Printed lines
// go to a temporary stream set as the context's out and are compared as whole text. Both KVLANG
// and umsgroot are shared state of the test process.
std::string tool_root() {
  const char* r = std::getenv("KVTOOL");
  return std::string(r ? r : ".") + "/";
}

// Captures what a context prints.
struct Capture {
  // The stream is opened with the object and closed by its destructor, so a context may print to
  // it only while the Capture lives.
  std::FILE* fp = std::tmpfile();
  ~Capture() { std::fclose(fp); }
  // Reading to the end leaves the position there, so later reports append and each call returns
  // everything printed so far.
  std::string text() {
    std::fflush(fp);
    std::string s;
    std::rewind(fp);
    for (int c; (c = std::fgetc(fp)) != EOF;) s += static_cast<char>(c);
    return s;
  }
};

// A message file of our own: entries for both markers and both help tags.
std::string small_file() {
  struct E {
    char marker;
    uint8_t level;
    uint16_t number, shown;
    std::string text;
  };
  const E entries[] = {
      {'P', 2, 10, 10, " Error $1 #1"},        {'P', 1, 20, 20, " Warning"},
      {'P', 11, 30, 30, " Hidden warning"},    {'P', 4, 40, 40, " Odd level"},
      {'@', 2, 10, 1010, " Librarian's ($1)"}, {'P', 0, 50, 50, " Args $1/$2/$3 #1 #2 $ # $x"},
  };
  std::string f(48, '\0');
  f[17] = 0;
  // These two counts must follow the table above: one '@' row and five 'P' rows.
  f[25] = 1;  // librarian entries
  f[27] = 5;  // converter entries
  for (const E& e : entries) {
    f += e.marker;
    f += static_cast<char>(e.level);
    f += static_cast<char>(e.number >> 8);
    f += static_cast<char>(e.number);
    f += static_cast<char>(e.shown >> 8);
    f += static_cast<char>(e.shown);
    // The length counts the closing zero and has a single byte, so a text can have at most 254
    // characters.
    f += static_cast<char>(e.text.size() + 1);
    f += e.text;
    f += '\0';
  }
  // Header and entries take 185 bytes now. A table grown past 256 would be cut off here.
  f.resize(256, '\0');
  f[47] = 1;
  // The two byte length includes the closing zero: the 15 characters of the librarian help give 00
  // 10.
  auto block = [&](uint8_t tag, const std::string& t) {
    f += static_cast<char>(tag);
    f += static_cast<char>((t.size() + 1) >> 8);
    f += static_cast<char>(t.size() + 1);
    f += t;
    f += '\0';
  };
  block(0xF4, "librarian help\n");
  block(0xF5, "converter help\n");
  return f;
}

// Writing the file in SetUp matters because LoadFailures leaves a truncated one behind. KVLANG is
// removed because it chooses which file is loaded.
class UMsgFile : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("umsgroot/lib");
    hextest::write_text("umsgroot/lib/toolmsg_a.msg", small_file());
    unsetenv("KVLANG");
  }
};

TEST(UMsgShared, OneFileServesLibrarianAndConverters) {
  std::string path = tool_root() + "lib/toolmsg_a.msg";
  UMsgTable lib, conv;
  ASSERT_EQ(lib.load(path, kUMsgLibrarian, false), UMsgLoad::ok);
  ASSERT_EQ(conv.load(path, kUMsgConverter, false), UMsgLoad::ok);
  ASSERT_TRUE(lib.find(102) && conv.find(102));
  EXPECT_NE(lib.find(102)->text, conv.find(102)->text);  // same number, other meaning
  EXPECT_TRUE(lib.find(9052) && !conv.find(9052));
  EXPECT_TRUE(conv.find(147) && !lib.find(147));
  std::string help;
  EXPECT_TRUE(conv.read_help(help));
  EXPECT_NE(help.find("objtohex"), std::string::npos);
  // The Japanese file holds the same numbers.
  UMsgTable ja;
  ASSERT_EQ(ja.load(tool_root() + "lib/toolmsg_e.msg", kUMsgConverter, false), UMsgLoad::ok);
  // Only the number of entries is compared, not the numbers themselves.
  EXPECT_EQ(ja.entries().size(), conv.entries().size());
}

TEST_F(UMsgFile, LinesOfBothLayouts) {
  UMsgContext conv(kUMsgConverter), lib(kUMsgLibrarian);
  ASSERT_TRUE(conv.load_table("umsgroot/"));
  ASSERT_TRUE(lib.load_table("umsgroot/"));
  int sev = 0;
  // The number looked up and the one printed can differ: librarian entry 10 shows as 1010. Missing
  // arguments expand to nothing for $ and to 0x00000000 for #, while a $ or # without a digit
  // stays. A suppressed message gives an empty line and severity -1. In the librarian row without
  // umsg_args, the first two arguments are the line and file put before the number, so "m" is $1.
  struct Row {
    UMsgContext* ctx;
    uint32_t number;
    std::vector<UMsgArg> args;
    std::string line;
    int severity;
  } rows[] = {
      {&conv, 10, umsg_args({umsg_str("x"), umsg_num(0xAB)}), "*** E0010U: Error x 0x000000AB", 2},
      {&conv, 50, umsg_args({umsg_str("a"), umsg_str("b")}), "*** I0050U: Args a/b/ 0x00000000 0x00000000 $ # $x", 0},
      {&conv, 40, umsg_args(), "*** ?0040U: Odd level", 4},
      {&conv, 30, umsg_args(), "", -1},
      {&conv, 77, umsg_args(), "*** F9999U: Internal Error (Error Message Table)\n", 3},
      {&conv, 60000, umsg_args({umsg_str("f.msg")}), "*** F9998U: Can not open file (f.msg)", 3},
      {&lib, 10, {umsg_num(12), umsg_str("a.obj"), umsg_str("m")}, "*** a.obj(12) E1010U: Librarian's (m)", 2},
      {&lib, 10, umsg_args({umsg_str("m")}), "*** E1010U: Librarian's (m)", 2},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.ctx->format(r.number, r.args, &sev), r.line) << r.number;
    EXPECT_EQ(sev, r.severity) << r.number;
  }
}

TEST_F(UMsgFile, SuppressionAndWarningCounting) {
  UMsgContext c(kUMsgConverter);
  Capture cap;
  c.out = cap.fp;
  ASSERT_TRUE(c.load_table("umsgroot/"));
  EXPECT_EQ(c.report(30), 0);  // level 11: a warning of class 1
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(c.report(20), 1);
  EXPECT_EQ(c.highest, 0);  // warnings count only when asked
  c.count_warnings = true;
  c.report(20);
  EXPECT_EQ(c.highest, 1);
  c.report(10);
  EXPECT_EQ(c.highest, 2);
  // Message 30 left no trace. Message 10 has no arguments here, hence the two blanks where $1
  // would stand.
  EXPECT_EQ(cap.text(), "*** W0020U: Warning\n*** W0020U: Warning\n*** E0010U: Error  0x00000000\n");
}

TEST_F(UMsgFile, DeferredLinesComeWhenReplayed) {
  UMsgContext c(kUMsgConverter);
  Capture cap;
  c.out = cap.fp;
  ASSERT_TRUE(c.load_table("umsgroot/"));
  // Reserving creates the file at once, and it has to come before the first deferred report.
  ASSERT_TRUE(c.reserve_deferred("."));
  std::string path = c.deferred_path();
  ASSERT_TRUE(fs::exists(path));
  // The last argument defers the line, so the warning reported after it is printed first.
  c.report(10, {umsg_str("early")}, true);
  c.report(20);
  EXPECT_EQ(cap.text(), "*** W0020U: Warning\n");
  c.replay_deferred();
  EXPECT_EQ(cap.text(), "*** W0020U: Warning\n*** E0010U: Error early 0x00000000\n");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(UMsgFile, HelpBlocksAndLineLimit) {
  UMsgTable lib, conv;
  ASSERT_EQ(lib.load("umsgroot/lib/toolmsg_a.msg", kUMsgLibrarian, false), UMsgLoad::ok);
  ASSERT_EQ(conv.load("umsgroot/lib/toolmsg_a.msg", kUMsgConverter, false), UMsgLoad::ok);
  std::string a, b;
  EXPECT_TRUE(lib.read_help(a));
  EXPECT_TRUE(conv.read_help(b));
  EXPECT_EQ(a, "librarian help\n");
  EXPECT_EQ(b, "converter help\n");
  // Expansion stops at the line limit of the layout.
  std::vector<UMsgArg> args = umsg_args({umsg_str(std::string(3000, 'x'))});
  // The limit covers the prefix too: 4 + 1 + 3000 characters stop at 1023, and " tail" is lost.
  std::string line = "*** ";
  umsg_expand_text(line, " $1 tail", args, 1023);
  EXPECT_EQ(line.size(), 1023u);
}

TEST_F(UMsgFile, LoadFailures) {
  UMsgContext c(kUMsgConverter);
  Capture cap;
  c.out = cap.fp;
  // The context reports the failed load itself, with severity 3, so the stream must be set
  // beforehand.
  EXPECT_FALSE(c.load_table("nowhere/"));
  EXPECT_EQ(cap.text(), "*** F9998U: Can not open file (nowhere/lib/toolmsg_a.msg)\n");
  EXPECT_EQ(c.highest, 3);
  // The first entry takes 20 bytes from byte 48, so a cut at 60 falls inside its text.
  hextest::write_text("umsgroot/lib/toolmsg_a.msg", small_file().substr(0, 60));
  UMsgTable t;
  EXPECT_EQ(t.load("umsgroot/lib/toolmsg_a.msg", kUMsgConverter, false), UMsgLoad::short_read);
}

TEST(UMsgLanguage, KvlangIsComparedExactly) {
  struct {
    const char* value;
    const char* file;
    bool sjis;
  } rows[] = {{"EUC", "lib/toolmsg_e.msg", false}, {"SJIS", "lib/toolmsg_e.msg", true},
              {"sjis", "lib/toolmsg_a.msg", false}, {"", "lib/toolmsg_a.msg", false}};
  for (const auto& r : rows) {
    // The value is replaced for each row, and the variable is removed after the last check so that
    // later tests don't inherit it.
    setenv("KVLANG", r.value, 1);
    EXPECT_EQ(umsg_file_path("/r/"), std::string("/r/") + r.file) << r.value;
    EXPECT_EQ(umsg_kvlang_sjis(), r.sjis) << r.value;
  }
  // Shift-JIS texts are the EUC-JP texts of the file, converted.
  UMsgTable euc, sjis;
  ASSERT_EQ(euc.load(tool_root() + "lib/toolmsg_e.msg", kUMsgConverter, false), UMsgLoad::ok);
  ASSERT_EQ(sjis.load(tool_root() + "lib/toolmsg_e.msg", kUMsgConverter, true), UMsgLoad::ok);
  // Message 138 must exist in the file and hold double-byte text, or the two encodings would not
  // differ.
  EXPECT_EQ(sjis.find(138)->text, kzsys::euc_to_sjis(euc.find(138)->text));
  EXPECT_NE(sjis.find(138)->text, euc.find(138)->text);
  unsetenv("KVLANG");
}

TEST(UMsgText, EucToSjis) {
  struct {
    std::string in, out;
  } rows[] = {{"\xA4\xA2", "\x82\xA0"}, {"\xDF\xA1", "\xE0\x40"}, {"\x8E\xB1", "\xB1"}, {"a\xA4", "a\xA4"}};
  for (const auto& r : rows) {
    std::string s = r.in;
    // The conversion works in place and may shorten the text: 8E B1 becomes the single byte B1.
    // Reading back through c_str() therefore stops at the new end. A lead byte without its trail
    // byte stays as it is.
    tool_euc_to_sjis(s.data());
    EXPECT_EQ(std::string(s.c_str()), r.out);
  }
}

TEST(UMsgText, NumbersAndNames) {
  struct {
    const char* text;
    int rc;
    uint32_t value;
  } numbers[] = {{"123", 0, 123}, {"0x1F", 0, 0x1F}, {"0XaB", 0, 0xAB}, {"", 0, 0},
                 {"0x", 1, 0},    {"12a", 1, 0},     {"-1", 1, 0}};
  for (const auto& n : numbers) {
    // The start value 99 shows that a refused text also sets the result, to 0.
    uint32_t v = 99;
    EXPECT_EQ(tool_parse_whole_number(n.text, &v), n.rc) << n.text;
    EXPECT_EQ(v, n.value) << n.text;
  }
  struct {
    std::string path, out;
  } names[] = {{"lib", "lib.obj"}, {"a.b/lib", "a.b/lib.obj"}, {"x.lib", "x.lib"},
               {"\"my lib\" rest", "my lib.obj"}, {"c:\\d.e\\f", "c:\\d.e\\f.obj"}};
  // A dot in a folder name is no extension, with either slash as separator. A quoted path ends at
  // its closing quote, and the rest is dropped.
  for (const auto& n : names) {
    std::string p = n.path;
    tool_default_extension(p, ".obj");
    EXPECT_EQ(p, n.out);
  }
  char buf[64];
  // The comma operator makes the call first and then hands the filled buffer to the comparison.
  EXPECT_STREQ((tool_copy_quoted(buf, "a b"), buf), "\"a b\"");
  EXPECT_STREQ((tool_copy_quoted(buf, "ab"), buf), "ab");
  // A backslash that is the trail byte of a double-byte character does not
  // separate a folder: 0x95 0x5C is one character.
  std::string folder;
  EXPECT_EQ(tool_split_directory("d\\\x95\x5C", folder), "\x95\x5C");
  EXPECT_EQ(folder, "d\\");
  uint8_t be[4];
  // The writer returns the position just past its four bytes, so calls can be chained.
  EXPECT_EQ(tool_write_be32(be, 0x12345678), be + 4);
  EXPECT_EQ(tool_read_be32(be), 0x12345678u);
  // The name comes with a file already created, which the test has to remove.
  std::string t = tool_make_temp_name(".");
  EXPECT_TRUE(fs::exists(t));
  EXPECT_EQ(fs::path(t).filename().string().substr(0, 2), "__");
  fs::remove(t);
}

}  // namespace
