// End-to-end tests of the load module: objlink links objects made with the
// object builder, omfdump prints the load module as text, and messages and
// dump are compared with a golden file under tests/data/load_module (set
// KZ_UPDATE_GOLDEN=1 to write them). Runs use -.test, so nothing depends on
// the day.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzobjbuild/objbuild.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;
using kzobj::Bytes;
using kzobj::Module;
using kztest::env_or_empty;
using kztest::read_file;

// Runs a program in dir; its standard output, then its standard error (kept
// in out and beside it with the ending .err).
kztest::RunResult run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                              const fs::path& out, const fs::path& tmp) {
  kztest::RunOptions o;
  o.env = {"TMP=" + tmp.string(), "KVLANG=", "OPT604", "LIB604"};
  o.cwd = dir;
  o.out_file = out;
  o.err_file = fs::path(out).replace_extension(".err");
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return kztest::run(argv, o);
}

struct Linked {
  int status;
  std::string text;  // objlink's messages, then the dump of the output
};

// Links in a fresh folder and dumps the output when there is one.
class LoadModule : public ::testing::Test {
 public:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = fs::absolute(fs::path("load_module") / name);
    fs::remove_all(base_);
    work_ = base_ / "work";
    tmp_ = base_ / "tmp";
    fs::create_directories(work_);
    fs::create_directories(tmp_);
  }
  void put(const std::string& file, const Module& m) {
    ASSERT_TRUE(kzobj::write_file((work_ / file).string(), m)) << file;
  }
  void write_previous() { std::ofstream(work_ / "out.abs", std::ios::binary) << "previous"; }
  Linked link(std::vector<std::string> args, const std::string& output = "out.abs", bool dump = true) {
    std::vector<std::string> all = {"-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-o", output};
    all.insert(all.end(), args.begin(), args.end());
    Linked r;
    kztest::RunResult linked = run_program(kztest::tool_path("objlink"), all, work_, base_ / "objlink.txt", tmp_);
    r.status = linked.status;
    r.text = linked.out + linked.err;
    if (dump && r.status < 2 && fs::exists(work_ / output)) {
      kztest::RunResult dumped = run_program(kztest::aid_path("omfdump"), {output}, work_, base_ / "dump.txt", tmp_);
      r.text += "--\n" + dumped.out + dumped.err;
    }
    return r;
  }
  void compare(const Linked& r, const std::string& golden) {
    fs::path path = fs::path(env_or_empty("KZ_TEST_DATA")) / "load_module" / (golden + ".txt");
    if (env_or_empty("KZ_UPDATE_GOLDEN") == "1") {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << r.text;
      return;
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(r.text, read_file(path));
  }
  // Nothing but the inputs, and the output when named, is left.
  void expect_only(const std::vector<std::string>& names) {
    std::vector<std::string> have;
    for (const auto& e : fs::directory_iterator(work_)) have.push_back(e.path().filename().string());
    std::sort(have.begin(), have.end());
    std::vector<std::string> want = names;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(have, want);
    EXPECT_TRUE(fs::is_empty(tmp_));
  }

  fs::path base_, work_, tmp_;
};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

kzobj::Fixup fixup(uint32_t address, Bytes expr, std::vector<kzobj::FixupPart> parts = {{0, 32}}, uint32_t line = 0) {
  kzobj::Fixup f;
  f.address = address;
  f.parts = std::move(parts);
  f.expression = std::move(expr);
  f.line = line;
  return f;
}

// main calls _sub and loads the address of _table; sub defines _sub; data
// holds _table and a constant.
void three_modules(LoadModule& t, bool with_entry) {
  Module main = kzobj::object("main");
  kzobj::Unit& mu = main.units[0];
  kzobj::Section& p = mu.section("P", kzobj::kCode, 8, 2);
  p.text = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
  p.fixups = {fixup(2, cat({kzobj::expr_extref(0), kzobj::expr_end()}), {{0, 16}}, 12),
              fixup(4, cat({kzobj::expr_extref(1), kzobj::expr_end()}))};
  mu.define("_main", 0, 0).refer("_sub").refer("_table");
  if (with_entry) main.entry = kzobj::Entry{0, 0, 0};
  Module sub = kzobj::object("sub");
  kzobj::Section& sp = sub.units[0].section("P", kzobj::kCode, 4, 2);
  sp.text = {0xAA, 0xBB, 0xCC, 0xDD};
  sub.units[0].define("_sub", 0, 2);
  Module data = kzobj::object("data");
  kzobj::Section& d = data.units[0].section("D", kzobj::kData, 8, 4);
  d.text = {1, 2, 3, 4, 5, 6, 7, 8};
  d.init = 1;
  kzobj::Section& c = data.units[0].section("C", kzobj::kConst, 3, 1);
  c.text = {0x43, 0x44, 0x45};
  data.units[0].define("_table", 0, 4);
  t.put("main.obj", main);
  t.put("sub.obj", sub);
  t.put("data.obj", data);
}

TEST_F(LoadModule, ThreeModuleLink) {
  three_modules(*this, true);
  Linked r = link({"-sc", "P=0x100,D=0x400000,C=0x200", "main.obj", "sub.obj", "data.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "three_modules");
  expect_only({"main.obj", "sub.obj", "data.obj", "out.abs"});
}

TEST_F(LoadModule, ThreeModuleLinkWithSymbolTables) {
  three_modules(*this, false);
  Linked r = link({"-symtab", "-e", "_sub", "main.obj", "sub.obj", "data.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "three_modules_symtab");
}

// The entry is stored as an offset in its section; the converters add the
// section's address, so the S-record end record names _sub itself.
TEST_F(LoadModule, ConvertersFindTheEntryAddress) {
  three_modules(*this, false);
  Linked r = link({"-e", "_sub", "-sc", "P=0x100,D=0x400000,C=0x200", "main.obj", "sub.obj", "data.obj"}, "out.abs",
                  false);
  ASSERT_EQ(r.status, 0) << r.text;
  kztest::RunResult converted =
      run_program(kztest::tool_path("objtosrec"), {"out.abs"}, work_, base_ / "objtosrec.txt", tmp_);
  ASSERT_EQ(converted.status, 0) << converted.out << converted.err;
  std::string srec = read_file(work_ / "out.mhx");
  // _sub: the P sections of main (8 bytes) and sub from 0x100, plus 2. The
  // data at 0x400000 needs S2 lines, so the S8 end record comes first and
  // carries the entry.
  EXPECT_NE(srec.find("S80400010AF0"), std::string::npos) << srec;
}

TEST_F(LoadModule, RelocatableLinkKeepsFixups) {
  three_modules(*this, false);
  Module lib = kzobj::object("uses_lib");
  lib.libraries = {"runtime.lib"};
  lib.units[0].section("P", kzobj::kCode, 2, 2).text = {0x12, 0x34};
  put("uses_lib.obj", lib);
  Linked r = link({"-r", "main.obj", "sub.obj", "uses_lib.obj", "-nd"}, "out.rel");
  EXPECT_EQ(r.status, 0);
  compare(r, "relocatable");
}

// Pieces that touch join; a piece whose alignment covers the gap joins and
// the gap takes the -p byte; a wider gap starts a new block; of two pieces
// at one address the later one wins.
TEST_F(LoadModule, MergedTextBlocks) {
  Module a = kzobj::object("a");
  a.units[0].section("P", kzobj::kCode, 2, 2).text = {0x11, 0x11};
  Module b = kzobj::object("b");
  b.units[0].section("P", kzobj::kCode, 4, 2).text = {0x22, 0x22, 0x22, 0x22};
  Module c = kzobj::object("c");
  c.units[0].section("P", kzobj::kCode, 2, 8).text = {0x33, 0x33};
  Module d = kzobj::object("d");
  d.units[0].absolute("X", kzobj::kCode, 0x200, 4).text = {0x44, 0x44, 0x44, 0x44};
  Module e = kzobj::object("e");
  e.units[0].absolute("Y", kzobj::kCode, 0x202, 2).text = {0x55, 0x55};
  Module f = kzobj::object("f");
  f.units[0].absolute("Z", kzobj::kCode, 0x300, 1).text = {0x66};
  for (const auto& [n, m] : {std::pair{"a.obj", a}, {"b.obj", b}, {"c.obj", c}, {"d.obj", d}, {"e.obj", e},
                             {"f.obj", f}})
    put(n, m);
  Linked r = link({"-p", "0xEE", "-sc", "P=0x100", "a.obj", "b.obj", "c.obj", "d.obj", "e.obj", "f.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "merged_blocks");
}

// -fill under program text, and a CRC-32 stored in the image.
TEST_F(LoadModule, FillAreasAndCheckSums) {
  Module a = kzobj::object("a");
  a.units[0].absolute("P", kzobj::kCode, 0x1010, 4).text = {0xDE, 0xAD, 0xBE, 0xEF};
  a.entry = kzobj::Entry{0, 0, 0};
  put("a.obj", a);
  Linked r = link({"-fill", "0x1000/0x101F,0x1234/16", "-cs", "0x1000/0x101F,CRC32,@0x1030/L", "a.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "fill_and_check_sum");

  // The stored value is zlib's CRC-32 of the range as linked.
  Bytes range;
  for (int i = 0; i < 0x20; ++i) range.push_back(i % 2 ? 0x34 : 0x12);
  for (int i = 0; i < 4; ++i) range[0x10 + i] = a.units[0].sections[0].text[i];
  uint32_t want = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), range.data(), static_cast<uInt>(range.size())));
  char le[16];
  std::snprintf(le, sizeof le, "%02X %02X %02X %02X", want & 0xFF, (want >> 8) & 0xFF, (want >> 16) & 0xFF,
                want >> 24);
  EXPECT_NE(r.text.find(le), std::string::npos) << le;
}

TEST_F(LoadModule, FixupMessagesCarryTheSourcePosition) {
  Module a = kzobj::object("a");
  kzobj::Section& p = a.units[0].section("P", kzobj::kCode, 4, 2);
  p.text = {0xFF, 0xF0, 0, 0};
  p.fixups = {fixup(0, cat({kzobj::expr_constant(0x20), kzobj::expr_end()}), {{0, 16}}, 5),
              fixup(2, cat({kzobj::expr_extref(0), kzobj::expr_end()}), {{0, 16}}, 6),
              fixup(0, cat({kzobj::expr_constant(1), kzobj::expr_constant(0), {OMF_FX_DIV}, kzobj::expr_end()}),
                    {{0, 16}}, 7),
              fixup(0, cat({kzobj::expr_extref(1), kzobj::expr_end()}), {{0, 16}}, 8),
              fixup(0, cat({kzobj::expr_extref(2), kzobj::expr_end()}), {{0, 16}}, 9)};
  a.units[0].refer("_nowhere").refer("_RAM_P").refer("_ROM_Q");
  put("a.obj", a);
  write_previous();
  Linked r = link({"-dqerr", "a.obj"});
  EXPECT_EQ(r.status, 2);
  compare(r, "fixup_messages");
  // A link with errors leaves the earlier output as it was.
  EXPECT_EQ(read_file(work_ / "out.abs"), "previous");
  expect_only({"a.obj", "out.abs"});
}

TEST_F(LoadModule, RomAndRamSymbols) {
  Module a = kzobj::object("a");
  kzobj::Section& p = a.units[0].section("P", kzobj::kCode, 12, 2);
  p.text.assign(12, 0);
  p.fixups = {fixup(0, cat({kzobj::expr_extref(0), kzobj::expr_end()})),
              fixup(4, cat({kzobj::expr_extref(1), kzobj::expr_end()})),
              fixup(8, cat({kzobj::expr_extref(1), kzobj::expr_extref(0), {OMF_FX_SUB}, kzobj::expr_end()}))};
  a.units[0].refer("_ROM_D").refer("_RAM_D");
  a.units[0].section("D", kzobj::kData, 4, 4).text = {9, 8, 7, 6};
  put("a.obj", a);
  Linked r = link({"-sc", "P=0x100,@D=0x200,D=0x400000", "a.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "rom_and_ram_symbols");
}

TEST_F(LoadModule, CheckSumFieldInsideARangeWritesNothing) {
  Module a = kzobj::object("a");
  a.units[0].absolute("P", kzobj::kCode, 0x10, 2).text = {1, 2};
  put("a.obj", a);
  write_previous();
  Linked r = link({"-cs", "0/0xFF,SUM16,@0x20", "a.obj"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.text, "*** E4704L: Check sum field inside a check-summed range\n");
  EXPECT_EQ(read_file(work_ / "out.abs"), "previous");
  expect_only({"a.obj", "out.abs"});
}

// A huge fill area is written without being held in memory at once.
TEST_F(LoadModule, HugeFillAreaStreams) {
  Module a = kzobj::object("a");
  a.units[0].absolute("P", kzobj::kCode, 0x10, 2).text = {1, 2};
  put("a.obj", a);
  Linked r = link({"-fill", "0/0xFFFFFF,0xA5", "-cs", "0/0xFFFFFF,SUM32,@0x1000000", "a.obj"}, "out.abs", false);
  ASSERT_EQ(r.status, 0) << r.text;
  // One block from 0 to the field: the field's bytes come last in its text
  // record, before the record's check byte and the end record.
  std::string bytes = read_file(work_ / "out.abs");
  ASSERT_GT(bytes.size(), 0x1000000u);
  uint32_t want = static_cast<uint32_t>((0x1000000ull - 2) * 0xA5 + 3);
  std::string field = bytes.substr(bytes.size() - 6 - 1 - 4, 4);
  EXPECT_EQ(field, std::string({char(want >> 24), char(want >> 16), char(want >> 8), char(want)}));
}

}  // namespace

namespace {

// An object whose debug part (debug start, unit record, debug-name area)
// is spliced in before its end record.
Bytes with_debug_records(const Module& m, uint32_t unit, uint32_t max_type) {
  Bytes b = kzobj::write_module(m);
  b.resize(b.size() - 6);  // the end record
  Bytes unit_body = {uint8_t(unit >> 24), uint8_t(unit >> 16), uint8_t(unit >> 8), uint8_t(unit),
                     uint8_t(max_type >> 24), uint8_t(max_type >> 16), uint8_t(max_type >> 8), uint8_t(max_type)};
  for (const Bytes& r : {kzobj::frame(0xB0, {}, 4), kzobj::frame(0xB2, unit_body, 4),
                         kzobj::frame(0xB3, {0, 'x', 0, 'y', 'z', 0}, 4), kzobj::frame(0xFF, {}, 4)})
    b.insert(b.end(), r.begin(), r.end());
  return b;
}

TEST_F(LoadModule, DebugRecordsAndTheirIndex) {
  Module a = kzobj::object("a");
  a.units[0].section("P", kzobj::kCode, 2, 2).text = {1, 2};
  Module b = kzobj::object("b");
  b.units[0].section("P", kzobj::kCode, 2, 2).text = {3, 4};
  Module c = kzobj::object("c");
  ASSERT_TRUE(kzobj::write_bytes((work_ / "a.obj").string(), with_debug_records(a, 0, 0x21)));
  put("b.obj", b);
  ASSERT_TRUE(kzobj::write_bytes((work_ / "c.obj").string(), with_debug_records(c, 0, 0x10)));
  Linked r = link({"-g", "-fill", "0x100/0x103,0", "a.obj", "b.obj", "c.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "debug_records");
  // Without -g the debug part is left out, with a warning.
  r = link({"a.obj", "b.obj"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text.substr(0, r.text.find("--\n")), "*** W0124L: Debug information left out without -g\n");
  EXPECT_EQ(r.text.find("debug"), std::string::npos);
}

}  // namespace

namespace {

// The text records of a dump (everything from the first selector on),
// without the file offsets.
std::string text_part(const std::string& dump) {
  std::string out;
  size_t at = dump.find(" A0 section selector");
  at = at == std::string::npos ? dump.size() : dump.rfind('\n', at) + 1;
  std::istringstream in(dump.substr(at));
  for (std::string line; std::getline(in, line);) out += (line.size() > 9 && line[8] == ' ' ? line.substr(9) : line) + "\n";
  return out;
}

// A relocatable link read back into an absolute link relocates like the
// objects it was made of.
TEST_F(LoadModule, RelocatableOutputLinksLikeItsObjects) {
  three_modules(*this, true);
  ASSERT_EQ(link({"-r", "main.obj", "sub.obj"}, "part.rel", false).status, 0);
  Linked whole = link({"-sc", "P=0x100,D=0x400000,C=0x200", "part.rel", "data.obj"}, "whole.abs");
  Linked direct = link({"-sc", "P=0x100,D=0x400000,C=0x200", "main.obj", "sub.obj", "data.obj"}, "direct.abs");
  ASSERT_EQ(whole.status, 0) << whole.text;
  ASSERT_EQ(direct.status, 0) << direct.text;
  EXPECT_EQ(text_part(whole.text), text_part(direct.text));
  EXPECT_NE(text_part(whole.text).find("10 00 01 0A 00 40 00 06 AA BB CC DD"), std::string::npos);
}

}  // namespace

namespace {

// Inputs of format versions 2 and 3 in one link: each is read again with
// its own layout.
TEST_F(LoadModule, MixedFormatVersions) {
  Module a = kzobj::object("a");
  a.units[0].section("P", kzobj::kCode, 2, 2).text = {1, 2};
  a.units[0].refer("_b");
  a.units[0].sections[0].fixups = {fixup(0, cat({kzobj::expr_extref(0), kzobj::expr_end()}), {{0, 16}})};
  Module b = kzobj::object("b");
  b.version = 2;
  b.level = 2;
  b.units[0].section("P", kzobj::kCode, 2, 2).text = {3, 4};
  b.units[0].define("_b", 0, 1);
  put("a.obj", a);
  put("b.obj", b);
  Linked r = link({"-sc", "P=0x100", "a.obj", "b.obj"});
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_NE(text_part(r.text).find("address 0x00000000 count 4\n    0000: 02 05 03 04"), std::string::npos) << r.text;
}

}  // namespace

namespace {

// Of two no-link sections of one name and type only the first is linked;
// the text of the other is left out.
TEST_F(LoadModule, SecondNoLinkSectionLeavesNoText) {
  Module a = kzobj::object("a"), b = kzobj::object("b");
  kzobj::Section& na = a.units[0].section("N", kzobj::kConst, 2, 1);
  na.link = kzobj::kNoLink;
  na.text = {0x77, 0x77};
  kzobj::Section& nb = b.units[0].section("N", kzobj::kConst, 2, 1);
  nb.link = kzobj::kNoLink;
  nb.text = {0x88, 0x88};
  nb.fixups = {fixup(0, cat({kzobj::expr_extref(0), kzobj::expr_end()}), {{0, 16}})};
  b.units[0].refer("_undefined_but_unused");
  put("a.obj", a);
  put("b.obj", b);
  Linked r = link({"-sc", "N=0x300", "a.obj", "b.obj"});
  EXPECT_EQ(r.status, 0) << r.text;
  std::string text = text_part(r.text);
  EXPECT_NE(text.find("count 2\n    0000: 77 77\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("88"), std::string::npos) << text;
}

}  // namespace

namespace {

// An object of format version 2 has its debug part rebuilt per debug unit:
// the unit record with the global unit number, a debug-name area of its
// own, records copied or written again.
TEST_F(LoadModule, OlderDebugRecordsAreRebuilt) {
  Module a = kzobj::object("a");
  a.units[0].section("P", kzobj::kCode, 2, 2).text = {1, 2};
  Module b = kzobj::object("b");
  b.version = 2;
  b.level = 2;
  b.units[0].section("P", kzobj::kCode, 2, 2).text = {3, 4};
  Bytes bytes = kzobj::write_module(b);
  bytes.resize(bytes.size() - 6);
  for (const Bytes& r : {kzobj::frame(0xB0, {}, 4), kzobj::frame(0xB2, {0, 0, 0, 0}, 4), kzobj::frame(0xC1, {2}, 4),
                         kzobj::frame(0xC8, {}, 4), kzobj::frame(0xB2, {0, 0, 0, 0}, 4), kzobj::frame(0xC9, {}, 4),
                         kzobj::frame(0xFF, {}, 4)})
    bytes.insert(bytes.end(), r.begin(), r.end());
  put("a.obj", a);
  ASSERT_TRUE(kzobj::write_bytes((work_ / "b.obj").string(), bytes));
  Linked r = link({"-g", "a.obj", "b.obj"});
  EXPECT_EQ(r.status, 0);
  compare(r, "debug_rebuilt");
}

}  // namespace
