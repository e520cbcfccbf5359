// Tests of the absolute assembly list (.ALS), end to end: objects made with
// the object builder (with debug records spliced in for the debug-information
// listings), assembler list files laid out as the assembler writes them
// (tests/data/als/<case>/*.lst), the built objlink run on them, and the .ALS
// files and console output compared with the golden files beside the lists.
// A last test takes the list files that the built objasm writes. Setting
// KZ_UPDATE_GOLDEN=1 rewrites the golden files from the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../src/als_internal.h"
#include "kvomf/omf.h"
#include "kzobjbuild/objbuild.h"
#include "kztest/tool_run.h"
#include "link_fixture.h"

namespace {

namespace fs = std::filesystem;
using kzobj::Bytes;
using kzobj::Module;
using kztest::env_or_empty;
using kztest::read_file;

fs::path data_dir() { return fs::path(env_or_empty("KZ_TEST_DATA")) / "als"; }

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

kztest::RunResult run_tool(const std::string& tool, const std::vector<std::string>& args, const fs::path& dir) {
  kztest::RunOptions o;
  o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
  o.cwd = dir;
  std::vector<std::string> argv = {kztest::tool_path(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  return kztest::run(argv, o);
}

kztest::RunResult link(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> all = {"-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-o", "out.abs"};
  all.insert(all.end(), args.begin(), args.end());
  return run_tool("objlink", all, dir);
}

// ---- Inputs ------------------------------------------------------------------------

// prog: a relocatable code section P with an imported call (bytes that the
// list shows as they were before the link) and a word relocated to P's
// address, a data section D with a relocated word, and an absolute section.
Module prog_module() {
  Module m = kzobj::object("prog");
  kzobj::Unit& u = m.units[0];
  kzobj::Section& p = u.section("P", kzobj::kCode, 16, 2);
  p.text = {0xC0, 0x44, 0xD0, 0x03, 0xA5, 0xF4, 0x9F, 0x41, 0, 0, 0, 0, 0xE0, 0xFF, 0x97, 0x20};
  Bytes to_p = kzobj::expr_section(0);
  Bytes end = kzobj::expr_end();
  to_p.insert(to_p.end(), end.begin(), end.end());
  p.fixups.push_back({8, {{0, 32}}, to_p});
  kzobj::Section& d = u.section("D", kzobj::kData, 12, 4);
  d.text = {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 7};
  d.fixups.push_back({0, {{0, 32}}, to_p});
  u.absolute("A", kzobj::kCode, 0x2000, 4).text = {0x12, 0x34, 0x56, 0x78};
  return m;
}

void write_module(const fs::path& path, const Module& m) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(kzobj::write_file(path.string(), m)) << path;
}

using kzlink::testing::file_bytes;

// The module with a debug part (unit 0) spliced in before its end record;
// records writes the debug records.
void write_with_debug(const fs::path& path, const Module& m, const std::function<void(std::FILE*)>& records) {
  Bytes b = kzobj::write_module(m);
  b.resize(b.size() - 6);  // the end record
  ASSERT_EQ(omf_init(4, 0, 1, 2), OMF_OK);
  ASSERT_EQ(omf_open_debug_name_area(), OMF_OK);
  std::FILE* body = std::tmpfile();
  records(body);
  std::FILE* names = std::tmpfile();
  ASSERT_EQ(omf_write_debug_name_area(names), OMF_OK);
  omf_close_debug_name_area();
  omf_term();
  Bytes unit_body = {0, 0, 0, 0, 0, 0, 0, 0};
  for (const Bytes& r : {kzobj::frame(0xB0, {}, 4), kzobj::frame(0xB2, unit_body, 4), file_bytes(names),
                         file_bytes(body), kzobj::frame(0xFF, {}, 4)})
    b.insert(b.end(), r.begin(), r.end());
  std::fclose(names);
  std::fclose(body);
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(kzobj::write_bytes(path.string(), b));
}

constexpr uint32_t kInt = OMF_BASIC_TYPE_BIT | 5, kChar = OMF_BASIC_TYPE_BIT | 1, kUShort = OMF_BASIC_TYPE_BIT | 4,
                   kUInt = OMF_BASIC_TYPE_BIT | 6;

void symbol(std::FILE* f, uint8_t kind, uint32_t type, const char* name, void* part) {
  OmfDebugSymbol d{};
  d.kind = kind;
  d.type = type;
  d.name = name;
  d.part = part;
  ASSERT_EQ(omf_write_debug_info(f, &d), OMF_OK) << name;
}

void variable(std::FILE* f, uint8_t kind, uint32_t type, const char* name, uint32_t section, uint32_t value) {
  OmfDebugLocation l{2, section, value, nullptr, nullptr, 0};
  symbol(f, kind, type, name, &l);
}

void member(std::FILE* f, uint32_t type, const char* name, uint32_t offset, uint32_t size) {
  OmfDebugMember mem{0, offset, size, 0, nullptr, 0};
  symbol(f, 5, type, name, &mem);
}

// A bit field: its storage unit at offset, width bits from bit_offset (bits
// counted from the unit's most significant bit).
void bit_field(std::FILE* f, uint32_t type, const char* name, uint32_t offset, uint32_t width, uint8_t bit_offset) {
  OmfDebugMember mem{2, offset, width, bit_offset, nullptr, 0};
  symbol(f, 5, type, name, &mem);
}

void structure(std::FILE* f, uint32_t type, uint32_t size, uint8_t member_class,
               const std::function<void()>& members) {
  OmfDebugMemberType start{0, type, size, member_class};
  ASSERT_EQ(omf_write_record_c3(f, &start), OMF_OK);
  members();
  OmfDebugMemberType end{1, 0, 0, 0};
  ASSERT_EQ(omf_write_record_c3(f, &end), OMF_OK);
}

void dimensions(std::FILE* f, std::vector<OmfDebugArrayBound> pairs) {
  OmfDebugArray a{0, 0, static_cast<uint32_t>(pairs.size()), pairs.data()};
  ASSERT_EQ(omf_write_record_c6(f, &a), OMF_OK);
}

// cmod: a C unit with code P, initialised data D and uninitialised data B,
// and the debug records of: an int of -2, an int a[2][3], a structure with
// a structure member, a union, an array with a name of 27 characters, an
// uninitialised int, an uninitialised array (its lines end in the blanks of
// the value field), a structure of bit fields (a member record holds the
// byte offset, then the size, in bits for a bit field, then the bit offset)
// and a function.
void write_cmod(const fs::path& path) {
  Module m = kzobj::object("cmod");
  kzobj::Unit& u = m.units[0];
  u.tool_tag = "C_VA20";
  u.section("P", kzobj::kCode, 2, 2).text = {0x97, 0x20};
  kzobj::Section& d = u.section("D", kzobj::kData, 56, 4);
  d.text = {0xFF, 0xFF, 0xFF, 0xFE};                                      // count
  for (uint8_t v = 1; v <= 6; ++v) d.text.insert(d.text.end(), {0, 0, 0, v});  // a
  d.text.insert(d.text.end(), {0, 0, 0, 7, 0x41, 0, 0, 0, 0, 9, 0, 0});  // s
  d.text.insert(d.text.end(), {0, 0, 0, 0x41});                         // u
  d.text.insert(d.text.end(), {0, 0, 0, 100, 0, 0, 0, 200});            // the long name
  d.text.insert(d.text.end(), {0x12, 0x34, 0x56, 0x78});                // bits
  u.section("B", kzobj::kData, 12, 4);
  write_with_debug(path, m, [](std::FILE* f) {
    for (OmfDebugBasicType b : {OmfDebugBasicType{kInt, 4}, OmfDebugBasicType{kChar, 1}, OmfDebugBasicType{kUShort, 2},
                                OmfDebugBasicType{kUInt, 4}})
      ASSERT_EQ(omf_write_record_c2(f, &b), OMF_OK);
    structure(f, 0x20, 8, 1, [&] {
      member(f, kInt, "x", 0, 4);
      member(f, kChar, "y", 4, 1);
    });
    structure(f, 0x21, 12, 1, [&] {
      member(f, 0x20, "inner", 0, 8);
      member(f, kUShort, "z", 8, 2);
    });
    structure(f, 0x22, 4, 2, [&] {
      member(f, kInt, "i", 0, 4);
      member(f, kChar, "c", 0, 1);
    });
    structure(f, 0x23, 4, 1, [&] {
      bit_field(f, kUInt, "hi", 0, 4, 0);    // 0x1
      bit_field(f, kUInt, "mid", 0, 8, 4);   // 0x23
      bit_field(f, kInt, "low", 0, 4, 28);   // 0x8, signed
    });
    variable(f, 0, kInt, "main", 0, 0);
    variable(f, 1, kInt, "count", 1, 0);
    variable(f, 1, kInt, "a", 1, 4);
    dimensions(f, {{0, 1}, {0, 2}});
    variable(f, 1, 0x21, "s", 1, 28);
    variable(f, 1, 0x22, "u", 1, 40);
    variable(f, 1, kInt, "a_rather_long_array_name", 1, 44);
    dimensions(f, {{0, 1}});
    variable(f, 1, 0x23, "bits", 1, 52);
    variable(f, 1, kInt, "uninit", 2, 0);
    variable(f, 1, kInt, "buf", 2, 4);
    dimensions(f, {{0, 1}});
  });
}

// ---- Golden cases ------------------------------------------------------------------

struct AlsCase {
  const char* name;
  const char* lists;  // the folder of the list files under tests/data/als
  std::vector<std::string> options;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;  // compared with the golden files
  int status = 0;
};

void make_inputs(const AlsCase& c, const fs::path& work) {
  for (const fs::directory_entry& e : fs::directory_iterator(data_dir() / c.lists))
    if (e.path().extension() == ".lst") fs::copy_file(e.path(), work / e.path().filename());
  for (const std::string& in : c.inputs) {
    if (in == "prog.obj") write_module(work / in, prog_module());
    if (in == "cmod.obj") write_cmod(work / in);
  }
}

const std::vector<std::string> kPlace = {"-sc", "P=0x10000", "-sc", "D=0x10100"};
const std::vector<std::string> kPlaceC = {"-sc", "P=0x1000", "-sc", "D=0x4000", "-sc", "B=0x5000"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const AlsCase kAlsCases[] = {
    // Final locations in relocatable sections and unchanged ones in the
    // absolute section, bytes of the load module for marked object words,
    // "R" blanked and "I" kept, relocated cross-reference values, the
    // assemble information with its dates and paths made fixed, and the
    // completion line under -V.
    {"relocation", "relocation", with({"-als", "-V"}, kPlace), {"prog.obj"}, {"PROG.ALS"}},
    // A section line whose LLINE field holds no number: 4354 and no .ALS.
    {"bad_lline", "bad_lline", with({"-als"}, kPlace), {"prog.obj"}, {}, 2},
    // The ROM/RAM listing and the array listing in front of the source
    // listing, which starts a new page; name order.
    {"debug", "debug", with({"-g", "-alr", "-V"}, kPlaceC), {"cmod.obj"}, {"CMOD.ALS"}},
    // Address order, address first.
    {"debug_by_address", "debug", with({"-g", "-alr", "-an"}, kPlaceC), {"cmod.obj"}, {"CMOD.ALS"}},
    // Without -g there is no debug information for the listings (1351):
    // the list is written without them.
    {"debug_without_g", "debug", with({"-alr"}, kPlaceC), {"cmod.obj"}, {"CMOD.ALS"}},
    // The list records a page length of 12: the listings begin new pages
    // with their title and column heading; the assemble information is
    // copied first.
    {"debug_paged", "debug_paged", with({"-g", "-alr"}, kPlaceC), {"cmod.obj"}, {"CMOD.ALS"}},
};

class AlsGolden : public ::testing::TestWithParam<AlsCase> {};

TEST_P(AlsGolden, FilesAndOutput) {
  const AlsCase& c = GetParam();
  fs::path work = fs::absolute(fs::path("als") / c.name);
  fs::remove_all(work);
  fs::create_directories(work);
  make_inputs(c, work);
  kztest::RunResult r = link(with(c.options, c.inputs), work);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  fs::path golden = data_dir() / c.name;
  bool update = env_or_empty("KZ_UPDATE_GOLDEN") == "1";
  std::vector<std::pair<std::string, std::string>> outputs = {{"stdout.txt", r.out}};
  for (const std::string& f : c.outputs) outputs.push_back({f, read_file(work / f)});
  for (const auto& [name, text] : outputs) {
    if (update) {
      write_text(golden / name, text);
      continue;
    }
    EXPECT_EQ(text, read_file(golden / name)) << c.name << "/" << name;
  }
  if (c.status >= 2) {
    for (const fs::directory_entry& e : fs::directory_iterator(work))
      EXPECT_NE(e.path().extension(), ".ALS") << "a partial list was left: " << e.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Als, AlsGolden, ::testing::ValuesIn(kAlsCases),
                         [](const ::testing::TestParamInfo<AlsCase>& i) { return std::string(i.param.name); });

// ---- Properties of the runs ----------------------------------------------------------------

class AlsRun : public ::testing::Test {
 protected:
  fs::path dir(const std::string& name) {
    fs::path d = fs::absolute(fs::path("als_runs") / name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }
};

// Two lists of the same program assembled on different days give the same
// absolute list in test mode.
TEST_F(AlsRun, TestModeHidesTheDay) {
  std::string list = read_file(data_dir() / "relocation" / "prog.lst");
  std::string later = list;
  for (const char* date : {"2026-12-15 22:30:46", "2026-12-14 09:15:00"})
    for (size_t p; (p = later.find(date)) != std::string::npos;) later.replace(p, 19, "2031-07-08 01:02:03");
  ASSERT_NE(later, list);
  std::string outputs[2];
  for (int day = 0; day < 2; ++day) {
    fs::path d = dir("day" + std::to_string(day));
    write_module(d / "prog.obj", prog_module());
    write_text(d / "prog.lst", day == 0 ? list : later);
    kztest::RunResult r = link(with(with({"-als"}, kPlace), {"prog.obj"}), d);
    ASSERT_EQ(r.status, 0) << r.out;
    outputs[day] = read_file(d / "PROG.ALS");
  }
  EXPECT_FALSE(outputs[0].empty());
  EXPECT_EQ(outputs[0], outputs[1]);
}

// An assembly with errors marks its totals line with "**": the recorded
// command line still ends there, and in test mode the rest of the assemble
// information is copied.
TEST_F(AlsRun, TotalsWithErrorsEndTheCommandLine) {
  std::string list = read_file(data_dir() / "relocation" / "prog.lst");
  const std::string clean = "|             Total errors         :    0";
  size_t p = list.find(clean);
  ASSERT_NE(p, std::string::npos);
  list.replace(p, clean.size(), "|          ** Total errors         :    1");
  fs::path d = dir("totals");
  write_module(d / "prog.obj", prog_module());
  write_text(d / "prog.lst", list);
  kztest::RunResult r = link(with(with({"-als"}, kPlace), {"prog.obj"}), d);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string als = read_file(d / "PROG.ALS");
  EXPECT_NE(als.find("** Total errors         :    1"), std::string::npos) << als;
  EXPECT_NE(als.find("Object file          :  prog.obj"), std::string::npos) << als;
}

// -alin names where the lists are (the unit's stem obj/prog reads
// src/PROG.LST, whatever the case of the file's name) and -alout where the
// .ALS files go.
TEST_F(AlsRun, ListAndOutputFolders) {
  fs::path d = dir("folders");
  write_module(d / "obj" / "prog.obj", prog_module());
  write_text(d / "src" / "prog.lst", read_file(data_dir() / "relocation" / "prog.lst"));
  fs::create_directories(d / "out");
  kztest::RunResult r = link(with(with({"-als", "-alin", "src", "-alout", "out"}, kPlace), {"obj/prog.obj"}), d);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(d / "PROG.ALS"));
  EXPECT_EQ(read_file(d / "out" / "PROG.ALS"), read_file(data_dir() / "relocation" / "PROG.ALS"));
}

// Lists that the absolute list cannot rewrite: message 4354 with the list's
// path, status 2, and no .ALS file.
TEST_F(AlsRun, FormatErrorsLeaveNoList) {
  const std::string list = read_file(data_dir() / "relocation" / "prog.lst");
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {
      {"heading of another family", "KZ Family VELTRIX Assembler V60L07 ", "XY Family VELTRIX Assembler V60L07 "},
      {"no source listing recorded", "-l -pl 20 prog.as", "-l -lsrc OFF prog"},
      {"no source listing", "- SOURCE LISTING -", "- SECTION LISTING -"},
      {"foreign page in the cross-reference listing", " tab  . . .",
       "\f_____________________________________________________________________________\n"
       "KZ Family VELTRIX Assembler V60L07            2026-12-15 22:30:46   Page:   5\n"
       "- SOURCE LISTING - ( prog )\n\nSN LOC\n\n tab  . . ."},
  };
  for (const Case& c : cases) {
    std::string text = list;
    size_t p = text.find(c.from);
    ASSERT_NE(p, std::string::npos) << c.what;
    text.replace(p, std::strlen(c.from), c.to);
    fs::path d = dir("format");
    write_module(d / "prog.obj", prog_module());
    write_text(d / "prog.lst", text);
    kztest::RunResult r = link(with(with({"-als"}, kPlace), {"prog.obj"}), d);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("*** E4354L: Illegal list file (PROG.LST)"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_FALSE(fs::exists(d / "PROG.ALS")) << c.what;
  }
}

// Lists edited at one place: what the absolute list makes of them.
TEST_F(AlsRun, EditedLists) {
  const std::string list = read_file(data_dir() / "relocation" / "prog.lst");
  const std::string section_page =
      "\f_____________________________________________________________________________\n"
      "KZ Family VELTRIX Assembler V60L07            2026-12-15 22:30:46   Page:   3\n"
      "- SECTION LISTING - ( prog )\n\n   NO SECTION-NAME                        SIZE   ATTRIBUTES\n\n";
  struct Case {
    const char* what;
    std::string from;
    std::string to;  // with cut: the list ends after from
    bool cut;
    int status;
    std::string expected;  // in the .ALS, or with cut in the output
  } cases[] = {
      // A page break inside the section listing: the line under the input's
      // column heading follows the linker's page head; the page that begins
      // the section listing drops it.
      {"section listing over two pages", "    1 D  . .", section_page + "    1 D  . .", false, 0,
       "ATTRIBUTES\n\n    0 P  . .*ATTRIBUTES\n\n\n    1 D  . ."},
      // The first object word of a section that needs bytes the load module
      // does not hold: the line keeps its bytes and its mark.
      {"first bytes outside the text", "H'12345678\n", "H'12345678\nA  00002004 00000000R\n", false, 0,
       "\nA  00002004 00000000R\n"},
      // The list ends inside a page head: a read failure, no .ALS.
      {"list ending in a page head", "- SECTION LISTING - ( prog )\n", "", true, 2,
       "*** E0115L: Can not read file (PROG.LST)"},
  };
  for (const Case& c : cases) {
    std::string text = list;
    size_t p = text.find(c.from);
    ASSERT_NE(p, std::string::npos) << c.what;
    if (c.cut)
      text.resize(p + c.from.size());
    else
      text.replace(p, c.from.size(), c.to);
    fs::path d = dir("edited");
    write_module(d / "prog.obj", prog_module());
    write_text(d / "prog.lst", text);
    kztest::RunResult r = link(with(with({"-als"}, kPlace), {"prog.obj"}), d);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    if (c.cut) {
      EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.what << "\n" << r.out;
      EXPECT_FALSE(fs::exists(d / "PROG.ALS")) << c.what;
      continue;
    }
    std::string als = read_file(d / "PROG.ALS");
    // "*" separates pieces that must appear in this order.
    size_t at = 0;
    for (size_t b = 0; b <= c.expected.size();) {
      size_t e = std::min(c.expected.find('*', b), c.expected.size());
      at = als.find(c.expected.substr(b, e - b), at);
      ASSERT_NE(at, std::string::npos) << c.what << ": " << c.expected.substr(b, e - b) << "\n" << als;
      b = e + 1;
    }
  }
}

// -alsf names a list file whose name is not the unit's: the unit is found
// through the list's .PROGRAM line, and the output takes the list's name.
TEST_F(AlsRun, NamedListFoundByItsProgram) {
  fs::path d = dir("named");
  write_module(d / "prog.obj", prog_module());
  write_text(d / "listing.lst", read_file(data_dir() / "relocation" / "prog.lst"));
  kztest::RunResult r = link(with(with({"-alsf", "listing"}, kPlace), {"prog.obj"}), d);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(d / "PROG.ALS"));
  EXPECT_EQ(read_file(d / "LISTING.ALS"), read_file(data_dir() / "relocation" / "PROG.ALS"));
}

// A unit from a relocatable load module (.rel) has no list of its own: -als
// writes nothing for it, -alsf finds it through the list's .PROGRAM line.
TEST_F(AlsRun, RelocatableInputNeedsANamedList) {
  for (bool named : {false, true}) {
    fs::path d = dir(named ? "rel_named" : "rel");
    Module m = prog_module();
    m.kind = 1;
    write_module(d / "prog.rel", m);
    write_text(d / "prog.lst", read_file(data_dir() / "relocation" / "prog.lst"));
    kztest::RunResult r = link(with(with({named ? "-alsf" : "-als"}, named ? std::vector<std::string>{"prog.lst"}
                                                                           : std::vector<std::string>{}),
                                    with(kPlace, {"prog.rel"})),
                               d);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(fs::exists(d / "PROG.ALS"), named);
    if (named) {
      EXPECT_EQ(read_file(d / "PROG.ALS"), read_file(data_dir() / "relocation" / "PROG.ALS"));
    }
  }
}

// With -fill or -cs the load module's unit 0 is the linker's own; the
// absolute list passes over it, and the lists are those of a link without.
TEST_F(AlsRun, GeneratedUnitIsPassedOver) {
  for (const char* option : {"-cs", "-fill"}) {
    fs::path d = dir(std::string("generated") + option);
    write_cmod(d / "cmod.obj");
    fs::copy_file(data_dir() / "debug" / "cmod.lst", d / "cmod.lst");
    std::string value = std::string(option) == "-cs" ? "0x100/0x10F,SUM16" : "0x100/0x10F,0xFF";
    kztest::RunResult r = link(with(with({"-g", "-alr", option, value}, kPlaceC), {"cmod.obj"}), d);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(d / "CMOD.ALS"), read_file(data_dir() / "debug" / "CMOD.ALS")) << option;
  }
}

// An inconsistency of the linker's own tables (here a module whose name is
// not the name of any of its units) is reported on the standard error and
// ends the run with the fatal status.
TEST_F(AlsRun, InternalErrorIsFatalOnStandardError) {
  fs::path d = dir("internal");
  Module m = prog_module();
  m.name = "other";
  write_module(d / "prog.obj", m);
  write_text(d / "prog.lst", read_file(data_dir() / "relocation" / "prog.lst"));
  kztest::RunResult r = link(with(with({"-als"}, kPlace), {"prog.obj"}), d);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("999L"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(222)"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("999L"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(d / "PROG.ALS"));
}

// A missing list file is reported and the other units are still written.
TEST_F(AlsRun, MissingListSkipsOnlyItsUnit) {
  fs::path d = dir("missing");
  write_module(d / "prog.obj", prog_module());
  Module other = kzobj::object("other");
  other.units[0].section("Q", kzobj::kCode, 2, 2).text = {0x97, 0x20};
  write_module(d / "other.obj", other);
  write_text(d / "prog.lst", read_file(data_dir() / "relocation" / "prog.lst"));
  kztest::RunResult r = link(with(with({"-als"}, kPlace), {"prog.obj", "other.obj"}), d);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("4352L"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("OTHER.LST"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(d / "PROG.ALS"), read_file(data_dir() / "relocation" / "PROG.ALS"));
}

// ---- With the assembler's own list files -------------------------------------------------

// Two sources assembled with objasm -l and linked with -als: the section
// lines show the final section addresses and the imported call its final
// bytes.
TEST_F(AlsRun, ListsWrittenByTheAssembler) {
  fs::path d = dir("objasm");
  write_text(d / "main.asm",
             "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT sub\nstart:\tCALL sub\n\tRET\n"
             "\t.SECTION D,DATA,ALIGN=4\ntab:\t.WORD start\n\t.END start\n");
  write_text(d / "sub.asm", "\t.PROGRAM sub\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT sub\nsub:\tRET\n\t.END\n");
  for (const char* src : {"main.asm", "sub.asm"}) {
    kztest::RunResult a = run_tool("objasm", {"-cpu", "QC44010", "-l", src}, d);
    ASSERT_EQ(a.status, 0) << a.out << a.err;
  }
  kztest::RunResult r = link({"-als", "-sc", "P=0x2000", "-sc", "D=0x3000", "main.obj", "sub.obj"}, d);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string main_als = read_file(d / "MAIN.ALS"), sub_als = read_file(d / "SUB.ALS");
  EXPECT_NE(main_als.find("P  00002000 -------------<P>-------------"), std::string::npos) << main_als;
  EXPECT_NE(main_als.find("D  00003000 -------------<D>-------------"), std::string::npos) << main_als;
  // The word that holds start's address shows it, without its mark.
  EXPECT_NE(main_als.find("D  00003000 00002000 "), std::string::npos) << main_als;
  // sub follows main's P (4 bytes) in the combined section.
  EXPECT_NE(sub_als.find("P  00002004 -------------<P>-------------"), std::string::npos) << sub_als;
  EXPECT_NE(main_als.find("KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00"), std::string::npos);
}

// ---- Readers ------------------------------------------------------------------------

TEST(AlsReaders, NumbersInAssemblerNotation) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"60", true, 60},       {"H'3C", true, 60},  {"h'3c", true, 60},  {"3CH", true, 60}, {"B'111100", true, 60},
      {"74Q", true, 60},      {"D'60", true, 60},  {"60D", true, 60},   {"", false, 0},    {"H'", false, 0},
      {"12Z", false, 0},      {"B'102", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 0;
    EXPECT_EQ(kzlink::als::parse_radix_number(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  uint32_t v = 0;
  EXPECT_TRUE(kzlink::als::parse_hex("0001000c", v));
  EXPECT_EQ(v, 0x1000Cu);
  EXPECT_FALSE(kzlink::als::parse_hex("0001 00C", v));
}

}  // namespace
