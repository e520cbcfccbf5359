// flowscan: the line builder's items for small sources, the stream reader's
// checks, the "#log" record's layout, and the program end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kzana/flowscan.h"
#include "kzana/qdb.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// A logic stream written record by record.
struct Stream {
  // Starts with the mark that the reader expects in front of the first record.
  std::string s = "##pl";
  // The form takes the low two bits, the code the next five and the flag the top one: form 2, code
  // 19 with the flag gives 2 + 76 + 128 = 0xCE.
  void head(int form, int code, bool flag) { s += static_cast<char>(form | code << 2 | (flag ? 0x80 : 0)); }
  // Low byte first: 259 in two bytes becomes 03 01.
  void le(uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // A form-2 record introduces a file: head, four zero bytes, id, length of the name, name. The
  // length leaves out the NUL that follows the name. Like the other record methods it returns the
  // stream, so that records can be chained.
  Stream& enter(int code, int id, const std::string& name) {
    head(2, code, true);
    le(0, 4);
    le(static_cast<uint32_t>(id), 2);
    le(static_cast<uint32_t>(name.size()), 2);
    s += name;
    s += '\0';
    return *this;
  }
  // A form-1 record has no name, so the id must have been introduced by an enter() before it.
  Stream& enter_again(int code, int id) {
    head(1, code, true);
    le(0, 4);
    le(static_cast<uint32_t>(id), 2);
    return *this;
  }
  // The id is that of the file being returned to, not of the one being left: a header included
  // from file 0 ends with leave(0).
  Stream& leave(int id) {
    head(1, 1, true);
    le(0, 4);
    le(static_cast<uint32_t>(id), 2);
    return *this;
  }
  // A line record is the head byte alone. The line's text comes from the source file, not from the
  // stream.
  Stream& line(int code, bool flag = false) {
    head(0, code, flag);
    return *this;
  }
  // Returns a closed copy and leaves s open, so a test can run a stream, add records and run it
  // again.
  std::string done() const { return s + "\n"; }
};

// Each item as "kind/nest[/flags]:text" (its flags in hex when not 0), an
// end of level as "end/nest".
std::string describe(const kzana::LogicResult& r, const std::map<int32_t, std::string>& texts) {
  std::string out;
  for (const kzana::LogicItem& it : r.items) {
    if (!out.empty()) out += " | ";
    // An end of level has no text of its own, so it is handled before the source is looked up.
    if (it.kind == 255) {
      out += "end/" + std::to_string(it.nest);
      continue;
    }
    out += std::to_string(it.kind) + "/" + std::to_string(it.nest);
    if (it.flags != 0) {
      char f[8];
      std::snprintf(f, sizeof f, "/%x", it.flags);
      out += f;
    }
    // at() throws for a file id that the test did not expect, which fails the test.
    const std::string& t = texts.at(it.file_id);
    // The end is the index of the last character, hence the + 1: start 0 and end 5 give the six
    // characters of "a = 1;".
    out += ":" + t.substr(static_cast<size_t>(it.start), static_cast<size_t>(it.end - it.start + 1));
  }
  return out;
}

// Runs the builder over one source, every line a statement line (code 12)
// unless codes says otherwise.
kzana::LogicResult analyse(const std::string& text, std::vector<int> codes = {}) {
  // One line record is written for each newline, so a last line without one would get no record.
  // items_of() adds the newline for that reason.
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (codes.empty()) codes.assign(lines, 12);
  Stream st;
  st.enter(19, 0, "/src/t.c");
  for (int c : codes) st.line(c);
  // Gives the same text for whatever path is asked for, so the name "/src/t.c" never has to exist.
  kzana::ReadSource read = [&](const std::string&, std::string& t) {
    t = text;
    return true;
  };
  kzana::FlowOptions o;
  o.start_folder = "/work";
  return kzana::read_logic_stream(st.done(), read, o);
}

std::string items_of(const std::string& text, std::vector<int> codes = {}) {
  std::string t = text;
  if (t.empty() || t.back() != '\n') t += '\n';
  // The offsets in the items refer to the text with its added newline, so t and not the caller's
  // text is used for both the run and the lookup.
  return describe(analyse(text, std::move(codes)), {{0, t}});
}

// In the expected strings the first statement of a line has kind 2 and a further one kind 3: "a =
// 1; b = 2;" gives 2/0 and 3/0. A header such as "if (x)" is 4 and opens a level; its body is at
// nest 1 and "end/1" closes it. An else or case item has kind 5 and stands one level above the
// body. An item that continues an earlier line carries 10 in its flags.
TEST(LineBuilder, EdgeCases) {
  // codes comes last and has a default, so only a row that departs from code 12 has to give it.
  struct Case {
    const char* what;
    const char* text;
    const char* items;
    std::vector<int> codes = {};
  } cases[] = {
      {"two statements", "a = 1; b = 2;\n", "2/0:a = 1; | 3/0:b = 2;"},
      {"if without braces", "if (x)\n  y = 1;\nz = 2;\n", "4/0:if (x) | 2/1:y = 1; | end/1 | 2/0:z = 2;"},
      // An else on a statement line belongs to the statement; reported with
      // code 0 it is an else item one level up.
      {"if without braces, else", "if (x)\n  y = 1;\nelse\n  y = 2;\n",
       "4/0:if (x) | 2/1:y = 1; | 2/1:else | 2/1:y = 2; | end/1"},
      {"if without braces, else of code 0", "if (x)\n  y = 1;\nelse\n  y = 2;\n",
       "4/0:if (x) | 2/1:y = 1; | 5/0:else | 2/1:y = 2; | end/1", {12, 12, 0, 12}},
      {"if with braces and } else {", "if (x) {\n  a = 1;\n} else {\n  b = 2;\n}\n",
       "4/0:if (x) { | 2/1:a = 1; | 2/1:} | 5/0:else { | 2/1:b = 2; | 2/1:} | end/1"},
      {"do-while on one line", "do x++; while (c);\n", "4/0:do | 3/1:x++; while (c); | end/1"},
      {"do-while on three lines", "do\n  x++;\nwhile (c);\n", "4/0:do | 2/1:x++; | 2/1:while (c); | end/1"},
      {"struct body", "struct S {\n  int a;\n};\n", "4/0:struct S { | 2/1:int a; | 2/1:}; | end/1"},
      {"enum body stays at its level", "enum E {\n  A,\n};\nx = 1;\n", "2/0:enum E { | 2/0:A, | 2/0:}; | 2/0:x = 1;"},
      {"comment ending mid-line", "/* c\n d */ x = 1;\n", "0/0:/* c | 0/0/10: d */ | 3/0:x = 1;"},
      {"preprocessor continued", "#define A \\\n  1\nx;\n", "2/0:#define A \\ | 2/0/10:  1 | 2/0:x;"},
      {"backslash then CR is no continuation", "#define A \\\r\nx;\n", "2/0:#define A \\\r | 2/0:x;"},
      {"template head on two lines", "template <class T,\n  class U>\nvoid f();\n",
       "2/0:template <class T, | 2/0:class U> | 2/0:void f();"},
      {"CR LF ends kept", "a = 1;  \r\n", "2/0:a = 1;  \r"},
      {"empty line", "\n", "1/0:\n"},
      {"goto", "goto out;\n", "4/0/40:goto out;"},
      {"case one level up", "switch (x) {\ncase 1:\n  y;\n}\n",
       "4/0:switch (x) { | 5/0:case 1: | 2/1:y; | 2/1:} | end/1"},
      {"header on two lines", "if (a &&\n    b)\n  c;\n", "4/0:if (a && | 2/1/10:b) | 2/1:c; | end/1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(items_of(c.text, c.codes), c.items);
  }
}

TEST(LineBuilder, LineCodesDecideKindsAndCounting) {
  // Code 0 gives kind 3; inside the region that code 1 opens, a statement
  // line without the flag gives nothing but still counts; code 6 ends it.
  std::string text = "a;\nb;\nc;\nd;\n";
  // One code for each line. The "c;" of code 12 lies inside the region and gives no item, so four
  // lines make three items, with line numbers 1, 2 and 4.
  kzana::LogicResult r = analyse(text, {0, 1, 12, 6});
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(r.items[0].kind, 3);
  EXPECT_EQ(r.items[0].line, 1);
  EXPECT_EQ(r.items[1].line, 2);
  EXPECT_EQ(r.items[2].line, 4);
  // Each line is three characters long, so "d;" starts at 9. The skipped line has to move the text
  // position on as well as the line number.
  EXPECT_EQ(text.substr(static_cast<size_t>(r.items[2].start), 2), "d;");
}

kzana::LogicResult run_stream(const Stream& st, const std::map<std::string, std::string>& files) {
  // The map is keyed by full path. A relative name must therefore have been joined to the start
  // folder and had its ".." resolved before the lookup: "../inc/h.h" under /work/sub is found as
  // /work/inc/h.h.
  kzana::ReadSource read = [&](const std::string& p, std::string& t) {
    auto it = files.find(p);
    if (it == files.end()) return false;
    t = it->second;
    return true;
  };
  kzana::FlowOptions o;
  o.start_folder = "/work/sub";
  return kzana::read_logic_stream(st.done(), read, o);
}

TEST(LogicStream, IncludedFilesFlagsAndNames) {
  Stream st;
  // Four line records give six items, because each entry into the header also uses up the #include
  // line of main.c. The items are a;, the first #include, int h;, the second #include, int h; and
  // b;.
  st.enter(19, 0, "main.c").line(12);
  st.enter(7, 3, "../inc/h.h").line(12).leave(0);
  st.enter_again(7, 3).line(12).leave(0);
  st.line(12);
  kzana::LogicResult r = run_stream(st, {{"/work/sub/main.c", "a;\n#include \"h.h\"\n#include \"h.h\"\nb;\n"},
                                         {"/work/inc/h.h", "int h;\n"}});
  ASSERT_EQ(r.files.size(), 2u);  // entering again by id adds no entry
  EXPECT_EQ(r.files[1].name, "/work/inc/h.h");
  EXPECT_EQ(r.files[1].flags, 0x80);
  ASSERT_EQ(r.items.size(), 6u);
  EXPECT_EQ(r.items[2].file_id, 3);
  EXPECT_EQ(r.items[2].include_depth, 1);
  EXPECT_EQ(r.items[2].flags, 0x01);
  EXPECT_EQ(r.items[5].line, 4);
  EXPECT_EQ(r.items[5].include_depth, 0);
}

TEST(LogicStream, DamagedStreamsAreInternalErrors) {
  std::map<std::string, std::string> files{{"/work/sub/a.c", "x;\n"}};
  // Turns the outcome into one string: "none" when the stream is read to its end, otherwise the
  // error's text, with "internal " in front when the stream itself is at fault. A source that
  // cannot be opened has no such prefix.
  auto error_of = [&](const Stream& st) {
    try {
      run_stream(st, files);
    } catch (const kzana::FlowError& e) {
      return (e.internal ? "internal " : "") + e.text;
    }
    return std::string("none");
  };
  Stream unknown_id;
  // Id 2 was never introduced with a name.
  unknown_id.enter(19, 0, "a.c").enter_again(7, 2);
  Stream no_file;
  no_file.line(12);
  Stream big_code;
  // Code 19 is accepted, so 20 is the first one outside the range.
  big_code.enter(19, 0, "a.c").line(20);
  Stream wrong_return;
  // The inner file was entered from file 0, so a return to 9 does not fit.
  wrong_return.enter(19, 0, "a.c").enter(12, 4, "a.c").leave(9);
  Stream missing;
  missing.enter(19, 0, "gone.c");
  Stream cut;
  cut.enter(19, 0, "a.c");
  // 0x81 is form 1 with the flag, which calls for six more bytes. Only "ab" and the closing
  // newline follow.
  cut.s += static_cast<char>(0x81);  // a form-1 record cut short
  cut.s += "ab";
  EXPECT_EQ(error_of(unknown_id), "internal SL:0002");
  EXPECT_EQ(error_of(no_file), "internal SL:0004");
  EXPECT_EQ(error_of(big_code), "internal SL:0003");
  EXPECT_EQ(error_of(wrong_return), "internal SL:0001");
  EXPECT_EQ(error_of(missing), "cannot open file");
  EXPECT_EQ(error_of(cut), "internal SL:0005");
  Stream deep;
  deep.enter(19, 0, "a.c");
  // 510 entries on top of the main file make 511 open levels, which still pass. The one added
  // after the check is the 512th and is refused.
  for (int i = 1; i < 511; ++i) deep.enter(12, 1, "a.c");
  EXPECT_EQ(error_of(deep), "none");
  deep.enter(12, 1, "a.c");
  EXPECT_EQ(error_of(deep), "internal limitation: too nested input");
}

TEST(LogicRecord, Layout) {
  kzana::LogicResult empty;
  std::string r = kzana::write_logic_record(empty);
  // An 8-byte record head, a file part of 16, an item part of 16 and 8 closing bytes.
  ASSERT_EQ(r.size(), 48u);
  EXPECT_EQ(kzana::get_le32(r.data()), 48u);
  EXPECT_EQ(r.substr(4, 4), "#log");
  EXPECT_EQ(kzana::get_le32(r.data() + 8), 16u);
  EXPECT_EQ(kzana::get_le32(r.data() + 24), 16u);  // item part: no group head
  EXPECT_EQ(kzana::get_le32(r.data() + 44), 0x10000000u);

  kzana::LogicResult two;
  // Names of 3 and 4 characters lie on the two sides of a rounding step: one more character makes
  // the entry grow from 16 to 20 bytes.
  two.files = {{0, "abc", 0}, {5, "abcd", 0x40}};
  two.items.resize(2);
  std::string t = kzana::write_logic_record(two);
  EXPECT_EQ(kzana::get_le32(t.data() + 16), 16u);  // a 3-character name
  EXPECT_EQ(t[20], 0x10);
  EXPECT_EQ(kzana::get_le32(t.data() + 32), 20u);  // a 4-character name
  EXPECT_EQ(t[36], 0x11);
  EXPECT_EQ(static_cast<unsigned char>(t[38]), 0x40);
  // The first entry starts at 16, the two entries take 16 and 20 bytes, and 8 bytes close the file
  // part, so the item part starts at 60.
  size_t items = 16 + 16 + 20 + 8;
  // Its own head of 8, a group head of 16, two items of 24 bytes and 8 closing bytes make 80. The
  // group's length, checked next, leaves out the outer 16 and is 64.
  EXPECT_EQ(kzana::get_le32(t.data() + items), 8u + 16 + 48 + 8);
  EXPECT_EQ(kzana::get_le32(t.data() + items + 8), 24u * 2 + 16);
  EXPECT_EQ(kzana::get_le32(t.data()), t.size());
}

class FlowScanProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("flow_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  kztest::RunResult run(std::vector<std::string> args) {
    // Runs the built program from the tool root in the test's environment, not a fake, in a folder
    // that holds only the test's own files.
    args.insert(args.begin(), kztest::env_or_empty("KVTOOL") + "/lib/604/flowscan");
    kztest::RunOptions o;
    o.cwd = dir_;
    return kztest::run(args, o);
  }
  fs::path dir_;
};

TEST_F(FlowScanProgram, RecordsMessagesAndTable) {
  // The mark and the closing newline with no record between them are a valid stream, and give the
  // same 48 bytes as an empty result.
  std::ofstream(dir_ / "empty.pl", std::ios::binary) << "##pl\n";
  auto ok = run({"-i", "empty.pl", "-o", "out.log"});
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_EQ(kztest::read_file(dir_ / "out.log").size(), 48u);

  std::ofstream(dir_ / "bad.pl", std::ios::binary) << "#xpl\n";
  // The file is joined to -i here and given as a word of its own above; both ways have to work.
  auto bad = run({"-ibad.pl", "-o", "bad.log"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "flowscan: fatal: invalid input-file format\n");
  EXPECT_FALSE(fs::exists(dir_ / "bad.log"));  // no output half written

  Stream st;
  st.enter(19, 0, "a.c").line(21);
  std::ofstream(dir_ / "code.pl", std::ios::binary) << st.done();
  std::ofstream(dir_ / "a.c") << "x;\n";
  // An unknown option only warns, so the run goes on to the bad code, and the two messages come in
  // that order.
  auto code = run({"-i", "code.pl", "-o", "c.log", "-q"});
  EXPECT_EQ(code.status, 1);
  EXPECT_EQ(code.out, "flowscan: warning: unknown option -q\nflowscan: fatal: internal error: SL:0003\n");

  // The table lists the records without judging their codes, so the stream that was just refused
  // for code 21 ends with 0 here. The first row reads form 2, code 19, flag 1, a zero, id 0,
  // length 3 and the name.
  auto table = run({"-cppout", "-i", "code.pl"});
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("  2,  19,  1,         0,     0,    3,  a.c\n  0,  21,  0,\n"), std::string::npos) << table.out;
  EXPECT_EQ(run({"-o", "x"}).out, "flowscan: fatal: specify input-file\n");
}

}  // namespace
