// Tests of option processing: joining the command line, the scanner and the
// value syntax of the options, option files and the option record, and the
// input list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzlink/options.h"
#include "link_fixture.h"

namespace kzlink {
namespace {

using testing::LinkTest;
namespace fs = std::filesystem;

// Follows the next pointers from head and so keeps the order of the list, which the tests compare
// along with the names. An empty list gives an empty vector.
std::vector<std::string> input_paths(const LinkInputList& list) {
  std::vector<std::string> out;
  for (LinkInput* in = list.head; in; in = in->next) out.push_back(in->path);
  return out;
}

// Reads the bytes unchanged, so a stray '\r' in the option record would be noticed. A file that
// cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Arguments are joined into one text with a blank after each, so blanks inside a value need quotes
// to survive the scanner. What gets quoted depends on the option before it: after -l the single
// piece between commas, after -el the part behind '=', and otherwise the whole argument, as in -w
// "1 2".
TEST(JoinCommandLine, QuotesByTheKindOfThePreviousArgument) {
  struct Case {
    std::vector<const char*> args;
    const char* joined;
    bool drop;
  } cases[] = {
      {{"a b.obj"}, "\"a b.obj\" ", false},
      {{"-l", "my lib.lib,b.lib"}, "-l \"my lib.lib\",b.lib ", false},
      {{"-el", "s/t=my lib,u=x"}, "-el s/t=\"my lib\",u=x ", false},
      {{"-o", "x y.abs", "c d.obj"}, "-o \"x y.abs\" \"c d.obj\" ", false},
      {{"-w", "1 2"}, "-w \"1 2\" ", false},
      {{"-Xdof", "a.obj"}, "-Xdof a.obj ", true},
      {{"-f", "-Xdof"}, "-f -Xdof ", false},  // a value, not the option
      {{"-zz", "p q"}, "-zz \"p q\" ", false},
  };
  for (const Case& c : cases) {
    // The array starts with the first real argument; no program name is passed.
    JoinedCommandLine j = join_command_line(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(j.text, c.joined);
    EXPECT_EQ(j.drop_default_file, c.drop) << c.joined;
  }
}

// One option text, the messages it gives, and a check of what it stored.
struct ScanCase {
  const char* text;
  // The exact text expected, line ends included. An empty string means that the option is accepted
  // without a message.
  const char* messages;
};

// The rows sit at the edges of the ranges: -pw takes 0x3FF, which is 1023, but not 1024. They also
// separate two errors. "-w a" has no number at all and gives E0937L, while "-w 1a" reads 1 and
// reports the rest, "a", with E0938L. In "-p 0X10" the capital X does not start a hexadecimal
// number, so 0 is read and X10 is left over.
TEST_F(LinkTest, ValueErrorsOfNumericOptions) {
  const ScanCase cases[] = {
      {"-pw 1024", "*** E9026L: Option value out of range (-pw 1024)\n"},
      {"-pw 70", ""},
      {"-pw 0x3FF", ""},
      {"-pl 19", "*** E9026L: Option value out of range (-pl 19)\n"},
      {"-pl 0", ""},
      {"-pl 256", "*** E9026L: Option value out of range (-pl 256)\n"},
      {"-w 3", "*** E9026L: Option value out of range (-w 3)\n"},
      {"-w a", "*** E0937L: Illegal option value (-w a)\n"},
      {"-w 1a", "*** E0938L: Unexpected characters in option (a)\n"},
      {"-w", "*** E0937L: Illegal option value (-w )\n"},
      {"-p 0X10", "*** E0938L: Unexpected characters in option (X10)\n"},
      {"-AL 3", "*** E9026L: Option value out of range (-AL 3)\n"},
      {"-PS q", "*** E0937L: Illegal option value (-PS q)\n"},
      {"-cpu", "*** E0937L: Illegal option value (-cpu)\n"},
      {"-cpu 4x", "*** E0937L: Illegal option value (-cpu 4x)\n"},
      {"-e 1abc", "*** E0937L: Illegal option value (-e 1abc)\n"},
      {"-e main+1", "*** E0938L: Unexpected characters in option (+1)\n"},
      {"-o", "*** E0937L: Illegal option value (-o )\n"},
  };
  for (const ScanCase& c : cases) {
    // Starts each row from default options, so no stored value carries over to the next.
    g_link.opt = LinkOptions{};
    scan_options(c.text);
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

TEST_F(LinkTest, OptionsStoreTheirValues) {
  scan_options(
      "-pw 75 -pl 20 -w 2 -p 0xff -omcl 0 -AL 2 -PS h -cpu qc44010 -e _main -o out -m lst "
      "-r -g -dt -nd -fdi -V -cmsg -cwno -Xdemangle -symtab -ngs -xl -slf loc -@sl -mlf sec.map");
  EXPECT_EQ(messages(), "");
  // A reference, not a copy, so the checks after the second scan_options call see the changed
  // values.
  const LinkOptions& o = g_link.opt;
  EXPECT_EQ(o.page_width, 75u);  // 80 only in the settings step
  EXPECT_EQ(o.page_length, 20u);
  EXPECT_EQ(o.warning_level, 2u);
  // The warning level is kept in two places, the options and the message state, and -w has to set
  // both.
  EXPECT_EQ(g_link.msg.warning_level, 2);
  EXPECT_EQ(o.pad_byte, 255u);
  EXPECT_EQ(o.object_cpu_level, 0u);
  EXPECT_EQ(g_link.allocation_method(), 2u);
  EXPECT_EQ(o.program_size, ProgramSize::H);
  EXPECT_EQ(o.cpu_name, "qc44010");
  EXPECT_EQ(o.entry_symbol, "_main");
  EXPECT_EQ(o.output_name, "out");
  EXPECT_EQ(o.list_name, "lst");
  EXPECT_TRUE(g_link.relocatable());
  // The low 16 bits hold single flags and two small fields. -r puts 1 in the link field and -AL 2
  // puts 2 in the allocation field. Comparing the whole half word also catches a flag set by
  // mistake.
  EXPECT_EQ(g_link.mode_setting & 0xFFFF,
            kModeDebug | kModeListDt | kModeNoDefaultLibraries | kModeKeepWorkFiles | kModeBanner |
                kModeOptionSeen | (1u << kModeLinkShift) | (2u << kModeAllocShift));
  EXPECT_TRUE(o.cmsg && o.cwno && !o.demangle && o.symtab && !o.global_symbols);
  EXPECT_TRUE(o.xref_map && o.local_map && o.local_map_extended && o.section_map);
  EXPECT_EQ(o.local_map_name, "loc");
  EXPECT_EQ(o.section_map_name, "sec.map");

  // Later options replace and cancel.
  scan_options("-a -Xg -XV -Xsl -Xxl -Xml -Xm -o other");
  // -a takes back the earlier -r. The -X forms clear what -g, -V and the three map options set,
  // and a second -o replaces the first name.
  EXPECT_FALSE(g_link.relocatable());
  EXPECT_EQ(g_link.mode_setting & (kModeDebug | kModeBanner), 0u);
  EXPECT_TRUE(g_link.mode_setting & kModeNoListFile);
  EXPECT_FALSE(o.xref_map || o.local_map || o.section_map);
  EXPECT_EQ(o.output_name, "other");
}

// The scanner cannot know whether an unknown option takes a value, so it reports the name alone
// and reads on. The 5 is then an ordinary input and gets the suffix .obj.
TEST_F(LinkTest, UnknownOptionIsReportedAndItsValueBecomesAnInput) {
  scan_options("-zz 5 -V");
  EXPECT_EQ(messages(), "*** E0941L: Unknown option (-zz)\n");
  EXPECT_EQ(input_paths(g_link.inputs), std::vector<std::string>{"5.obj"});
  EXPECT_TRUE(g_link.mode_setting & kModeOptionSeen);
}

TEST_F(LinkTest, InputsGetObjAndAreListedOnce) {
  fs::create_directories("in");
  for (const char* f : {"in/b.obj", "in/A.obj", "in/c.o"}) std::ofstream(f) << "x";
  // The dot in dir.x belongs to the folder, so c still gets .obj. Matches of a pattern are added
  // in sorted order, capitals first, and c.o does not match. A comma does not separate inputs:
  // "y.obj," is reported, yet both names are added. The second x.obj is reported and left out.
  scan_options("\"a b\" dir.x/c in/*.obj x.obj x.obj y.obj,z.obj nothing*");
  EXPECT_EQ(messages(),
            "*** E0130L: Name given twice or in conflict (x.obj)\n"
            "*** E0937L: Illegal option value (y.obj,)\n"
            "*** E9047L: No file matches (nothing*.obj)\n");
  EXPECT_EQ(input_paths(g_link.inputs),
            (std::vector<std::string>{"a b.obj", "dir.x/c.obj", "in/A.obj", "in/b.obj", "x.obj", "y.obj", "z.obj"}));
  fs::remove_all("in");
}

TEST_F(LinkTest, ListOptionsTakePiecesWithBlanksAroundCommas) {
  // Blanks next to a comma do not end the list, but a blank between two names does, so a.obj is an
  // input. A repeated plain name is reported and dropped, whereas the pattern x*.lib may be given
  // twice.
  scan_options("-l \"my lib\" , b.lib,c -L d1,d2 -L d1 -l b.lib -l x*.lib -l x*.lib a.obj");
  EXPECT_EQ(messages(),
            "*** E0130L: Name given twice or in conflict (d1)\n"
            "*** E0130L: Name given twice or in conflict (b.lib)\n");
  EXPECT_EQ(input_paths(g_link.libraries),
            (std::vector<std::string>{"my lib.lib", "b.lib", "c.lib", "x*.lib", "x*.lib"}));
  ASSERT_EQ(g_link.opt.library_dirs.size(), 2u);
  EXPECT_EQ(input_paths(g_link.inputs), std::vector<std::string>{"a.obj"});

  scan_options("-l a.lib,");
  EXPECT_EQ(messages(), "*** E0937L: Illegal option value (-l a.lib,)\n");
  scan_options("-nl");
  // -nl empties the list collected so far and turns the library search off; a later -l turns it on
  // again.
  EXPECT_EQ(g_link.libraries.count, 0u);
  EXPECT_TRUE(g_link.mode_setting & kModeNoLibrarySearch);
  scan_options("-l e");
  EXPECT_FALSE(g_link.mode_setting & kModeNoLibrarySearch);
}

TEST_F(LinkTest, SymbolDefinitions) {
  const ScanCase cases[] = {
      {"-df a=0x10", ""},
      {"-df b=other", ""},
      {"-df c=12", ""},
      {"-df a=3", "*** E0130L: Name given twice or in conflict (a)\n"},
      {"-df 1x=2", "*** E0937L: Illegal option value (-df 1x=2)\n"},
      {"-df d", "*** E0937L: Illegal option value (-df d)\n"},
      {"-df d=", "*** E0937L: Illegal option value (-df d=)\n"},
      {"-df d=5z", "*** E0938L: Unexpected characters in option (z)\n"},
      {"-df d=sym+1", "*** E0938L: Unexpected characters in option (+1)\n"},
  };
  // The options are not reset between rows, because a=3 has to meet the earlier a=0x10.
  for (const ScanCase& c : cases) {
    scan_options(c.text);
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
  const std::vector<SymbolDefinitionOption>& d = g_link.opt.definitions;
  // Only the first three rows leave an entry. A refused text such as d=5z stores nothing, even
  // though its number was partly read.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_STREQ(d[0].name, "a");
  // Kind 1 is a number and kind 3 another symbol's name. "0x10" is stored as 16 and "12" is read
  // as decimal.
  EXPECT_EQ(d[0].kind, 1);
  EXPECT_EQ(d[0].number, 16u);
  EXPECT_EQ(d[1].kind, 3);
  EXPECT_STREQ(d[1].symbol, "other");
  EXPECT_EQ(d[2].number, 12u);
}

TEST_F(LinkTest, ExtractLists) {
  // "/" separates the symbols of one library and "," starts the next list. lib1 has no suffix and
  // gets .lib, while lib2.a keeps its own. The -nl in front shows that -el switches the library
  // search back on.
  scan_options("-nl -el a/b=lib1,c=dir/lib2.a");
  EXPECT_EQ(messages(), "");
  const std::vector<ExtractListOption>& el = g_link.opt.extract_lists;
  ASSERT_EQ(el.size(), 2u);
  EXPECT_STREQ(el[0].library, "lib1.lib");
  ASSERT_EQ(el[0].symbols.size(), 2u);
  EXPECT_STREQ(el[0].symbols[1], "b");
  EXPECT_STREQ(el[1].library, "dir/lib2.a");
  EXPECT_FALSE(g_link.mode_setting & kModeNoLibrarySearch);

  // The order of the rows matters: b was taken by the scan above, and _f__Fi must be stored by one
  // row before the next can clash with it. For a mangled name the message shows the readable form
  // as well.
  const ScanCase cases[] = {
      {"-el b=lib3", "*** E0262L: Symbol given twice (b)\n"},
      {"-el _f__Fi=lib3", ""},
      {"-el _f__Fi=lib4", "*** E0262L: Symbol given twice (f(int) / _f__Fi)\n"},
      {"-el x", "*** E0937L: Illegal option value (-el x)\n"},
      {"-el x=", "*** E0937L: Illegal option value (-el x=)\n"},
      {"-el 9x=l", "*** E0938L: Unexpected characters in option (9x)\n"},
  };
  for (const ScanCase& c : cases) {
    scan_options(c.text);
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

TEST_F(LinkTest, SectionGroupsAndLocations) {
  // "+" joins names within one entry and "," starts the next. The word after "/" is the section
  // type, so the second "CODE" is a type and not a name. After "=" a number gives an address and a
  // name gives an area; z has neither.
  scan_options("-gr G1=code/CODE+dat*/data,G2=x -sc @d+s/stack=0x1000,y=ROM1,z");
  EXPECT_EQ(messages(), "");
  const LinkOptions& o = g_link.opt;
  ASSERT_EQ(o.groups.size(), 2u);
  EXPECT_STREQ(o.groups[0].name, "G1");
  ASSERT_EQ(o.groups[0].members.size(), 2u);
  EXPECT_EQ(o.groups[0].members[0].type, 0);
  EXPECT_STREQ(o.groups[0].members[1].name, "dat*");
  EXPECT_EQ(o.groups[0].members[1].type, 1);
  EXPECT_EQ(o.groups[1].members[0].type, kAnySectionType);
  EXPECT_TRUE(o.section_wildcards);
  ASSERT_EQ(o.locations.size(), 3u);
  EXPECT_STREQ(o.locations[0].names[0].name, "@d");
  EXPECT_EQ(o.locations[0].names[1].type, 2);
  EXPECT_EQ(o.locations[0].location_kind, kLocationAddress);
  EXPECT_EQ(o.locations[0].address, 0x1000u);
  EXPECT_EQ(o.locations[1].location_kind, kLocationArea);
  EXPECT_STREQ(o.locations[1].area, "ROM1");
  EXPECT_EQ(o.locations[2].location_kind, kLocationNone);

  // These rows build on the scan above, where G1 and the section code are already in use. G4 comes
  // back in three rows without a "defined twice" message, so a refused text does not reserve the
  // group name.
  const ScanCase cases[] = {
      {"-gr G1=q", "*** E0110L: Group name defined twice (G1)\n"},
      {"-gr G3=code", "*** E0261L: Section given twice (code)\n"},
      {"-sc dat*", ""},  // names with "*" are not compared
      {"-gr 3G=a", "*** E0938L: Unexpected characters in option (3G=a)\n"},
      {"-gr G4", "*** E0937L: Illegal option value (-gr G4)\n"},
      {"-gr G4=a/rom", "*** E0938L: Unexpected characters in option (rom)\n"},
      {"-gr G4=a-b", "*** E0938L: Unexpected characters in option (-b)\n"},
      {"-sc w=", "*** E0937L: Illegal option value (-sc w=)\n"},
      {"-sc w=-1", "*** E0938L: Unexpected characters in option (-1)\n"},
      {"-sc w=0x10q", "*** E0938L: Unexpected characters in option (q)\n"},
  };
  for (const ScanCase& c : cases) {
    scan_options(c.text);
    EXPECT_EQ(messages(), c.messages) << c.text;
  }
}

TEST_F(LinkTest, PackSectionsConflictWithFillAndCheckSums) {
  // -pk is given three times, before and after -fill, but the warning comes once and no pack
  // section remains. The blanks around the comma are removed from the stored fill text.
  scan_options("-pk a -pk b -fill 0/0xF , 0 -pk c");
  EXPECT_EQ(messages(), "*** W1507L: -pk not used together with -fill or -cs\n");
  EXPECT_TRUE(g_link.opt.pack_sections.empty());
  EXPECT_EQ(g_link.opt.fill_texts, std::vector<std::string>{"0/0xF,0"});

  // Clears the options so that the other order can be tested: here -cs comes first and -pk is
  // refused when it arrives.
  g_link.opt = LinkOptions{};
  scan_options("-cs 0/0xFF,CRC32 -pk a -pk b");
  EXPECT_EQ(messages(), "*** W1507L: -pk not used together with -fill or -cs\n");
  EXPECT_TRUE(g_link.opt.pack_sections.empty());

  g_link.opt = LinkOptions{};
  // Blanks around "=", "/" and "," are dropped and the text is stored as one string. After "1/2" a
  // blank without such a sign ends the value, so x.obj is an input.
  scan_options("-ro R1 = 0x0 / 0xFF , R2=0x100/0x1FF -ra M=1/2 x.obj");
  EXPECT_EQ(g_link.opt.rom_area_texts, std::vector<std::string>{"R1=0x0/0xFF,R2=0x100/0x1FF"});
  EXPECT_EQ(g_link.opt.ram_area_texts, std::vector<std::string>{"M=1/2"});
  EXPECT_EQ(input_paths(g_link.inputs), std::vector<std::string>{"x.obj"});
}

class OptionFileTest : public LinkTest {
 protected:
  // The base class sets up first, then the record file is opened; TearDown goes the opposite way.
  // If the file cannot be made, the ASSERT keeps the test body from running.
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(kzsys::create_work_file("__XXXXXX", g_link.option_record));
  }
  void TearDown() override {
    kzsys::remove_work_file(g_link.option_record);
    LinkTest::TearDown();
  }
  std::string record() {
    // The scanner writes through a buffered FILE, while the test reads the file by its path.
    // Without the flush the last lines could be missing.
    std::fflush(g_link.option_record.fp);
    return read_file(g_link.option_record.path);
  }
};

TEST_F(OptionFileTest, CommentsQuotesAndNesting) {
  std::ofstream("inner.opt") << "-g\n";
  std::ofstream("opts.opt") << "-o out.abs   # the output\r\n"
                               "\"with # hash.obj\" plain # comment \"x\"\n"
                               "-f inner.opt\n"
                               "\"open quote.obj\n"
                               "-pw 100";  // no line end at the end
  scan_options("-f opts.opt -a");
  // The nested file is named in a warning and not opened: -g from inner.opt has no effect, as the
  // debug flag check below shows.
  EXPECT_EQ(messages(), "*** W0137L: Option files can not be nested (-f inner.opt)\n");
  EXPECT_EQ(g_link.opt.output_name, "out.abs");
  EXPECT_EQ(g_link.opt.page_width, 100u);
  EXPECT_FALSE(g_link.mode_setting & kModeDebug);
  // A "#" inside quotes is part of the name; outside them it starts a comment, including any quote
  // that follows. A quote left open ends with its line, so the next line is read normally.
  EXPECT_EQ(input_paths(g_link.inputs),
            (std::vector<std::string>{"with # hash.obj", "plain.obj", "open quote.obj"}));
  // The record keeps options but not inputs, and leaves out comments and the '\r'. The nested -f
  // is recorded although it was not followed. The empty line marks the end of the file, so -a
  // belongs to the command line.
  EXPECT_EQ(record(), "-f opts.opt\n@ -o out.abs\n@ -f inner.opt\n@ -pw 100\n\n-a\n");
}

TEST_F(OptionFileTest, MissingOptionFiles) {
  fs::create_directories("adir");
  scan_options("-f none.opt -f adir");
  EXPECT_EQ(messages(), "*** E0113L: File not found (none.opt)\n*** E0113L: File not found (adir)\n");
  // A folder is treated like a missing file. The option is recorded in both cases, but with no "@"
  // lines and no closing empty line, and scanning goes on with the next option.
  EXPECT_EQ(record(), "-f none.opt\n-f adir\n");
  fs::remove_all("adir");
}

}  // namespace
}  // namespace kzlink
