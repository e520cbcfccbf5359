/*
 * Checks the record that gathers the linker options of several targets into one set of values for
 * editing and writes the changes back. Merge takes the targets one after another: equal values
 * stay, differing ones turn mixed, shown as 2 for a switch, -2 for a level and empty for texts and
 * lists. ApplyPageData then writes the options marked in the mask, where a group names the page
 * and low bits the option on it, so unmarked ones keep what each target had. GetPreviewText turns
 * the record into option lines and leaves mixed values out.
 */
#include "kzopt/lnkpage.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace kzopt {
namespace {

using P = CTolOptLnkPageData;

KzLnkOpt parsed(const std::string& text) {
  KzLnkOpt o;
  // ASSERT cannot be used in a function that returns a value, so a failed parse is reported with
  // its text and the test goes on.
  EXPECT_EQ(o.ParseOptionText(text), 1) << text;
  return o;
}

// The record merged over the targets given as option texts.
P merged(std::initializer_list<const char*> texts) {
  P p;
  for (const char* t : texts) p.Merge(parsed(t));
  return p;
}

// Splits the preview at CR LF. A last line without that end comes out marked UNENDED, so a
// comparison fails instead of letting it pass.
std::vector<std::string> preview_lines(const P& p, int with_files = 0) {
  std::vector<std::string> out;
  const std::string t = p.GetPreviewText(with_files);
  size_t at = 0;
  while (at < t.size()) {
    const size_t e = t.find("\r\n", at);
    if (e == std::string::npos) {
      out.push_back("UNENDED:" + t.substr(at));
      break;
    }
    out.push_back(t.substr(at, e - at));
    at = e + 2;
  }
  return out;
}

TEST(LinkerPageData, MergedValuesAcrossTargets) {
  FakeHost h;
  struct Case {
    std::vector<const char*> targets;
    std::string what, expected;
  };
  auto value = [](const P& p, const std::string& what) -> std::string {
    if (what == "g") return std::to_string(p.g);
    if (what == "w") return std::to_string(p.w);
    if (what == "AL") return std::to_string(p.auto_locate);
    if (what == "pl") return p.pl;
    if (what == "pw") return p.pw;
    if (what == "entry") return p.entry;
    if (what == "extra") return p.extra;
    if (what == "map") return std::to_string(p.map_list);
    if (what == "L") return std::to_string(p.lib_paths.size());
    // Any other name gives the areas as one text, each with its is_rom digit behind the end:
    // IR=00000000/00000FFF1; is IR from 0 to FFF in ROM.
    std::string t;
    for (const auto& a : p.areas) t += a.name + "=" + a.start + "/" + a.end + std::to_string(a.is_rom) + ";";
    return t;
  };
  // Page length and width are compared as numbers: 0x3C and 60 agree, 0 shows the default 60, and
  // a width that does not read shows 132. Areas are compared as a whole list: FFF and 0FFF agree,
  // but another order, kind, count or address in one of them empties it. Library paths are
  // compared as written, so "a" and "A" differ.
  const Case cases[] = {
      {{"-g", "-g"}, "g", "1"},
      {{"-g", ""}, "g", "2"},
      {{"", "-g"}, "g", "2"},
      {{"-w 2", "-w 2"}, "w", "2"},
      {{"-w 2", "-w 0"}, "w", "-2"},
      {{"", "-w 1"}, "w", "1"},  // no level shows as 1
      {{"", "-AL 0"}, "AL", "0"},  // no auto-locate shows as 0
      {{"-AL 2", "-AL 1"}, "AL", "-2"},
      {{"-pl 0x3C", "-pl 60"}, "pl", "60"},
      {{"-pl 0"}, "pl", "60"},
      {{"-pl 50", "-pl 60"}, "pl", ""},
      {{"-pw wide"}, "pw", "132"},
      {{"-pw 0x50", "-pw 80"}, "pw", "80"},
      {{"-e start", "-e start"}, "entry", "start"},
      {{"-e start", "-e main"}, "entry", ""},
      {{"-Xq", "-Xq"}, "extra", "-Xq"},
      {{"-Xq", "-Xr"}, "extra", ""},
      {{"-m", "-Xm"}, "map", "2"},
      {{"-L \"a\" -L \"b\"", "-L \"a\" -L \"b\""}, "L", "2"},
      {{"-L \"a\" -L \"b\"", "-L \"a\""}, "L", "0"},
      {{"-L \"a\"", "-L \"A\""}, "L", "0"},
      {{"-ro IR=0/FFF", "-ro IR=0000/0FFF"}, "areas", "IR=00000000/00000FFF1;"},
      {{"-ro IR=0x0/H'FFF -ra DR=1000/1FFF"}, "areas", "IR=00000000/00000FFF1;DR=00001000/00001FFF0;"},
      {{"-ro IR=0/FFF", "-ra IR=0/FFF"}, "areas", ""},
      {{"-ro IR=0/FFF", "-ro IR=0/FFF -ro IX=1000/1FFF"}, "areas", ""},
      {{"-ro IR=0/FFF -ro IX=1000/1FFF", "-ro IX=1000/1FFF -ro IR=0/FFF"}, "areas", ""},
      {{"-ro IR=0/FFF", "-ro IR=0/FFE"}, "areas", ""},
      {{"-ro IR=-1/FFF -ro IX=0/1"}, "areas", "IR=*****/00000FFF1;IX=00000000/000000011;"},  // does not normalise: marked
      {{"-ro IR=0/FFF -ro IX=0/1", "-ro IR=-1/FFF -ro IX=0/1"}, "areas", ""},
  };
  for (const auto& c : cases) {
    P p;
    for (const char* t : c.targets) p.Merge(parsed(t));
    std::string label;
    for (const char* t : c.targets) label += std::string("[") + t + "]";
    EXPECT_EQ(value(p, c.what), c.expected) << label << " " << c.what;
  }
}

TEST(LinkerPageData, UntouchedMixedValuesStayPerTarget) {
  FakeHost h;
  KzLnkOpt a = parsed("-g -w 2 -m");
  KzLnkOpt b = parsed("-w 0 -Xm");
  P p;
  p.Merge(a);
  p.Merge(b);
  EXPECT_EQ(p.g, 2);
  EXPECT_EQ(p.w, -2);
  const auto lines = preview_lines(p);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "-g"), 0);
  // Only the entry text was changed.
  p.entry = "main";
  // Within the basic group 0x4 stands for the entry text. The mixed g, w and map list are
  // unmarked, so the 2 and -2 in the record reach neither target.
  p.mask |= P::kGroupBasic | 0x4;
  EXPECT_EQ(a.ApplyPageData(&p), 1);
  EXPECT_EQ(b.ApplyPageData(&p), 1);
  EXPECT_EQ(a.g, 1);
  EXPECT_EQ(b.g, 0);
  EXPECT_EQ(a.w + b.w, "20");
  EXPECT_EQ(a.map_list * 10 + b.map_list, 10);
  EXPECT_EQ(a.entry + b.entry, "mainmain");
  // A mixed w that was marked stays too.
  p.mask |= P::kGroupBasic | 0x8;
  a.ApplyPageData(&p);
  EXPECT_EQ(a.w, "2");
}

TEST(LinkerPageData, SectionsAttachToAreasOrAddresses) {
  FakeHost h;
  // IR names an area, so CODE is kept with that area; 1000 names none and becomes an address line,
  // and CODE2, which has no address, gets the marker *****.
  P p = merged({"-ro IR=0/FFF -sc CODE/code=IR -sc X/data/PAGE=1000 -sc CODE2"});
  ASSERT_EQ(p.areas.size(), 1u);
  EXPECT_EQ(p.areas[0].sections.names, (std::vector<std::string>{"CODE"}));
  EXPECT_EQ(p.areas[0].sections.kinds, (std::vector<std::string>{"code"}));
  ASSERT_EQ(p.sections.size(), 2u);
  EXPECT_EQ(p.sections[0].address, "1000");
  EXPECT_EQ(p.sections[0].sections.aligns, (std::vector<std::string>{"PAGE"}));
  EXPECT_EQ(p.sections[1].address, "*****");
  EXPECT_EQ(p.sections[1].sections.names, (std::vector<std::string>{"CODE2"}));

  // Applied back: areas first, then addresses; a line without an address
  // gets none back, never the marker.
  KzLnkOpt t = parsed("-ro IR=0/FFF");
  p.sections[0].address = "2000";
  p.sections[0].sections = {{"DATA"}, {""}, {""}};
  // 0x4 of the layout group marks the sections alone; the areas have 0x2, which is why the area
  // line keeps its short form.
  p.mask = P::kGroupLayout | 0x4;
  EXPECT_EQ(t.ApplyPageData(&p), 1);
  EXPECT_EQ(t.sections, (std::vector<std::string>{"CODE/code=IR", "DATA=2000", "CODE2"}));
  EXPECT_EQ(t.areas, (std::vector<std::string>{"-ro IR=0/FFF"}));  // areas untouched
}

TEST(LinkerPageData, SectionMergeScenarios) {
  FakeHost h;
  // sections counts the address lines left after both merges, area_sections the names attached to
  // areas. Address lines are kept if both targets have the same ones in the same order and
  // writing; one difference drops them all.
  struct Case {
    const char* first;
    const char* second;
    size_t sections;
    size_t area_sections;
  };
  const Case cases[] = {
      {"-sc X=100", "-sc X=100 -sc Y=200", 0, 0},
      {"-sc X=100 -sc Y=200", "-sc X=100", 0, 0},
      {"-sc X=100 -sc Y=200", "-sc X=100 -sc Y=200", 2, 0},
      {"-sc X=100 -sc Y=200", "-sc Y=200 -sc X=100", 0, 0},
      {"-sc X/code=100", "-sc X/CODE=100", 0, 0},  // kinds compared as written
      {"-sc X", "-sc X", 1, 0},
      {"-ro IR=0/FFF -sc A=IR", "-ro IR=0/FFF -sc A=IR", 0, 1},
      {"-ro IR=0/FFF -sc A=IR", "-ro IR=0/FFF -sc B=IR", 0, 0},
      {"-ro IR=0/FFF -sc A=IR", "-ro IR=0/FFF", 0, 0},
      // The last line at an area counts, in Load as in Merge.
      {"-ro IR=0/FFF -sc A=IR -sc B=IR", "-ro IR=0/FFF -sc A=IR -sc B=IR", 0, 1},
      // Areas that differ are dropped; the lines are then address lines.
      {"-ro IR=0/FFF -sc A=IR", "-ro IR=0/FFE -sc A=IR", 0, 0},
  };
  for (const auto& c : cases) {
    P p = merged({c.first, c.second});
    size_t in_areas = 0;
    for (const auto& a : p.areas) in_areas += a.sections.names.size();
    EXPECT_EQ(p.sections.size(), c.sections) << c.first << " | " << c.second;
    EXPECT_EQ(in_areas, c.area_sections) << c.first << " | " << c.second;
  }
}

TEST(LinkerPageData, AreasApplyOrKeepTheList) {
  FakeHost h;
  P p = merged({"-ro IR=0/FFF -ra DR=1000/1FFF", "-ro IR=0000/0FFF -ra DR=1000/1FFF"});
  ASSERT_EQ(p.areas.size(), 2u);
  KzLnkOpt t = parsed("-ro OLD=0/1");
  p.mask = P::kGroupLayout | 0x2;
  EXPECT_EQ(t.ApplyPageData(&p), 1);
  EXPECT_EQ(t.areas, (std::vector<std::string>{"-ro IR=0x00000000/0x00000FFF", "-ra DR=0x00001000/0x00001FFF"}));
  // An address the pages left unreadable: nothing is written, result 0.
  p.areas[1].end = "ZZ";
  // The whole list is read before any of it is written: IR still reads, but ZZ is no hexadecimal
  // number, so the target keeps both lines as they were.
  EXPECT_EQ(t.ApplyPageData(&p), 0);
  EXPECT_EQ(t.areas, (std::vector<std::string>{"-ro IR=0x00000000/0x00000FFF", "-ra DR=0x00001000/0x00001FFF"}));
  for (const auto& a : t.areas) EXPECT_EQ(a.find("*****"), std::string::npos);
  // An is-ROM outside 0 and 1 is left out.
  p.areas[1].end = "1FFF";
  p.areas[0].is_rom = 3;
  EXPECT_EQ(t.ApplyPageData(&p), 1);
  EXPECT_EQ(t.areas, (std::vector<std::string>{"-ra DR=0x00001000/0x00001FFF"}));
}

// Changes on two pages share low bits (g is 0x2 of the first page, the
// areas 0x2 of the layout page): marked through MarkChange, each page
// applies only its own options, so targets whose areas differ keep them.
TEST(LinkerPageData, ChangesOnTwoPagesApplyOnlyTheirOwnOptions) {
  FakeHost h;
  KzLnkOpt a = parsed("-ro IR=0/FFF -sc CODE=IR -AL 1");
  KzLnkOpt b = parsed("-ro IX=0/7FF -sc DATA=IX -AL 1");
  P p;
  p.Merge(a);
  p.Merge(b);
  ASSERT_TRUE(p.areas.empty());
  p.g = 1;
  // MarkChange keeps the bits apart by group, so 0x2 here means g and does not reach the areas,
  // which have the same bit in the layout group.
  p.MarkChange(P::kGroupBasic, 0x2);
  p.check_locate = 1;
  p.MarkChange(P::kGroupLayout, 0x8);
  p.AddDefineChange({"S", "1", 1}, 1);
  for (KzLnkOpt* t : {&a, &b}) EXPECT_EQ(t->ApplyPageData(&p), 1);
  EXPECT_EQ(a.areas, std::vector<std::string>{"-ro IR=0/FFF"});
  EXPECT_EQ(b.areas, std::vector<std::string>{"-ro IX=0/7FF"});
  EXPECT_EQ(a.sections, std::vector<std::string>{"CODE=IR"});
  EXPECT_EQ(a.GetAutoLocate(), 1);
  EXPECT_EQ(a.g + b.g + a.check_locate + b.check_locate, 4);
  EXPECT_EQ(a.defines, std::vector<std::string>{"S=1"});
  // The same bits set in the mask by hand keep the mask's reading.
  p.ClearChanges();
  EXPECT_EQ(p.mask, 0u);
  // Without marks by group the one 0x2 counts for both groups named in the mask, so the record's
  // empty area list is written and a loses its areas.
  p.mask = P::kGroupBasic | P::kGroupLayout | 0x2;
  a.ApplyPageData(&p);
  EXPECT_TRUE(a.areas.empty());
}

TEST(LinkerPageData, RegisterBanks) {
  FakeHost h;
  CTolOptLnk a;
  // Register banks depend on flag 9, which KzLnkOpt leaves off; hence the plain CTolOptLnk with
  // the flag set by hand.
  a.flag[9] = 1;
  a.SetRegisterBanks("0,3-5");
  CTolOptLnk b = a;
  P p;
  p.Merge(a);
  ASSERT_EQ(p.banks.size(), 32u);
  std::string used;
  for (int i = 0; i < 32; ++i)
    if (p.banks[static_cast<size_t>(i)]) used += std::to_string(i) + " ";
  EXPECT_EQ(used, "0 3 4 5 ");
  // With 4 out of the middle, the range 3-5 comes back as single banks 3 and 5.
  p.banks[4] = 0;
  p.mask = P::kGroupBanks | 0x1;
  b.ApplyPageData(&p);
  EXPECT_EQ(b.GetRegisterBanks(), "0,3,5");
  // A mixed bank is dropped on apply and from the preview.
  CTolOptLnk c;
  c.flag[9] = 1;
  c.SetRegisterBanks("0,7");
  // c is merged into the record as edited, not into the first values of a: bank 4 is 0 in both and
  // stays 0, bank 0 is 1 in both, and 3, 5 and 7 differ and turn to 2.
  p.Merge(c);
  EXPECT_EQ(p.banks[0], 1);
  EXPECT_EQ(p.banks[3], 2);
  EXPECT_EQ(p.banks[7], 2);
  b.ApplyPageData(&p);
  EXPECT_EQ(b.GetRegisterBanks(), "0");
  const auto lines = preview_lines(p);
  EXPECT_EQ(lines.front(), "-rg 0");
}

TEST(LinkerPageData, SymbolDefinitions) {
  FakeHost h;
  KzLnkOpt a = parsed("-df A=1 -df B=2");
  KzLnkOpt b = parsed("-df B=2 -df C=3");
  P p;
  p.Merge(a);
  p.Merge(b);
  ASSERT_EQ(p.symbols.size(), 3u);
  // The name and the state are joined: A5 is A with state 5, defined in one target only, while
  // state 1 means that both have B with the same value.
  EXPECT_EQ(p.symbols[0].name + std::to_string(p.symbols[0].state), "A5");
  EXPECT_EQ(p.symbols[1].name + std::to_string(p.symbols[1].state), "B1");
  EXPECT_EQ(p.symbols[2].name + std::to_string(p.symbols[2].state), "C5");
  const auto lines = preview_lines(p);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "-df B=2"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "-df A=1"), 0);
  // Kind 1 edits or appends with "=", kind 2 removes only on the same
  // value, kind 3 and others do nothing.
  p.AddDefineChange({"B", "9", 1}, 1);
  p.AddDefineChange({"N", "", 1}, 1);
  // A is 1 in the first target, so a removal for the value 2 leaves it; the next one names C with
  // its real value 3 and takes it out of b.
  p.AddDefineChange({"A", "2", 1}, 2);
  p.AddDefineChange({"C", "3", 1}, 2);
  p.AddDefineChange({"A", "", 1}, 3);
  p.AddDefineChange({"A", "", 1}, 7);
  EXPECT_EQ(p.mask, P::kGroupDefines | 0x1);
  a.ApplyPageData(&p);
  b.ApplyPageData(&p);
  EXPECT_EQ(a.defines, (std::vector<std::string>{"A=1", "B=9", "N="}));
  EXPECT_EQ(b.defines, (std::vector<std::string>{"B=9", "N="}));
  p.ClearChanges();
  EXPECT_EQ(p.mask, 0u);
  EXPECT_TRUE(p.define_changes.empty());
}

TEST(LinkerPageData, MemberListFiles) {
  FakeHost h;
  KzLnkOpt a = parsed("-alsf \"Main.lst\" -alrf \"x\\util.lst\"");
  KzLnkOpt b = parsed("-alsf \"main.lst\"");
  P p;
  p.SetMemberFlags("main", 0);
  p.SetMemberFlags("util", 0);
  p.SetMemberFlags("boot", P::kNoListFile);
  p.Merge(a);  // file names match members ignoring case in Load too
  EXPECT_EQ(p.GetMemberFlags("main"), P::kHasAlsf);
  EXPECT_EQ(p.GetMemberFlags("util"), P::kHasAlrf);
  p.Merge(b);
  // Both targets list main under -alsf, so its flag stays; the second has no -alrf for util, which
  // turns that flag into the mixed one.
  EXPECT_EQ(p.GetMemberFlags("main"), P::kHasAlsf);
  EXPECT_EQ(p.GetMemberFlags("util"), P::kMixedAlrf);
  // The table survives Reset(0) and a new load.
  p.Reset(0);
  p.Merge(b);
  EXPECT_EQ(p.GetMemberFlags("main"), P::kHasAlsf);
  EXPECT_EQ(p.GetMemberFlags("boot"), P::kNoListFile);
  p.list_dir = "C:\\p\\LST";
  const auto lines = preview_lines(p);
  auto at = std::find(lines.begin(), lines.end(), "-alin \"C:\\p\\LST\"");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "-alout \"C:\\p\\LST\"");
  EXPECT_EQ(*(at + 2), "-alsf \"main.lst\"");

  // File "" rebuilds from every member that takes a list file; a named
  // file is found ignoring case.
  p.AddListFileChange("", 1);
  p.AddListFileChange("UTIL", 8);
  p.AddListFileChange("extra", 4);
  EXPECT_EQ(p.mask, P::kGroupListFiles | 0xC);
  a.ApplyPageData(&p);
  EXPECT_EQ(a.alsf, (std::vector<std::string>{"main.lst", "util.lst"}));
  EXPECT_EQ(a.alrf, (std::vector<std::string>{"extra.lst"}));
  // Unlike Reset(0), this empties the member table too.
  p.Reset(1);
  EXPECT_TRUE(p.members().empty());
}

TEST(LinkerPageData, PreviewLines) {
  FakeHost h;
  // A record that has merged no target gives no preview, not even the defaults.
  P never;
  EXPECT_EQ(never.GetPreviewText(1), "");
  EXPECT_EQ(never.GetLinkFilesText(), "");
  never.library_files = {"", "c:\\l\\a.lib"};
  never.object_files = {"o\\m.obj", ""};
  EXPECT_EQ(never.GetLinkFilesText(), "-l \"c:\\l\\a.lib\"\r\n\"o\\m.obj\"\r\n");

  P p = merged({"-g -V -AL 1 -ro IR=0/FFF -ra DR=1000/1FFF -sc A/code=IR -sc B=2000 -check_rora -check_locate -m "
                "-mmi -xlf -dt -pl 0 -pw 100 -Xals -na -NCI0302LIB -nd -L \"lib\" -e start -w 0 -Xdof -Xq"});
  p.cpu_name = "QC44011";
  p.list_files = {"", "m.mp1", ""};
  p.project_type = 2;
  p.load_module = "ABS\\p.abs";
  p.object_files = {"a.obj"};
  // Areas are written with 0x and eight digits, sections as they were. -r comes from project type
  // 2 and -cpu from cpu_name, and both stand before -Xq, the extra text.
  EXPECT_EQ(preview_lines(p, 1),
            (std::vector<std::string>{"-g", "-V", "-AL 1", "-ro IR=0x00000000/0x00000FFF",
                                      "-ra DR=0x00001000/0x00001FFF", "-sc A/code=IR", "-sc B=2000", "-check_rora",
                                      "-check_locate", "-m \"m.mp1\"", "-mmi", "-xlf", "-dt", "-pl 0", "-pw 100",
                                      "-Xals", "-Xalr", "-na", "-NCI0302LIB", "-nd", "-L \"lib\"", "-e start",
                                      "-w 0", "-Xdof", "-cwno", "-r", "-cpu QC44011", "-Xq",
                                      "-o \"ABS\\p.abs\"", "\"a.obj\""}));
  // Mixed values give no lines; a mixed map list neither -m nor -Xm.
  P q = merged({"-g -m -w 1", "-Xm -w 2"});
  q.project_type = 1;
  // Options that neither target sets still show: the defaults of -AL, -pl and -pw, and -an in
  // place of -na; -a comes from project type 1.
  EXPECT_EQ(preview_lines(q),
            (std::vector<std::string>{"-AL 0", "-pl 60", "-pw 132", "-an", "-cwno", "-a"}));
}

TEST(LinkerPageData, ListOptionsApply) {
  FakeHost h;
  KzLnkOpt t = parsed("-pl 0 -m");
  P p = merged({"-pl 0"});
  p.pl_zero = 0;
  // An empty length with pl_zero off falls back to 60 on apply.
  p.pl = "";
  p.map_list = 0;
  p.mask = P::kGroupList | 0x40 | 0x1;
  t.ApplyPageData(&p);
  EXPECT_EQ(t.pl_zero, 0);
  EXPECT_EQ(t.pl, "60");
  EXPECT_EQ(t.map_list, 0);
  p.pw = "90";
  p.nd = 1;
  p.mask = P::kGroupList | 0x100 | P::kGroupLibrary | 0x1;
  t.ApplyPageData(&p);
  EXPECT_EQ(t.pw + std::to_string(t.nd), "901");
  // An empty mask and a null record change nothing.
  KzLnkOpt u = t;
  p.mask = 0;
  EXPECT_EQ(u.ApplyPageData(&p), 1);
  EXPECT_EQ(u.ApplyPageData(nullptr), 1);
  EXPECT_EQ(u.GetOptionText(1, 0, 0), t.GetOptionText(1, 0, 0));
}

// The name is compared with its case and the kind is ignored, except for *, where the kind decides
// and its case does not count.
TEST(LinkerPageData, IsSameSection) {
  EXPECT_TRUE(P::IsSameSection("A/data", {"A", "code", ""}));
  EXPECT_FALSE(P::IsSameSection("a", {"A", "", ""}));
  EXPECT_TRUE(P::IsSameSection("*/code", {"*", "CODE", ""}));
  EXPECT_FALSE(P::IsSameSection("*/code", {"*", "data", ""}));
}

}  // namespace
}  // namespace kzopt
