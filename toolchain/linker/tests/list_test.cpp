// Tests of the list file and the three maps: the line and page machinery in
// process, and end to end a small three-module link (objects made with the
// object builder, with debug records spliced in for the local symbol map)
// run with the built objlink, whose list, maps and console output are
// compared with golden files under tests/data/lists/<case>/. Setting
// KZ_UPDATE_GOLDEN=1 rewrites the golden files from the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzlink/list_page.h"
#include "kzlink/state.h"
#include "kzobjbuild/objbuild.h"
#include "kztest/tool_run.h"
#include "link_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace kzlink;
using kztest::env_or_empty;
using kztest::read_file;

// ---- Line and page machinery ------------------------------------------------------------

// A page of width 80 writing into a temporary file.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_link.reset();
    g_link.date19 = "0000-00-00 00:00:00";
    fp_ = std::tmpfile();
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override {
    page_stop();
    std::fclose(fp_);
    g_link.reset();
  }
  void start(uint32_t width, uint32_t length, bool dt, PageStyle style = PageStyle::List) {
    g_link.opt.page_width = width;
    g_link.opt.page_length = length;
    if (dt) g_link.mode_setting |= kModeListDt;
    page_start(fp_, "t.mp1", style);
    g_page.title = "T";
  }
  std::string text() {
    std::fflush(fp_);
    std::rewind(fp_);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp_)) > 0) s.append(buf, n);
    return s;
  }
  std::FILE* fp_ = nullptr;
};

TEST_F(PageTest, TextPlacementRules) {
  struct Case {
    const char* text;
    uint32_t column, count;
    std::string line;  // the buffer up to its end mark
    bool wide;         // no line end: the line is W columns wide
    const char* rest;
  };
  const Case cases[] = {
      {"ab\tc\n", 0, 80, "ab      c", false, ""},          // a tab to the next multiple of 8
      {"\tx\n", 8, 80, std::string(16, ' ') + "x", false, ""},  // from a multiple of 8 it advances 8
      {"abcdef", 76, 80, std::string(76, ' ') + "abcd", true, "ef"},  // never past column W-1
      {"abcdef", 0, 3, "abc", true, "def"},                    // at most count characters
      {"ab\ncd", 0, 80, "ab", false, ""},                     // a line end ends the text
  };
  start(80, 0, false);
  for (const Case& c : cases) {
    const char* rest = list_put_text(c.text, c.column, c.count);
    EXPECT_STREQ(rest, c.rest) << c.text;
    std::string want = c.line;
    if (c.wide) want.resize(80, ' ');
    EXPECT_EQ(std::string(g_page.buffer.data(), g_page.end), want) << c.text;
    list_clear_line();
  }
}

TEST_F(PageTest, DoubleByteCharacterIsNotSplit) {
  ::setenv("KVLANG", "SJIS", 1);
  start(80, 0, false);
  const char text[] = "a\x82\xa0z";
  const char* rest = list_put_text_dbcs(text, 0, 2);
  EXPECT_STREQ(rest, "\x82\xa0z");
  EXPECT_EQ(g_page.end, 1u);  // the line ends before the character
  ::setenv("KVLANG", "", 1);
}

TEST_F(PageTest, NumbersAndInlineConstants) {
  start(80, 0, false);
  list_put_decimal(0, 5, 1234567, 1, true);    // keeps the last five digits
  list_put_decimal(6, 4, 7, 1, false);         // zero-padded
  list_put_decimal(11, 4, -12, -1, true);      // left-aligned
  list_put_decimal(16, 4, 99, 0, true);        // any other mode writes nothing
  list_put_hex(20, 2, 0x1AB);
  EXPECT_EQ(std::string(g_page.buffer.data(), 22), "34567 0007 -12      AB");

  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  };
  const Case cases[] = {
      {{1, 1, 0xFF}, "-1"},        {{0, 2, 0x01, 0x2C}, "300"}, {{1, 2, 0x01, 0x2C}, "+300"},
      {{1, 2, 0x80, 0x00}, "-32768"}, {{0, 0}, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(inline_decimal(c.bytes.data()), c.text);
}

// -pl 20: every page holds exactly 20 lines; a wrapped field that crosses a
// page break repeats the column heading first.
TEST_F(PageTest, PageLengthAndWrappedFieldAcrossBreak) {
  start(80, 20, true);
  g_page.heading = "HEAD" + std::string(75, ' ') + "C";
  page_write_header();
  for (int i = 0; i < 17; ++i) {
    list_put_text("x\n", 0, 80);
    list_emit_line();
  }
  list_put_field(50, std::string(40, 'n').c_str(), 29, kHeadingMapping, false);
  std::string out = text();
  size_t ff = out.find('\f');
  ASSERT_NE(ff, std::string::npos);
  std::string first = out.substr(0, ff);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 20);
  std::string second = out.substr(ff + 1);
  EXPECT_NE(second.find("Page:     2"), std::string::npos);
  size_t head = second.find("HEAD");
  size_t cont = second.find(std::string(11, 'n'));
  ASSERT_NE(head, std::string::npos);
  EXPECT_LT(head, cont);
  // The full first piece carries "+" in column W-1.
  EXPECT_NE(first.find(std::string(29, 'n') + "+\n"), std::string::npos);
}

TEST_F(PageTest, HeaderWidths) {
  struct Case {
    uint32_t width;
    PageStyle style;
    size_t date_column, length;
  };
  const Case cases[] = {
      {80, PageStyle::List, 48, 80},   {200, PageStyle::List, 96, 128}, {130, PageStyle::List, 96, 128},
      {130, PageStyle::Map, 98, 130},  {200, PageStyle::Map, 96, 128},
  };
  for (const Case& c : cases) {
    std::rewind(fp_);
    ASSERT_EQ(ftruncate(fileno(fp_), 0), 0);
    start(c.width, 0, false, c.style);
    page_write_header();
    std::string line = text().substr(0, text().find('\n'));
    EXPECT_EQ(line.size(), c.length) << c.width;
    EXPECT_EQ(line.find("0000-00-00"), c.date_column) << c.width;
    EXPECT_EQ(line.find("Page:"), c.date_column + 21) << c.width;
  }
}

// ---- End to end ------------------------------------------------------------------------

using kzobj::Bytes;
using kzobj::ExtDef;
using kzobj::Module;

ExtDef constant(const std::string& name, uint8_t kind, uint32_t value, uint8_t sign, Bytes bytes) {
  ExtDef d;
  d.name = name;
  d.kind = kind;
  d.value = value;
  d.sign = sign;
  d.constant = std::move(bytes);
  return d;
}

// main: code, data and an absolute section that overlaps one of data's by a
// byte; sub: EQU and bit symbols of several sizes, a long section name and a
// zero-size section; data: the variable that both others use.
Module main_module() {
  Module main = kzobj::object("main");
  kzobj::Unit& m = main.units[0];
  m.section("P", kzobj::kCode, 0x10, 2);
  m.section("D", kzobj::kData, 8, 4);
  m.absolute("ABSB", kzobj::kConst, 0x200F, 4);
  m.define("_main", 0, 0).define("_init", 0, 4, 0).refer("_sub").refer("_count").refer("_MAX").refer("_missing_in_list");
  return main;
}

void write_three_modules(const fs::path& dir) {
  Module main = main_module();
  Module sub = kzobj::object("sub");
  kzobj::Unit& s = sub.units[0];
  s.section("P", kzobj::kCode, 6, 2);
  s.section("C_a_rather_long_constant_section_name_that_is_cut", kzobj::kConst, 3, 1);
  s.section("Z", kzobj::kCode, 0, 1);
  s.define("_sub", 0, 2).define("_add__Fii", 0, 4).refer("_count");
  s.defs.push_back(constant("_MAX", 3, 0, 0, {0x01, 0x00}));
  s.defs.push_back(constant("_BIG5", 3, 0, 1, {0x81, 2, 3, 4, 5}));
  s.defs.push_back(constant("_BIG8", 3, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
  s.defs.push_back(constant("_FLAG", 5, 0x20, 0, {0x01, 0x2C}));
  s.defs.push_back(constant("_BITNEG", 4, 1, 1, {0xFF}));
  s.defs.push_back(constant("_BITPLUS", 5, 0x21, 1, {0x01, 0x2C}));
  Module data = kzobj::object("data");
  kzobj::Unit& d = data.units[0];
  d.section("D", kzobj::kData, 4, 4);
  d.absolute("ABSA", kzobj::kConst, 0x2000, 0x10);
  d.define("_count", 0, 0, 1).define("_missing_in_list", 0, 2, 1);
  fs::create_directories(dir);
  ASSERT_TRUE(kzobj::write_file((dir / "main.obj").string(), main));
  ASSERT_TRUE(kzobj::write_file((dir / "sub.obj").string(), sub));
  ASSERT_TRUE(kzobj::write_file((dir / "data.obj").string(), data));
}


// ---- Debug records for the local symbol map ----------------------------------------

using kzlink::testing::file_bytes;

OmfDebugLocation* location(uint8_t storage, uint32_t section, uint32_t value, const char* text = nullptr) {
  static std::vector<OmfDebugLocation> keep(32);
  static size_t next = 0;
  OmfDebugLocation& l = keep[next++ % keep.size()];
  l = OmfDebugLocation{storage, section, value, text, nullptr, 0};
  return &l;
}

// A module with a debug part spliced in before its end record. The full
// part: a function with one parameter, a block with an auto, a register and
// a static variable, globals of a basic type and of a pointer to a struct
// whose tag has a one-letter name, an EQU constant and labels. The short
// part: two global variables.
void write_debug_part(const fs::path& path, const Module& module, uint32_t unit, bool full) {
  Bytes b = kzobj::write_module(module);
  b.resize(b.size() - 6);  // the end record
  ASSERT_EQ(omf_init(4, 0, 1, 2), OMF_OK);
  ASSERT_EQ(omf_open_debug_name_area(), OMF_OK);
  std::FILE* syms = std::tmpfile();
  auto sym = [&](uint8_t kind, uint32_t type, const char* name, void* part) {
    OmfDebugSymbol d{};
    d.kind = kind;
    d.type = type;
    d.name = name;
    d.part = part;
    ASSERT_EQ(omf_write_debug_info(syms, &d), OMF_OK) << name;
  };
  constexpr uint32_t kInt = OMF_BASIC_TYPE_BIT | 5, kUShort = OMF_BASIC_TYPE_BIT | 4, kChar = OMF_BASIC_TYPE_BIT | 1;
  OmfDebugGlobal tag{0};
  OmfDebugMemberType member{0, 0x20, 4, 1};
  OmfDebugParams start{0, 1, 0}, end{1, 0, 0};
  OmfDebugConfig block{};
  block.kind = 0;
  block.form = 1;
  uint8_t limit[] = {0x12, 0x34};
  OmfDebugKind3 k3{0, 2, nullptr, 2, limit, 0};
  if (full) {
    sym(4, 0x20, "S", &tag);
    ASSERT_EQ(omf_write_record_c3(syms, &member), OMF_OK);
    sym(0, kInt, "_main", location(2, 0, 0));
    ASSERT_EQ(omf_write_record_d0(syms, &start), OMF_OK);
    sym(7, kInt, "argc", location(6, 0, 8));
    ASSERT_EQ(omf_write_record_d0(syms, &end), OMF_OK);
    ASSERT_EQ(omf_write_record_d2(syms, &block), OMF_OK);
    sym(1, kUShort, "i", location(6, 0, 4));
    sym(1, kInt, "r", location(1, 0, 0, "R5"));
    sym(1, kChar, "st", location(4, 1, 2));
    sym(1, kUShort, "_count_mirror", location(2, 1, 0));
    sym(1, 0x20, "_sp", location(2, 1, 4));
    ASSERT_EQ(omf_write_record_c8(syms), OMF_OK);
    sym(3, kInt, "LIMIT", &k3);
    for (const char* label : {"L1", "L2", "L3"}) sym(2, 0, label, location(4, 0, 6));
  } else {
    sym(1, kInt, "_count", location(2, 0, 0));
    sym(1, kInt, "_missing_in_list", location(2, 0, 2));
  }
  std::FILE* names = std::tmpfile();
  ASSERT_EQ(omf_write_debug_name_area(names), OMF_OK);
  omf_close_debug_name_area();
  omf_term();
  Bytes unit_body = {uint8_t(unit >> 24), uint8_t(unit >> 16), uint8_t(unit >> 8), uint8_t(unit), 0, 0, 0, 0};
  for (const Bytes& r : {kzobj::frame(0xB0, {}, 4), kzobj::frame(0xB2, unit_body, 4), file_bytes(names),
                         file_bytes(syms), kzobj::frame(0xFF, {}, 4)})
    b.insert(b.end(), r.begin(), r.end());
  std::fclose(names);
  std::fclose(syms);
  ASSERT_TRUE(kzobj::write_bytes(path.string(), b));
}

void write_debug_modules(const fs::path& dir) {
  write_three_modules(dir);
  write_debug_part(dir / "main.obj", main_module(), 0, true);
  Module data = kzobj::object("data");
  data.units[0].section("D", kzobj::kData, 4, 4);
  data.units[0].absolute("ABSA", kzobj::kConst, 0x2000, 0x10);
  data.units[0].define("_count", 0, 0, 1).define("_missing_in_list", 0, 2, 1);
  write_debug_part(dir / "data.obj", data, 0, false);
}

struct ListRunResult {
  int status = -1;
  std::string out;
};

// Runs the built objlink in work; its standard output is kept there as
// stdout.txt, standard error goes beside work, and the result joins them.
ListRunResult run_objlink(const fs::path& work, const fs::path& tmp, const std::vector<std::string>& args) {
  kztest::RunOptions o;
  o.env = {"TMP=" + tmp.string(), "KVLANG=", "OPT604", "LIB604"};
  o.cwd = work;
  o.out_file = work / "stdout.txt";
  o.err_file = work.parent_path() / "stderr.txt";
  std::vector<std::string> argv = {kztest::tool_path("objlink")};
  argv.insert(argv.end(), args.begin(), args.end());
  kztest::RunResult k = kztest::run(argv, o);
  return {k.status, k.out + k.err};
}

struct ListCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> files;  // outputs compared with the golden files
  int status = 0;
  std::vector<std::string> extra_inputs = {};  // empty files, never read as modules
  void (*make)(const fs::path&) = write_three_modules;
  std::string option_file = {};  // written as link.opt and named with -f
};

const std::vector<std::string> kInputs = {"main.obj", "sub.obj", "data.obj"};

const ListCase kListCases[] = {
    // The default page: one header, no form feed in the list; all lists with
    // the check sums, areas with free, used and gap stretches and a section
    // placed by default, both maps and the completion lines.
    {"three_modules",
     {"-mmi", "-ml", "-xl", "-V", "-sc", "D=_RAM_1_", "-sc", "P=0x1100", "-cs", "0x1100/0x110F,0x1110/0x111F,SUM16=1", "-cs", "0x1100/0x11FF,CRC32"},
     {"three.mp1", "three.mpm", "three.mpx"}},
    // Exactly 20 lines per page, in the list and in the maps.
    // Options read from an option file are listed after "@ ".
    {"page_length_20",
     {"-pl", "20", "-mmi", "-ml", "-xl"},
     {"three.mp1", "three.mpm", "three.mpx"},
     0,
     {},
     write_three_modules,
     "-w 1\n-demangle\n"},
    // The wide header of -pw 200 (128 columns) and 200-column data lines;
    // without the overlap warning the Error(s) block reads "** Nothing **".
    {"page_width_200", {"-pw", "200", "-w", "0", "-ml", "-xl"}, {"three.mp1", "three.mpm", "three.mpx"}},
    // An input whose module record was never read; after the error the list
    // is still written, the maps are not.
    {"unused_input", {"-ml"}, {"three.mp1"}, 2, {"empty.obj"}},
    // The local symbol map: without types the auto and register variables
    // are left out; with -@sl they appear with their types.
    {"local_symbols", {"-g", "-sl", "-V"}, {"three.mps"}, 0, {}, write_debug_modules},
    // With -cs the load module's unit 0 is the linker's own: the module
    // numbers still match the module list.
    {"debug_types", {"-g", "-@sl", "-cs", "0x1000/0x100F,SUM16"}, {"three.mps"}, 0, {}, write_debug_modules},
    // Pages of 20 lines: a module header that would stand on one of the
    // last three lines of a page starts the next page.
    {"debug_types_paged", {"-g", "-@sl", "-pl", "20"}, {"three.mps"}, 0, {}, write_debug_modules},
    // No debug records at all: the module list and message 1351.
    {"no_debug_information", {"-g", "-sl"}, {"three.mps"}},
    // -dt: long names continue on following lines instead of being cut; a
    // group line before its members.
    {"continued_names", {"-dt", "-gr", "GRP=P+D", "-ml", "-xl"}, {"three.mp1", "three.mpm", "three.mpx"}},
};

class ListGolden : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListGolden, FilesAndOutput) {
  const ListCase& c = GetParam();
  fs::path base = fs::absolute(fs::path("lists") / c.name);
  fs::remove_all(base);
  fs::path work = base / "work", tmp = base / "tmp";
  fs::create_directories(tmp);
  c.make(work);
  for (const std::string& f : c.extra_inputs) std::ofstream(work / f).flush();
  if (!c.option_file.empty()) std::ofstream(work / "link.opt") << c.option_file;
  std::vector<std::string> args = {"-Xdof", "-XPLNK", "-.test", "-cpu", "QC44010", "-o", "three.abs"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  if (!c.option_file.empty()) args.insert(args.end(), {"-f", "link.opt"});
  args.insert(args.end(), kInputs.begin(), kInputs.end());
  args.insert(args.end(), c.extra_inputs.begin(), c.extra_inputs.end());
  ListRunResult r = run_objlink(work, tmp, args);
  EXPECT_EQ(r.status, c.status) << r.out;
  EXPECT_FALSE(fs::exists(work / "three.mpm") && c.status >= 2);

  fs::path golden_dir = fs::path(env_or_empty("KZ_TEST_DATA")) / "lists" / c.name;
  bool update = env_or_empty("KZ_UPDATE_GOLDEN") == "1";
  std::vector<std::pair<std::string, std::string>> outputs = {{"stdout.txt", r.out}};
  for (const std::string& f : c.files) outputs.push_back({f, read_file(work / f)});
  for (const auto& [name, text] : outputs) {
    if (update) {
      fs::create_directories(golden_dir);
      std::ofstream(golden_dir / name, std::ios::binary) << text;
      continue;
    }
    ASSERT_TRUE(fs::exists(golden_dir / name)) << golden_dir / name;
    EXPECT_EQ(text, read_file(golden_dir / name)) << c.name << "/" << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListGolden, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

}  // namespace
