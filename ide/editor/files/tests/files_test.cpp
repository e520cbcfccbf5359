// Load and save of the editor's files: detection, conversions both ways,
// illegal characters, the unedited-overwrite rule, backups and messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "kzedfiles/files.h"
#include "kzedtext/util.h"
#include "kzedtext/wide.h"
#include "kzsys/files.h"
#include "load_fuzz_entry.h"

namespace fs = std::filesystem;
using namespace kzedfiles;

namespace {

struct Host : FileHost {
  std::vector<int> messages;
  std::vector<std::string> texts;
  std::deque<IllegalAnswer> illegal;
  int illegal_asked = 0, conversion_asked = 0, changes = 0;
  bool conv_ok = true, edit = false, overwrite = false;
  std::vector<std::string> backups;
  void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon) override {
    messages.push_back(id);
    texts.push_back(text);
  }
  IllegalAnswer AskIllegalChar(uint8_t, const std::string&) override {
    ++illegal_asked;
    if (illegal.empty()) return IllegalAnswer::kAbort;
    IllegalAnswer a = illegal.front();
    illegal.pop_front();
    return a;
  }
  bool AskConversion(bool* e, bool* o) override {
    ++conversion_asked;
    *e = edit;
    *o = overwrite;
    return conv_ok;
  }
  void BackupCreated(const std::string& path) override { backups.push_back(path); }
  void Changed() override { ++changes; }
};

std::string dir() {
  const fs::path d = fs::current_path() / "files";
  fs::create_directories(d);
  return d.string();
}
std::string put(const std::string& name, const std::string& bytes) {
  const std::string p = dir() + "/" + name;
  fs::remove(p);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}
std::string get(const std::string& p) {
  std::string s;
  kzsys::read_file(p, s);
  return s;
}

// "あ漢" in each encoding.
const std::string kSjis = "\x82\xa0\x8a\xbf";
const std::string kEuc = "\xa4\xa2\xb4\xc1";

struct Fixture {
  kzedtext::EditDocument doc;
  Host host;
  FileIo io;
  explicit Fixture(uint16_t lang = 0x0411) : io(doc, host, lang) {}
};

}  // namespace

TEST(Detect, Types) {
  struct Case {
    std::string bytes;
    bool japanese;
    uint16_t type;
  } cases[] = {
      {"", true, 1},
      {"a\r\nb", true, 1},
      {"a\nb", true, 5},
      {"a\rb\nc", true, 5},  // a lone CR is passed over
      {std::string("\xff\xfe") + "a\0", true, 2},
      {"\xfe\xff\0a", true, 2},
      {"x\xff\xfe", true, 1},  // a mark counts only at the start
      {kEuc + "\n", true, 3},
      {kEuc + "\r\n", true, 6},
      {"a\n" + kEuc, true, 3},
      {"a\n" + kEuc, false, 5},  // in English EUC only before the first break
      {kEuc + "\n", false, 3},
      {kSjis + "\n", true, 1},  // Shift-JIS ends the scan; the load refines it
      {"\x8e\xb1" + kSjis, true, 1},
      // Valid UTF-8 beyond ASCII is UTF-8, by its first line break.
      {"; \xe6\xb8\xac\xe5\xae\x9a\n", true, 8},
      {"; 5 \xc2\xb5s\r\n", false, 7},
      {"\xc2\xb0" "C", false, 8},
      {"ok\n\xc2", false, 5},  // cut short: no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(DetectFileType(c.bytes, c.japanese), c.type) << c.bytes;
}

TEST(Convert, JisAndEucRoundTrip) {
  for (uint16_t j1 = 0x21; j1 <= 0x7E; ++j1)
    for (uint16_t j2 = 0x21; j2 <= 0x7E; ++j2) {
      const uint16_t j = static_cast<uint16_t>(j1 << 8 | j2);
      ASSERT_EQ(SjisToJis(JisToSjis(j)), j);
    }
  std::string out;
  EucToSjisLine(kEuc + "\x8e\xb1z", out);
  EXPECT_EQ(out, kSjis + "\xb1z");
  ASSERT_TRUE(ConvertForSave(kSjis + "\xb1z\r\n", kEncodingEuc, false, out));
  EXPECT_EQ(out, kEuc + "\x8e\xb1z\n");
  // A user-defined character has no EUC form: the save refuses.
  EXPECT_FALSE(ConvertForSave("\xf0\x40", kEncodingEuc, true, out));
  ASSERT_TRUE(ConvertForSave("a\r\nb\rc", kEncodingSjis, false, out));
  EXPECT_EQ(out, "a\nb\rc");
}

TEST(Convert, Utf16) {
  std::string out;
  ASSERT_TRUE(DecodeUtf16(std::string("\xff\xfe\x42\x30\x61\x00", 6), out));
  EXPECT_EQ(out, "\x82\xa0" "a");
  ASSERT_TRUE(DecodeUtf16(std::string("\xfe\xff\x30\x42\x00\x61", 6), out));
  EXPECT_EQ(out, "\x82\xa0" "a");
  EXPECT_FALSE(DecodeUtf16(std::string("\xff\xfe\x00\xd8", 4), out));  // a lone surrogate
  EXPECT_FALSE(DecodeUtf16(std::string("\xff\xfe\x41", 3), out));
}

// Load with a type, then save with a type: the type after the load, the
// saved bytes, the messages.
TEST(Files, LoadAndSaveTable) {
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t load_type, lang;
    uint16_t type;
    std::string text;
    uint16_t save_type;
    std::string saved;
  } cases[] = {
      {"sjis_lf", kSjis + "\na\n", 4, 0x411, 5, kSjis + "\r\na\r\n", 4, kSjis + "\na\n"},
      {"sjis_lf5", kSjis + "\na", 1, 0x411, 5, kSjis + "\r\na", 5, kSjis + "\na"},
      {"crlf_cr", "a\r\nb\rc", 4, 0x411, 1, "a\r\nb\rc", 5, "a\nb\rc"},
      {"euc_lf", kEuc + "\nb", 4, 0x411, 3, kSjis + "\r\nb", 4, kEuc + "\nb"},
      {"euc_crlf", kEuc + "\r\nb", 4, 0x411, 6, kSjis + "\r\nb", 6, kEuc + "\r\nb"},
      {"euc_en", kEuc + "\n", 4, 0x409, 3, kSjis + "\r\n", 1, kSjis + "\r\n"},
      {"euc_en3", kEuc, 3, 0x409, 1, kEuc, 3, kEuc},  // type 3 is 1 in English
      {"utf16", std::string("\xff\xfe\x42\x30\r\0\n\0", 8), 4, 0x411, 2, "\x82\xa0\r\n", 4,
       std::string("\xff\xfe\x42\x30\r\0\n\0", 8)},
      {"empty", "", 4, 0x411, 1, "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.lang);
    const std::string p = put(c.name, c.bytes);
    bool ro = true;
    ASSERT_TRUE(f.io.Load(p, c.load_type, false, &ro));
    EXPECT_FALSE(ro);
    EXPECT_EQ(f.io.state().file_type, c.type);
    EXPECT_EQ(f.doc.Text(), c.text);
    EXPECT_EQ(f.io.state().loaded_path, fs::canonical(p).string());
    ASSERT_TRUE(f.io.Save(p, c.save_type));
    EXPECT_EQ(get(p), c.saved);
    EXPECT_TRUE(f.host.messages.empty());
  }
}

// UTF-8 sources, detected or named as another code page they are not valid
// in: shown through the editor's bytes, saved back byte for byte, and an
// edit with a character without a code page 932 form saved as UTF-8.
TEST(Files, Utf8SourcesLoadAndSaveByteForByte) {
  const std::string measure = "\tmov r0, r1\t; \xe6\xb8\xac\xe5\xae\x9a\n";  // a Japanese comment
  const std::string micro = "; 5 \xc2\xb5s\n", degree = "; 25 \xc2\xb0" "C\r\n";
  const std::string emoji = "; \xf0\x9f\x98\x80\n", pua = "; \xee\x80\x80\n";
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t load_type, type;
  } cases[] = {
      {"measure.asm", measure, 4, 8}, {"measure1.asm", measure, 1, 8}, {"micro.asm", micro, 4, 8},
      {"degree.asm", degree, 4, 7},   {"emoji.asm", emoji, 4, 8},       {"pua.asm", pua, 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(0x409);
    const std::string p = put(c.name, c.bytes);
    ASSERT_TRUE(f.io.Load(p, c.load_type, false, nullptr));
    EXPECT_EQ(f.io.state().file_type, c.type);
    EXPECT_EQ(f.host.illegal_asked, 0);
    std::string back;
    ASSERT_TRUE(kzedtext::EditorTextToUtf8(f.doc.Text(), back));
    std::string crlf = c.bytes;
    kzedtext::ConvertBareLineFeeds(c.bytes, crlf);
    EXPECT_EQ(back, crlf);
    f.doc.SetSel(0, 0);
    f.doc.Type(kzedtext::EditorBytesOf(U'\u00b5'));  // typed: a character without a CP932 form
    ASSERT_TRUE(f.io.Save(p, 4));
    EXPECT_EQ(get(p), "\xc2\xb5" + c.bytes);
    ASSERT_TRUE(f.io.Save(p, c.type));
    EXPECT_EQ(get(p), "\xc2\xb5" + c.bytes);
    EXPECT_TRUE(f.host.messages.empty());
  }
  // A measured text in code page 932 stays so; the table's characters
  // are the same in every load.
  EXPECT_EQ(kzedtext::EditorBytesOf(U'\u6e2c'), "\x91\xaa");
  EXPECT_EQ(kzedtext::EditorBytesOf(U'\u00b5'), kzedtext::EditorBytesOf(U'\u00b5'));
  EXPECT_EQ(kzedtext::WideCharOfCode(0x91aa), 0u);
}

// A save of type 4 writes a new file, or one of plain ASCII, as UTF-8 with
// the file's line ends; a Shift-JIS file stays Shift-JIS.
TEST(Files, AutomaticSaveOfNewAndAsciiFilesIsUtf8) {
  const std::string measure = kzedtext::EditorBytesOf(U'\u6e2c');
  struct Case {
    const char* name;
    std::string before;  // empty: no file
    std::string saved;
  } cases[] = {
      {"new.asm", "", "; \xe6\xb8\xac\n"},
      {"ascii_lf.asm", "x\n", "; \xe6\xb8\xac\n"},
      {"ascii_crlf.asm", "x\r\n", "; \xe6\xb8\xac\r\n"},
      {"sjis.asm", kSjis + "\n", "; \x91\xaa\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(0x409);
    const std::string p = dir() + "/" + c.name;
    fs::remove(p);
    if (!c.before.empty()) put(c.name, c.before);
    f.doc.SetText("; " + measure + "\r\n");
    ASSERT_TRUE(f.io.Save(p, 4));
    EXPECT_EQ(get(p), c.saved);
  }
}

TEST(Files, LoadFailures) {
  Fixture f;
  f.doc.SetText("keep");
  const std::string p = put("fail", "abc");
  EXPECT_FALSE(f.io.Load(p, 0, false, nullptr));       // type 0 reads, then fails
  EXPECT_FALSE(f.io.Load(p, 5, false, nullptr));       // 5 only as a result
  EXPECT_FALSE(f.io.Load(p, 0x204, false, nullptr));   // bad high byte
  EXPECT_FALSE(f.io.Load(dir() + "/" + std::string(250, 'x'), 4, false, nullptr));  // 261 bytes or more
  EXPECT_FALSE(f.io.Load(dir() + "/none", 4, false, nullptr));
  EXPECT_EQ(f.doc.Text(), "keep");
}

// The temporary file a killed save left (no writer holds it) goes at the
// next open of the file and at the next save; a look-alike of another name
// stays.
TEST(Files, OpenAndSaveRemoveTheStaleTemporaryOfAKilledSave) {
  Fixture f;
  const std::string p = put("kept.asm", "text");
  const std::string stale = put(".kept.asm.Ab12Z9", "half");
  const std::string other = put(".kept.asm.tmp", "mine");
  ASSERT_TRUE(f.io.Load(p, 4, false, nullptr));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(f.doc.Text(), "text");
  const std::string again = put(".kept.asm.x9Y8z7", "half");
  f.doc.Type("more ");
  ASSERT_TRUE(f.io.Save(p, 4));
  EXPECT_FALSE(fs::exists(again));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(get(p), "more text");
}

// A NUL byte is an illegal character: the load asks about it (303) as
// about any other; Convert All shows the text with a space for each NUL
// and asks before it may be edited or overwritten (316); Quit refuses the
// load and leaves an empty editor and the file as it was.
TEST(Files, NulBytesAskedAbout) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string bytes;
    uint16_t type;     // the type the load finds
    std::string text;  // the text after Convert All
  } cases[] = {
      {"elf", "\x7f" "ELF\x02\x01\x01\0\0\0\0a\nb\0"s, kTypeSjisLf, "\x7f" "ELF\x02\x01\x01    a\r\nb "s},
      {"crlf", "\0\0x\r\n\0"s + kSjis + "\0"s, kTypeSjisCrLf, "  x\r\n "s + kSjis + " "s},
      {"utf16", "\xff\xfe" "a\0\0\0b\0\r\0\n\0\0\0"s, kTypeUnicode, "a b\r\n "s},
      {"euc", kEuc + "\0\n\0"s, kTypeEucLf, kSjis + " \r\n "s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Fixture f;
      const std::string p = put(c.name, c.bytes);
      f.host.illegal = {IllegalAnswer::kConvertAll};
      bool ro = false;
      ASSERT_TRUE(f.io.Load(p, 4, false, &ro));
      EXPECT_EQ(f.host.illegal_asked, 1);
      EXPECT_EQ(f.host.conversion_asked, 1);
      EXPECT_TRUE(ro);
      EXPECT_EQ(f.io.state().file_type, c.type);
      EXPECT_EQ(f.doc.Text(), c.text);
      EXPECT_FALSE(f.io.Save(p, 4));  // the unedited, converted text never overwrites the file
      EXPECT_EQ(get(p), c.bytes);
    }
    {
      Fixture f;
      f.doc.SetText("keep");
      const std::string p = put(c.name, c.bytes);
      EXPECT_FALSE(f.io.Load(p, 4, false, nullptr));
      EXPECT_EQ(f.host.illegal_asked, 1);
      EXPECT_EQ(f.doc.Text(), "");
      EXPECT_EQ(get(p), c.bytes);
    }
  }
}

// UTF-16 that cannot be read whole shows the text before the first bad
// unit, says so with the byte offset, and counts as converted (dialog 316
// guards editing and overwriting).
TEST(Files, Utf16FallBackToTheFirstBadUnit) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
    const char* offset;
  } cases[] = {
      {"odd", "\xff\xfe" "a\0b\0c"s, "ab", "6"},
      {"lone high", "\xff\xfe" "a\0\x00\xd8" "b\0"s, "a", "4"},
      {"lone low", "\xff\xfe" "a\0b\0\x00\xdc"s, "ab", "6"},
      {"first unit", "\xff\xfe\x00\xd8"s, "", "2"},
      {"no code page form", "\xff\xfe" "a\0\xfc\0b\0"s, "a", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(0x0409);
    f.doc.SetText("old");
    const std::string p = put("bad16", c.bytes);
    bool ro = false;
    ASSERT_TRUE(f.io.Load(p, 4, false, &ro));
    EXPECT_EQ(f.doc.Text(), c.text);
    EXPECT_EQ(f.host.messages, std::vector<int>{kMsgUnicodeCut});
    EXPECT_EQ(f.host.conversion_asked, 1);
    EXPECT_TRUE(ro);  // 316 answered OK with both boxes clear
    std::string out;
    size_t bad = 0;
    EXPECT_FALSE(DecodeUtf16(c.bytes, out, &bad));
    EXPECT_EQ(std::to_string(bad), c.offset);
    // The unedited text is never saved over the whole file.
    EXPECT_FALSE(f.io.Save(p, 4));
    EXPECT_EQ(get(p), c.bytes);
  }
}

TEST(Files, IllegalCharacters) {
  const std::string bytes = "a\x80" "b\n\xfd";
  {  // replace all: 303 once, then 316; saving unedited is refused
    Fixture f;
    const std::string p = put("illegal", bytes);
    f.host.illegal = {IllegalAnswer::kConvertAll};
    bool ro = false;
    ASSERT_TRUE(f.io.Load(p, 4, false, &ro));
    EXPECT_EQ(f.host.illegal_asked, 1);
    EXPECT_EQ(f.host.conversion_asked, 1);
    EXPECT_TRUE(ro);  // OK with both boxes clear: editing locked
    EXPECT_EQ(f.doc.Text(), "a b\r\n ");
    EXPECT_FALSE(f.io.Save(p, 4));
    EXPECT_EQ(f.host.messages, std::vector<int>{kMsgUneditedOverwrite});
    EXPECT_EQ(get(p), bytes);
  }
  {  // convert each: asked twice; overwrite allowed fires Change
    Fixture f;
    const std::string p = put("illegal2", bytes);
    f.host.illegal = {IllegalAnswer::kConvert, IllegalAnswer::kConvert};
    f.host.edit = f.host.overwrite = true;
    bool ro = true;
    ASSERT_TRUE(f.io.Load(p, 4, false, &ro));
    EXPECT_EQ(f.host.illegal_asked, 2);
    EXPECT_FALSE(ro);
    EXPECT_EQ(f.host.changes, 1);
    EXPECT_TRUE(f.io.Save(p, 4));
  }
  {  // quiet: no 316
    Fixture f;
    const std::string p = put("illegal3", bytes);
    f.host.illegal = {IllegalAnswer::kConvertAll};
    ASSERT_TRUE(f.io.Load(p, 0x104, false, nullptr));
    EXPECT_EQ(f.host.conversion_asked, 0);
  }
  {  // abort: the load fails and leaves an empty editor
    Fixture f;
    f.doc.SetText("keep\r\n");
    const std::string p = put("illegal4", "ab\x80" "cd\x80" "e");
    EXPECT_FALSE(f.io.Load(p, 4, false, nullptr));
    EXPECT_EQ(f.host.illegal_asked, 1);
    EXPECT_EQ(f.doc.Text(), "");
  }
}

TEST(Files, SaveRules) {
  Fixture f;
  const std::string p = put("a.c", "one");
  ASSERT_TRUE(f.io.Load(p, 4, false, nullptr));
  f.doc.SetSel(0, 3);
  f.doc.ReplaceSelection("two", true);
  EXPECT_NE(f.doc.ModifiedState(), 0);
  f.io.state().create_backup = true;
  ASSERT_TRUE(f.io.SetBackupName("old_", "_1", "BAK"));
  ASSERT_TRUE(f.io.Save(p, 1));
  EXPECT_EQ(f.doc.ModifiedState(), 0);
  EXPECT_EQ(get(p), "two");
  EXPECT_EQ(get(dir() + "/old_a_1.BAK"), "one");
  ASSERT_TRUE(f.io.SetBackupName("old_", "_1", ""));
  ASSERT_TRUE(f.io.Save(p, 1));
  EXPECT_EQ(get(dir() + "/old_a_1"), "two");
  EXPECT_EQ(f.host.backups, (std::vector<std::string>{dir() + "/old_a_1.BAK", dir() + "/old_a_1"}));
  // Without the owner's write bit: 1408, nothing written.
  chmod(p.c_str(), 0444);
  f.io.state().create_backup = false;
  f.doc.SetSel(0, 3);
  f.doc.ReplaceSelection("new", true);
  EXPECT_FALSE(f.io.Save(p, 1));
  EXPECT_EQ(f.host.messages.back(), kMsgReadOnly);
  EXPECT_EQ(get(p), "two");
  chmod(p.c_str(), 0644);
  // A file in a missing folder: 1409.
  EXPECT_FALSE(f.io.Save(dir() + "/no/such", 1));
  EXPECT_EQ(f.host.messages.back(), kMsgCannotCreate);
  // A write that the device refuses (a full disk, as /dev/full answers
  // every write): 1477 naming the file and the reason, still modified.
  if (access("/dev/full", W_OK) == 0) {
    f.doc.SetSel(0, 3);
    f.doc.ReplaceSelection("out", true);
    EXPECT_FALSE(f.io.Save("/dev/full", 1));
    EXPECT_EQ(f.host.messages.back(), kMsgWriteFailed);
    EXPECT_NE(f.host.texts.back().find("/dev/full"), std::string::npos) << f.host.texts.back();
    EXPECT_NE(f.host.texts.back().find(std::strerror(ENOSPC)), std::string::npos) << f.host.texts.back();
    EXPECT_NE(f.doc.ModifiedState(), 0);
  }
  // An SJIS pair without EUC form: nothing written.
  f.doc.SetText("\xf0\x40");
  EXPECT_FALSE(f.io.Save(p, 3));
  EXPECT_EQ(get(p), "two");
}

TEST(Files, BackupNameRule) {
  Fixture f;
  EXPECT_FALSE(f.io.SetBackupName(std::string(200, 'a'), std::string(58, 'b'), "BAK"));
  EXPECT_EQ(f.host.messages.back(), kMsgBackupRuleLong);
  for (const char* bad : {"a/b", "a\\b", "a:", ";", ",", "*", "?", "\"", "<", ">", "|"}) {
    EXPECT_FALSE(f.io.SetBackupName(bad, "", "BAK")) << bad;
    EXPECT_EQ(f.host.messages.back(), kMsgBackupChars);
  }
  // A trail byte 0x5C of a double-byte character is no backslash.
  EXPECT_TRUE(f.io.SetBackupName("\x95\x5c", "", "BAK"));
  EXPECT_EQ(FileMessageText(kMsgBackupChars).substr(FileMessageText(kMsgBackupChars).size() - 11),
            "/\\:;,*?\"<>|");
}

TEST(Files, LongLinesAreCut) {
  Fixture f;
  f.doc.SetMaxLineLength(4);
  const std::string p = put("long", "abc\x82\xa0" "d\nok");
  ASSERT_TRUE(f.io.Load(p, 4, false, nullptr));
  EXPECT_EQ(f.doc.Text(), "abc\r\nok");  // the cut never splits a character
  EXPECT_EQ(f.host.messages, std::vector<int>{kMsgLinesCut});
}

// The loader's fuzz corpus, replayed: every file loads in some type (the
// text, or its part before a bad unit) and loads again after its save.
TEST(LoadCorpus, EveryInputLoadsAndSavesInSomeType) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(KZ_EDFILES_CORPUS)) {
    std::string content;
    ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
    EXPECT_GE(edfilesLoadFuzzOne(reinterpret_cast<const uint8_t*>(content.data()), content.size()), 2) << e.path();
    ++files;
  }
  EXPECT_GE(files, 3);
}
