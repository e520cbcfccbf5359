// Tests of reading the inputs: which modules are refused and with what
// message (version, producer, module parameters, CPU, tool tag, load
// modules, malformed files), what the reader records (units, global unit
// numbers, text position, no-link sections, entry points, default
// libraries).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "link_run.h"

namespace kzlink {
namespace {

using testing::code_object;
using testing::LinkRun;

struct ModuleCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything. It edits a valid
  // module just before it is written.
  void (*change)(kzobj::Module&);
  const char* messages;
  bool failed;
};

// Found by GoogleTest through the argument's namespace; it shows the case name instead of a dump
// of the struct's bytes.
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

// Where a pair of rows differs in one value, that value decides. Level 2 is refused with version 3
// but only warned about with version 2, and load modules of kind 1 pass while kind 0 fails. A
// warning leaves the input usable, so failed is false in those rows.
const ModuleCase kModuleCases[] = {
    {"plain", [](kzobj::Module&) {}, "", false},
    {"cpu_for_the_family", [](kzobj::Module& m) { m.cpu = "KZCOM"; }, "", false},
    {"cpu_kz80", [](kzobj::Module& m) { m.cpu = "KZ80"; }, "*** E0117L: Input not made for this target (m.obj)\n", true},
    {"two_byte_addresses", [](kzobj::Module& m) { m.params[2] = 2; },
     "*** E0117L: Input not made for this target (m.obj)\n", true},
    {"bank_mode", [](kzobj::Module& m) { m.params[1] = 1; }, "*** E0117L: Input not made for this target (m.obj)\n",
     true},
    {"unknown_tool_tag", [](kzobj::Module& m) { m.units[0].tool_tag = "X_VA20"; },
     "*** E0117L: Input not made for this target (m.obj)\n", true},
    {"compiler_tool_tag", [](kzobj::Module& m) { m.units[0].tool_tag = "CP_VA20"; }, "", false},
    {"producer_not_ending_in_ff", [](kzobj::Module& m) { m.producer[5] = 0; },
     "*** E0117L: Input not made for this target (m.obj)\n", true},
    {"producer_fourth_byte_3", [](kzobj::Module& m) { m.producer[3] = 3; }, "", false},
    {"producer_other", [](kzobj::Module& m) { m.producer[1] = 9; }, "*** E0138L: Illegal file format (m.obj)\n", true},
    {"version_3_level_2", [](kzobj::Module& m) { m.level = 2; }, "*** E0138L: Illegal file format (m.obj)\n", true},
    {"version_2_level_2",
     [](kzobj::Module& m) {
       m.version = 2;
       m.level = 2;
     },
     "*** W0310L: Object format version 2 (m.obj)\n", false},
    {"absolute_load_module", [](kzobj::Module& m) { m.kind = 0; }, "*** E0138L: Illegal file format (m.obj)\n", true},
    {"relocatable_load_module", [](kzobj::Module& m) { m.kind = 1; }, "", false},
    {"load_module_of_a_link_with_warnings",
     [](kzobj::Module& m) {
       // Set together with info[4] because the warning concerns load modules; kind 1 alone gives
       // no message.
       m.kind = 1;
       m.info[4] = 1;
     },
     "*** W0126L: Load module made by a link with warnings (m.obj)\n", false},
    {"load_module_sub_kind_1",
     [](kzobj::Module& m) {
       m.kind = 1;
       m.sub_kind = 1;
     },
     "*** E0138L: Illegal file format (m.obj)\n", true},
    {"unit_without_file_names", [](kzobj::Module& m) { m.units[0].no_files = true; },
     "*** E0138L: Illegal file format (m.obj)\n", true},
};

class ModuleChecks : public LinkRun, public ::testing::WithParamInterface<ModuleCase> {};

// The second, unchanged object shows that a refusal stays with its own input: it must still be
// read and keep its unit, whatever happened to the first.
TEST_P(ModuleChecks, MessageAndFailure) {
  const ModuleCase& c = GetParam();
  kzobj::Module m = code_object("m");
  c.change(m);
  write("m.obj", m);
  write("z.obj", code_object("z"));  // read after it in any case
  EXPECT_EQ(link("m.obj z.obj"), c.messages);
  EXPECT_EQ(failed_inputs(), (std::vector<bool>{c.failed, false}));
  EXPECT_EQ(module(1).units.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Input, ModuleChecks, ::testing::ValuesIn(kModuleCases),
                         [](const ::testing::TestParamInfo<ModuleCase>& i) { return std::string(i.param.name); });

// The same object is linked three times and only the option changes, so the outcome goes from
// accepted to a warning to a refusal.
TEST_F(LinkRun, ObjectCpuClassDecidesAboutKzCoreObjects) {
  struct {
    const char* option;
    const char* messages;
    bool failed;
  } cases[] = {
      {"-omcl 0", "", false},
      {"-omcl 1", "*** W1312L: Input made for another core (m.obj)\n", false},
      {"-omcl 2", "*** E0117L: Input not made for this target (m.obj)\n", true},
  };
  write("m.obj", code_object("m"));
  for (const auto& c : cases) {
    // The link state is global, so a new round has to drop the messages and inputs of the previous
    // one. The tables are created again before link() uses them, and the CPU tag is set after the
    // reset.
    g_link.reset();
    ASSERT_EQ(linker_tables_create(), 0);
    g_link.cpu_tag = "KZ80";
    EXPECT_EQ(link(std::string(c.option) + " m.obj"), c.messages) << c.option;
    EXPECT_EQ(failed_inputs(), std::vector<bool>{c.failed}) << c.option;
    linker_tables_release();
  }
}

// Seven inputs fail for different reasons before a good one, which must still be read. The
// messages are expected in the order of the command line.
TEST_F(LinkRun, UnreadableInputsFailAndTheOthersAreRead) {
  kzobj::Bytes good = kzobj::write_module(code_object("good"));
  ASSERT_TRUE(kzobj::write_bytes("good.obj", good));
  // A module header where the file header belongs, a file cut in its middle
  // and a text file.
  ASSERT_TRUE(kzobj::write_bytes("header.obj", kzobj::frame(0x84, kzobj::Bytes(43, 0), 4)));
  // Half of a valid object, so the start is well formed and the fault shows only further in.
  ASSERT_TRUE(kzobj::write_bytes("cut.obj", kzobj::Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))));
  std::ofstream("text.obj") << "not an object\n";
  // An empty file, a folder and a FIFO (read without waiting for a writer).
  std::ofstream("empty.obj").close();
  ASSERT_EQ(::mkdir("folder.obj", 0755), 0);
  // An ordinary blocking open of a FIFO for reading waits for a writer. There is none here, so
  // such an open would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo("fifo.obj", 0644), 0);
  EXPECT_EQ(link("missing.obj header.obj cut.obj text.obj empty.obj folder.obj fifo.obj good.obj"),
            "*** E0113L: File not found (missing.obj)\n"
            "*** E0138L: Illegal file format (header.obj)\n"
            "*** E0138L: Illegal file format (cut.obj)\n"
            "*** E0138L: Illegal file format (text.obj)\n"
            "*** E0138L: Illegal file format (empty.obj)\n"
            "*** E0115L: Can not read file (folder.obj)\n"
            "*** E0115L: Can not read file (fifo.obj)\n");
  EXPECT_EQ(failed_inputs(), (std::vector<bool>{true, true, true, true, true, true, true, false}));
  // Failed inputs keep their place in the list, so the good one is number 7.
  EXPECT_EQ(module(7).units.size(), 1u);
}

TEST_F(LinkRun, UnitsAreNumberedOverAllInputs) {
  kzobj::Module a = code_object("a");
  // Gives the first module two units, 0 and 1, so the unit of the second must become 2 and the
  // count 3.
  a.unit("a2").section("Q", kzobj::kConst, 2);
  write("a.obj", a);
  kzobj::Module b = code_object("b");
  // Added after the section code_object() already made, hence index 1 below.
  b.units[0].section("D", kzobj::kData, 8, 4);
  b.units[0].refer("_x");
  write("b.obj", b);
  EXPECT_EQ(link("a.obj b.obj"), "");
  ASSERT_EQ(module(0).units.size(), 2u);
  EXPECT_EQ(module(0).units[1].global_number, 1u);
  EXPECT_EQ(module(1).units[0].global_number, 2u);
  EXPECT_EQ(g_link.data.global_unit_count, 3u);
  // The arguments are module, unit and section, counted from 0.
  const UnitSection& d = unit_section(1, 0, 1);
  EXPECT_STREQ(d.name, "D");
  EXPECT_EQ(d.index, 1u);
  EXPECT_EQ(d.size, 8u);
  EXPECT_EQ(d.alignment, 4u);
  EXPECT_EQ(d.type, kTypeData);
  EXPECT_EQ(d.write, 1);
  EXPECT_STREQ(module(1).units[0].files.at(0), "b.asm");
  // The text of each module starts at its recorded position.
  for (size_t i = 0; i < 2; ++i) {
    std::ifstream f(i == 0 ? "a.obj" : "b.obj", std::ios::binary);
    f.seekg(module(i).text_position);
    // get() returns the byte as 0 to 255 and -1 at the end of the file, so 0xFF can't be mistaken
    // for a position past the end.
    EXPECT_EQ(f.get(), 0xFF) << i;  // these objects have no text: the end record
  }
}

TEST_F(LinkRun, TextPositionIsTheFirstTextRecord) {
  kzobj::Module a = code_object("a");
  // Gives the module a text record; the recorded position must then lead to its first byte, 0xA0,
  // and not to the 0xFF expected for an object without text.
  a.units[0].sections[0].text = {1, 2, 3, 4};
  a.units[0].define("_a", 0, 0);
  write("a.obj", a);
  EXPECT_EQ(link("a.obj"), "");
  std::ifstream f("a.obj", std::ios::binary);
  f.seekg(module(0).text_position);
  EXPECT_EQ(f.get(), 0xA0);
  EXPECT_GT(module(0).units[0].extdef_offset, module(0).units[0].header_offset);
}

TEST_F(LinkRun, OnlyTheFirstNoLinkSectionOfANameAndTypeIsLive) {
  // The three objects differ only in their names and the type of N, so liveness depends on type
  // and order alone.
  auto with_nolink = [](const char* name, uint8_t type) {
    kzobj::Module m = code_object(name);
    m.units[0].section("N", type, 4).link = kzobj::kNoLink;
    return m;
  };
  write("a.obj", with_nolink("a", kzobj::kConst));
  write("b.obj", with_nolink("b", kzobj::kConst));
  write("c.obj", with_nolink("c", kzobj::kData));
  // The data section N joins the constant one, whose type differs.
  EXPECT_EQ(link("a.obj b.obj c.obj"), "*** W0111L: Sections of the same name not combined alike (N)\n");
  EXPECT_TRUE(unit_section(0, 0, 1).live);
  EXPECT_FALSE(unit_section(1, 0, 1).live);
  // Live although it comes last: it is the first N of type data, and the two before it are
  // constant.
  EXPECT_TRUE(unit_section(2, 0, 1).live);
}

TEST_F(LinkRun, FirstEntryPointWinsOverASecond) {
  kzobj::Module a = code_object("a");
  a.unit("a2").section("Q", kzobj::kCode, 4);
  // Unit 1 of this module would become global unit 2 when read after b.obj, with offset 4. Both
  // differ from the expected 0 and 8, so a wrong winner shows.
  a.entry = kzobj::Entry{1, 0, 4};
  kzobj::Module b = code_object("b");
  b.entry = kzobj::Entry{0, 0, 8};
  write("a.obj", a);
  write("b.obj", b);
  // The entry of a later module counts its unit from the inputs before it.
  EXPECT_EQ(link("b.obj a.obj"), "*** W0143L: Entry point given twice\n");
  const EntryPoint& e = g_link.data.entry;
  EXPECT_TRUE(e.set);
  EXPECT_EQ(e.unit, 0u);
  EXPECT_EQ(e.offset, 8u);
}

// Names are compared with case: x.lib repeated within a module and y.lib repeated across modules
// are dropped, but X.lib stays. The list keeps the order of first appearance. None of these files
// is created here, and the link is still expected to be silent.
TEST_F(LinkRun, LibrariesNamedByModulesAreListedOnce) {
  kzobj::Module a = code_object("a");
  a.libraries = {"x.lib", "y.lib", "x.lib"};
  kzobj::Module b = code_object("b");
  b.libraries = {"y.lib", "X.lib"};
  write("a.obj", a);
  write("b.obj", b);
  EXPECT_EQ(link("a.obj b.obj"), "");
  std::vector<std::string> libs(g_link.default_libraries.begin(), g_link.default_libraries.end());
  EXPECT_EQ(libs, (std::vector<std::string>{"x.lib", "y.lib", "X.lib"}));
}

}  // namespace
}  // namespace kzlink
