// Tests of the tool utility routines: record reading with messages, number
// scanning and formatting, fixed fields, double-byte marks, paths, the
// EUC-JP to Shift-JIS conversion and wildcard expansion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzmsg/msg.h"
#include "kzsys/files.h"
#include "kztool/tooluse.h"

namespace {

using namespace kztool;
namespace fs = std::filesystem;

struct Exited {
  int status;
};

std::string read_stream(std::FILE* fp) {
  std::fflush(fp);
  std::rewind(fp);
  std::string s;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  return s;
}

// A message context over the test table, printing into a temporary file.
struct Messages {
  Messages() {
    ::setenv("KVLANG", "", 1);
    out = std::tmpfile();
    ctx.out = out;
    ctx.tool_root = KZ_TOOLUSE_TEST_ROOT;
    ctx.stem = "tooltest604";
    ctx.work_folder = ".";
    ctx.exit_process = [](int status) { throw Exited{status}; };
    ctx.msg_load_table();
    ctx.deferred = false;
  }
  ~Messages() { std::fclose(out); }
  std::string take() {
    std::string s = read_stream(out);
    std::fclose(out);
    out = std::tmpfile();
    ctx.out = out;
    return s;
  }
  kzmsg::MsgContext ctx;
  std::FILE* out;
};

// ---- KV-OMF records ----

// Two generation-2 text records.
std::string two_records() {
  std::FILE* fp = std::tmpfile();
  const uint8_t a[] = {1, 2, 3, 4, 5};
  const uint8_t b[] = {9};
  EXPECT_EQ(omf_write_record(fp, a, sizeof a, 0xA2, 2), 0);
  EXPECT_EQ(omf_write_record(fp, b, sizeof b, 0xA2, 2), 0);
  std::string s = read_stream(fp);
  std::fclose(fp);
  return s;
}

TEST(ReadOmfRecord, NotesOffsetsAndReadsRecords) {
  Messages m;
  ASSERT_TRUE(m.ctx.table_loaded);
  omf_set_generation(2);
  std::string data = two_records();
  ASSERT_TRUE(kzsys::write_file_atomic("in.obj", data));
  ToolInput in{"in.obj", std::fopen("in.obj", "rb")};
  const uint8_t* body;
  int type;
  uint32_t length;
  ASSERT_EQ(tool_read_omf_record(m.ctx, in, &body, &type, &length), 0);
  EXPECT_EQ(in.record_offset, 0);
  EXPECT_EQ(type, 0xA2);
  EXPECT_EQ(length, 5u);
  ASSERT_EQ(tool_read_omf_record(m.ctx, in, &body, &type, &length), 0);
  EXPECT_EQ(in.record_offset, 11);  // type, 4-byte length, 5 bytes, checksum
  EXPECT_EQ(body[0], 9);
  EXPECT_FALSE(in.failed);
  std::fclose(in.stream);
  EXPECT_EQ(m.take(), "");
  fs::remove("in.obj");
}

TEST(ReadOmfRecord, ErrorsBecomeMessages) {
  std::string good = two_records();
  std::string bad_sum = good;
  bad_sum[6] ^= 0x55;
  struct Case {
    const char* name;
    std::string data;  // file contents
    const char* mode;  // null: no stream at all
    int result;
    const char* line;
  } cases[] = {
      {"end_of_file", "", "rb", 2, "*** E0138L: Illegal object file (in.obj)\n"},
      {"checksum", bad_sum, "rb", 2, "*** E0138L: Illegal object file (in.obj)\n"},
      {"truncated", good.substr(0, 8), "rb", 7, ""},
      {"read_error", good, "ab", 2, "*** E0115L: Can not read file (in.obj)\n"},
      {"no_stream", good, nullptr, 2, "*** E0115L: Can not read file (in.obj)\n"},
  };
  omf_set_generation(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages m;
    ASSERT_TRUE(kzsys::write_file_atomic("in.obj", c.data));
    ToolInput in{"in.obj", c.mode ? std::fopen("in.obj", c.mode) : nullptr};
    const uint8_t* body;
    int type;
    uint32_t length;
    EXPECT_EQ(tool_read_omf_record(m.ctx, in, &body, &type, &length), c.result);
    EXPECT_TRUE(in.failed);
    EXPECT_STREQ(m.ctx.args[1].text, "in.obj");
    EXPECT_EQ(m.take(), c.line);
    if (in.stream) std::fclose(in.stream);
  }
  fs::remove("in.obj");
}

// ---- Numbers and fixed fields ----

TEST(Numbers, ParseNumber) {
  struct Case {
    const char* text;
    uint32_t value;
    const char* rest;
  } cases[] = {
      {"0x1F", 31, ""},       {"0xG", 0, "G"},         {"12ab", 12, "ab"},
      {"0X1F", 0, "X1F"},     {"0x", 0, ""},           {"", 0, ""},
      {"-5", 0, "-5"},        {"0xfFz", 255, "z"},     {"4294967296", 0, ""},
      {"4294967297x", 1, "x"}, {"0x123456789", 0x23456789, ""}, {"007 ", 7, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t v = 99;
    EXPECT_STREQ(tool_parse_number(&v, c.text), c.rest);
    EXPECT_EQ(v, c.value);
  }
}

TEST(Numbers, ScanNumber) {
  struct Case {
    const char* text;
    int status;
    uint32_t value;  // only for status 1
    const char* rest;
  } cases[] = {
      {"", 0, 0, ""},
      {"x1", 3, 0, "x1"},
      {" 1", 3, 0, " 1"},
      {"12 \t ab", 1, 12, "ab"},
      {"0x10,", 1, 16, ","},
      {"0xG", 1, 0, "G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t v = 77, high = 77;
    int status = -1;
    EXPECT_STREQ(tool_scan_number(c.text, &v, &high, &status), c.rest);
    EXPECT_EQ(status, c.status);
    if (status == 1) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(high, 0u);
    } else {
      EXPECT_EQ(v, 77u);
    }
  }
}

TEST(Numbers, DigitsAndBlanks) {
  const std::pair<int, int> digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10},
                                        {'f', 15}, {'G', 16}, {'g', 16}, {'/', 16}, {':', 16},
                                        {'@', 16}, {'`', 16}, {0, 16},   {0xB0, 16}};
  for (auto [c, v] : digits) EXPECT_EQ(tool_hex_digit_value(c), v) << c;
  EXPECT_STREQ(tool_skip_blanks(" \t x "), "x ");
  EXPECT_STREQ(tool_skip_blanks("\n x"), "\n x");
  const uint8_t be[] = {0x12, 0xF4};
  EXPECT_EQ(tool_read_be16(be), 0x12F4);
}

TEST(Formatting, DecimalAndHex) {
  struct Case {
    uint32_t value;
    int digits;
    const char* text;
  } cases[] = {
      {138, 4, "0138"}, {65536 + 138, 4, "0138"}, {123456, 4, "7920"},  // 123456 % 65536 = 57920
      {7, 1, "7"},      {42, 6, "000042"},       {5, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(tool_format_decimal(buf, c.value, c.digits), buf + std::strlen(c.text));
    EXPECT_STREQ(buf, c.text);
  }
  char hex[16];
  EXPECT_EQ(tool_format_hex32(hex, 0x10), hex + 10);
  EXPECT_STREQ(hex, "0x00000010");
  tool_format_hex32(hex, 0xDEADBEEF);
  EXPECT_STREQ(hex, "0xDEADBEEF");
}

TEST(Formatting, FixedFields) {
  struct Case {
    const char* source;
    size_t width;
    const char* field;
  } cases[] = {{"ab", 5, "ab   "}, {"abcdef", 3, "abc"}, {"", 2, "  "}, {"xy", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(tool_copy_padded(buf, c.source, c.width), buf + c.width);
    EXPECT_STREQ(buf, c.field);
  }
  char buf[8];
  EXPECT_EQ(tool_copy_string(buf, "abc"), 3u);
  EXPECT_STREQ(buf, "abc");
}

// ---- Double-byte text ----

TEST(Dbcs, MarksAndLastCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint8_t> marks;
    bool ends_in_dbcs;
  } cases[] = {
      {"trail_backslash", "a\x95\x5C", {0, 1, 2}, true},
      {"lead_before_end", "ab\x95", {0, 0, 0}, false},
      {"invalid_trail", "\x81\x20", {0, 0}, false},
      {"high_range", "\xE0\x40\xFC\xFC", {1, 2, 1, 2}, true},
      {"katakana_is_single", "\xA0\x5C\xB1", {0, 0, 0}, false},
      {"pair_then_single", "\x82\xA0\x5C", {1, 2, 0}, false},
      {"lead_as_trail", "\x81\x81\x81", {1, 2, 0}, false},
      {"empty", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tool_mark_dbcs_bytes(c.text), c.marks);
    EXPECT_EQ(tool_ends_in_dbcs(c.text), c.ends_in_dbcs);
  }
}

TEST(Dbcs, EucToSjis) {
  struct Case {
    std::string euc, sjis;
  } cases[] = {
      {"\xA4\xA2", "\x82\xA0"},
      {"\xB0\xA1", "\x88\x9F"},
      {"\xDF\xA1", "\xE0\x40"},
      {"\x8E\xB1", "\xB1"},
      {"\xA4\xA2\x8E\xB1x\xA4\xA4", "\x82\xA0\xB1x\x82\xA2"},
      {"a\xA4", "a\xA4"},  // lead byte before the end stays
      {"\x8E", "\x8E"},
      {"plain ascii", "plain ascii"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.euc);
    std::vector<char> buf(c.euc.begin(), c.euc.end());
    buf.push_back('\0');
    tool_euc_to_sjis(buf.data());
    EXPECT_EQ(std::string(buf.data()), c.sjis);
  }
}

// ---- Paths ----

TEST(Paths, SplitAndFileNamePart) {
  struct Case {
    std::string path, directory, name;
  } cases[] = {
      {"dir/file.obj", "dir/", "file.obj"},
      {"C:file.obj", "C:", "file.obj"},
      {"a\\b\\c.obj", "a\\b\\", "c.obj"},
      {"x/y:z\\w", "x/y:z\\", "w"},
      {"\x95\x5C", "", "\x95\x5C"},  // the backslash is a trail byte
      {"d\\\x95\x5C.obj", "d\\", "\x95\x5C.obj"},
      {"\x95\x5C\\n", "\x95\x5C\\", "n"},
      {"noslash", "", "noslash"},
      {"dir/", "dir/", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string dir = "old";
    EXPECT_EQ(tool_split_path(c.path, dir), c.name);
    EXPECT_EQ(dir, c.directory);
    EXPECT_EQ(tool_file_name_part(c.path), c.name);
  }
}

TEST(Paths, Extensions) {
  struct Case {
    std::string path;
    int stripped;
    std::string without, with_default;  // after strip, after adding ".obj"
  } cases[] = {
      {"x/y.obj", 1, "x/y", "x/y.obj"},
      {"a.b/c", 0, "a.b/c", "a.b/c.obj"},  // the only dot is in the folder
      {"a.b\\c", 0, "a.b\\c", "a.b\\c.obj"},
      {"x/y.tar.gz", 1, "x/y.tar", "x/y.tar.gz"},
      {"y.", 1, "y", "y."},
      {"\x95\x5C", 0, "\x95\x5C", "\x95\x5C.obj"},
      {"\x95\x5C.c", 1, "\x95\x5C", "\x95\x5C.c"},
      {"", 0, "", ".obj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string p = c.path;
    EXPECT_EQ(tool_strip_extension(p), c.stripped);
    EXPECT_EQ(p, c.without);
    p = c.path;
    EXPECT_EQ(tool_add_default_extension(p, ".obj"), c.with_default != c.path ? 1 : 0);
    EXPECT_EQ(p, c.with_default);
  }
}

TEST(Paths, NameCompareNocase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0}, {"a2", "B1", -1}, {"ab", "abc", -1}, {"abc", "ab", 1},
      {"", "", 0},       {"[", "a", 1},    // '[' (0x5B) is above 'A' once a is folded
      {"\x95", "a", -1}, // bytes compare signed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    int r = tool_name_compare_nocase(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

// ---- Wildcards ----

class RecordingList : public ToolNameList {
 public:
  explicit RecordingList(size_t limit) : limit_(limit) {}
  size_t size() const override { return names.size(); }
  bool add(const std::string& name) override {
    if (names.size() >= limit_) return false;
    names.push_back(name);
    return true;
  }
  void sort(size_t first, size_t last) override { sorts.emplace_back(first, last); }
  std::vector<std::string> names;
  std::vector<std::pair<size_t, size_t>> sorts;

 private:
  size_t limit_;
};

class Wildcards : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("wc/d.obj");  // a folder that matches
    for (const char* f : {"a2.obj", "B1.obj", "c.OBJ", "x.txt", "only.lib"})
      ASSERT_TRUE(kzsys::write_file_atomic(std::string("wc/") + f, "x"));
  }
  void TearDown() override { fs::remove_all("wc"); }
  Messages m_;
};

TEST_F(Wildcards, AddsSortedFilesAfterTheExistingNames) {
  struct Case {
    const char* pattern;
    std::vector<std::string> added;
  } cases[] = {
      {"wc/*.obj", {"wc/a2.obj", "wc/B1.obj"}},
      {"wc\\*.obj", {"wc\\a2.obj", "wc\\B1.obj"}},  // folder kept as written
      {"wc/*.lib", {"wc/only.lib"}},
      {"wc/none*.obj", {}},
      {"nofolder/*.obj", {}},
      {"wc/*.*", {"wc/a2.obj", "wc/B1.obj", "wc/c.OBJ", "wc/only.lib", "wc/x.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> names{"zz_first"};
    EXPECT_EQ(tool_expand_wildcards(m_.ctx, c.pattern, names), 0);
    std::vector<std::string> expected{"zz_first"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(names, expected);
  }
  EXPECT_EQ(m_.take(), "");
}

TEST_F(Wildcards, SortsOnlyWhatThisCallAddedAndStopsWhenRefused) {
  RecordingList list(10);
  list.add("earlier");
  EXPECT_EQ(tool_expand_wildcards(m_.ctx, "wc/*.obj", list), 0);
  EXPECT_EQ(list.sorts, (std::vector<std::pair<size_t, size_t>>{{1, 2}}));
  EXPECT_EQ(tool_expand_wildcards(m_.ctx, "wc/*.lib", list), 0);
  EXPECT_EQ(list.sorts.size(), 1u);  // a single name is not sorted

  RecordingList small(1);
  EXPECT_EQ(tool_expand_wildcards(m_.ctx, "wc/*.obj", small), 1);
  EXPECT_EQ(small.names.size(), 1u);
  EXPECT_TRUE(small.sorts.empty());
}

}  // namespace
