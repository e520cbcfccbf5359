// Tests of library extraction: members taken out for unresolved names,
// the repeated passes over a list, -el lists, default libraries named by
// the objects, -nl and -nd, search directories and wildcards, libraries
// that cannot be found or read, and the directory after a long CPU text.
#include <gtest/gtest.h>

#include <fstream>

#include "link_run.h"

namespace kzlink {
namespace {

using testing::code_object;
using testing::LinkRun;

// An object that defines the given names and refers to others.
kzobj::Module member(const std::string& name, std::vector<std::string> defines,
                     std::vector<std::string> refers = {}) {
  kzobj::Module m = code_object(name);
  for (const std::string& d : defines) m.units[0].define(d, 0, 0);
  for (const std::string& r : refers) m.units[0].refer(r);
  return m;
}

TEST_F(LinkRun, AMemberNeededByALaterLibraryRepeatsTheListPass) {
  write("main.obj", member("main", {"_main"}, {"_a"}));
  write_library("one.lib", {member("m_b", {"_b"}), member("m_unused", {"_u"})});
  write_library("two.lib", {member("m_a", {"_a"}, {"_b"})});
  EXPECT_EQ(link("main.obj -l ./one.lib,./two.lib -w 2"), "");
  EXPECT_EQ(input_paths(), (std::vector<std::string>{"main.obj", "./two.lib", "./one.lib"}));
  EXPECT_STREQ(module(1).name, "m_a");
  EXPECT_STREQ(module(2).name, "m_b");
  EXPECT_TRUE(module(2).from_library);
  EXPECT_EQ(count_unresolved(), 0u);
  // The member's units continue the global numbering; its symbols carry
  // the library flag.
  EXPECT_EQ(module(2).units[0].global_number, 2u);
  EXPECT_EQ(find_public("_b")->flags, kSymbolDefinition | kSymbolBound | kSymbolFromLibrary);
  EXPECT_EQ(module(0).units[0].refs[0]->link, find_public("_a"));
}

TEST_F(LinkRun, NamesNoLibraryDefinesEndTheSearch) {
  write("main.obj", member("main", {}, {"_a", "_missing"}));
  write_library("one.lib", {member("m_a", {"_a"})});
  EXPECT_EQ(link("main.obj -l ./one.lib"), "");
  EXPECT_EQ(input_paths().size(), 2u);
  EXPECT_EQ(count_unresolved(), 1u);
  EXPECT_EQ(module(0).units[0].refs[1]->link, nullptr);
}

TEST_F(LinkRun, UnusedLibrariesAreReportedAtWarningLevel2) {
  write("main.obj", member("main", {}, {"_a"}));
  write_library("used.lib", {member("m_a", {"_a"})});
  write_library("idle.lib", {member("m_x", {"_x"})});
  EXPECT_EQ(link("main.obj -l ./used.lib,./idle.lib -w 2"), "*** W0118L: Nothing taken from library (./idle.lib)\n");
  // Not searched at all once nothing is unresolved, and not reported below
  // warning level 2.
  g_link.reset();
  ASSERT_EQ(linker_tables_create(), 0);
  g_link.cpu_tag = "VA20";
  EXPECT_EQ(link("main.obj -l ./used.lib,./idle.lib"), "");
}

TEST_F(LinkRun, ExtractListsTakeNamedSymbolsAndWhatTheirMembersNeed) {
  write("main.obj", member("main", {}, {"_a", "_c"}));
  write_library("e.lib", {member("m_a", {"_a"}, {"_b"}), member("m_b", {"_b"}), member("m_c", {"_c"})});
  // Only _a is listed; _c is left for the library lists, of which there
  // are none.
  EXPECT_EQ(link("main.obj -el _a=./e"), "");
  std::vector<std::string> names;
  for (size_t i = 1; i < input_paths().size(); ++i) names.push_back(module(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"m_a", "m_b"}));
  EXPECT_EQ(count_unresolved(), 1u);
}

TEST_F(LinkRun, DefaultLibrariesComeFromTheObjects) {
  kzobj::Module main = member("main", {}, {"_d"});
  main.libraries = {"./d.lib"};
  write("main.obj", main);
  write_library("d.lib", {member("m_d", {"_d"})});
  EXPECT_EQ(link("main.obj"), "");
  EXPECT_EQ(input_paths().size(), 2u);
  g_link.reset();
  ASSERT_EQ(linker_tables_create(), 0);
  g_link.cpu_tag = "VA20";
  EXPECT_EQ(link("main.obj -nd"), "");
  EXPECT_EQ(input_paths().size(), 1u);
}

TEST_F(LinkRun, NoLibraryIsOpenedWithNl) {
  write("main.obj", member("main", {}, {"_a"}));
  EXPECT_EQ(link("main.obj -l ./missing.lib -nl"), "");
  g_link.reset();
  ASSERT_EQ(linker_tables_create(), 0);
  g_link.cpu_tag = "VA20";
  EXPECT_EQ(link("main.obj -l ./missing.lib"), "*** E0212L: Library not found (./missing.lib)\n");
}

TEST_F(LinkRun, LibrariesAreFoundInTheSearchDirectories) {
  write("main.obj", member("main", {}, {"_a", "_b"}));
  write_library("second/one.lib", {member("m_a", {"_a"})});
  write_library("first/one.lib", {member("m_b", {"_b"})});
  write_library("second/two.lib", {member("m_a2", {"_a"})});
  // The first directory that has the name wins.
  EXPECT_EQ(link("main.obj -L first,second -l one"), "");
  EXPECT_EQ(input_paths(), (std::vector<std::string>{"main.obj", "first/one.lib"}));
  std::string root = g_link.tool_root + "lib/604/";
  g_link.reset();
  ASSERT_EQ(linker_tables_create(), 0);
  g_link.cpu_tag = "VA20";
  EXPECT_EQ(link("main.obj -L first,second -l three"),
            "*** E0212L: Library not found (\"first/three.lib\", \"second/three.lib\", \"" + g_link.tool_root +
                "lib/604/three.lib\")\n");
}

TEST_F(LinkRun, WildcardLibraryNames) {
  write("main.obj", member("main", {}, {"_a", "_b"}));
  write_library("libs/m1.lib", {member("m_a", {"_a"})});
  write_library("libs/m2.lib", {member("m_b", {"_b"})});
  write_library("libs/x.lib", {member("m_x", {"_b"})});
  EXPECT_EQ(link("main.obj -L libs -l m*"), "");
  EXPECT_EQ(input_paths(), (std::vector<std::string>{"main.obj", "libs/m1.lib", "libs/m2.lib"}));
  std::vector<std::string> libs;
  for (LinkInput* l = g_link.libraries.head; l; l = l->next) libs.push_back(l->path);
  EXPECT_EQ(libs, (std::vector<std::string>{"libs/m1.lib", "libs/m2.lib"}));

  g_link.reset();
  ASSERT_EQ(linker_tables_create(), 0);
  g_link.cpu_tag = "VA20";
  EXPECT_EQ(link("main.obj -L libs -l q*"), "*** E9047L: No file matches (\"libs/q*.lib\", \"" + g_link.tool_root +
                                                "lib/604/q*.lib\")\n");
}

TEST_F(LinkRun, ABadLibraryIsSkippedAndTheNextOneSearched) {
  write("main.obj", member("main", {}, {"_a", "_never"}));
  write("notlib.lib", member("x", {"_a"}));
  kzobj::LibraryLayout layout;
  layout.version = 7;
  write_library("broken.lib", {member("m_a", {"_a"})}, layout);
  write_library("first.lib", {member("m_b", {"_b"})});
  write_library("good.lib", {member("m_a", {"_a"}, {"_b"})});
  // good.lib binds something, so the list is searched again (and first.lib
  // gives m_b); the bad ones are reported once.
  EXPECT_EQ(link("main.obj -l ./first.lib,./notlib.lib,./broken.lib,./missing.lib,./good.lib"),
            "*** E0138L: Illegal file format (./notlib.lib)\n"
            "*** E0138L: Illegal file format (./broken.lib)\n"
            "*** E0212L: Library not found (./missing.lib)\n");
  EXPECT_EQ(input_paths(), (std::vector<std::string>{"main.obj", "./good.lib", "./first.lib"}));
}

TEST_F(LinkRun, DirectoryFollowsAHeaderWithALongCpuText) {
  write("main.obj", member("main", {}, {"_a", "_b"}));
  kzobj::LibraryLayout layout;
  layout.cpu = "QC44010-WITH-A-LONG-CPU-TEXT";  // the header passes 64 bytes
  write_library("long.lib", {member("m_a", {"_a"}), member("m_b", {"_b"})}, layout);
  EXPECT_EQ(link("main.obj -l ./long.lib"), "");
  ASSERT_EQ(input_paths().size(), 3u);
  EXPECT_STREQ(module(1).name, "m_a");
  EXPECT_STREQ(module(2).name, "m_b");
  EXPECT_EQ(count_unresolved(), 0u);
}

TEST_F(LinkRun, LibrariesAreNotSearchedInRelocatableLinks) {
  write("main.obj", member("main", {}, {"_a"}));
  write_library("one.lib", {member("m_a", {"_a"})});
  EXPECT_EQ(link("-r main.obj -l ./one.lib"), "*** W0220L: Libraries not searched in REL mode\n");
  EXPECT_EQ(input_paths().size(), 1u);
}

TEST_F(LinkRun, AMemberIsTakenOutOnce) {
  // The index names a member for a symbol it does not define: the name
  // stays unresolved, and the member is not read again on later passes.
  write("main.obj", member("main", {}, {"_a", "_b"}));
  std::vector<kzobj::Member> ms = kzobj::members({member("m_a", {"_a"}, {"_c"}), member("m_c", {"_c"})});
  ms[0].publics = {"_a", "_b"};
  ASSERT_TRUE(kzobj::write_library_file("lie.lib", ms));
  EXPECT_EQ(link("main.obj -l ./lie.lib"), "");
  EXPECT_EQ(input_paths().size(), 3u);
  EXPECT_EQ(count_unresolved(), 1u);
}

}  // namespace
}  // namespace kzlink
