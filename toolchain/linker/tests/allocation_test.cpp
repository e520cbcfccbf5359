// Tests of section grouping and allocation: output sections by name,
// common sections, -sc addresses and areas, ROM images, groups and
// wildcards, best fit and first fit, the overlap check, the sizes of a
// relocatable link, and the area options with their checks.
#include <gtest/gtest.h>

#include "kzcpuinfo/cpuinfo.h"
#include "link_run.h"

namespace kzlink {
namespace {

using testing::LinkRun;

// One object with the given sections in one unit.
struct Sec {
  const char* name;
  uint8_t type;
  uint32_t size;
  uint32_t alignment = 1;
  int64_t address = -1;  // absolute when given
  uint8_t link = kzobj::kPublic;
};

kzobj::Module object_with(const std::string& name, std::initializer_list<Sec> sections) {
  kzobj::Module m = kzobj::object(name);
  for (const Sec& s : sections) {
    kzobj::Section& x = s.address >= 0 ? m.units[0].absolute(s.name, s.type, static_cast<uint32_t>(s.address), s.size)
                                       : m.units[0].section(s.name, s.type, s.size, s.alignment);
    x.link = s.link;
    if (s.type == kzobj::kData) x.init = 1;
  }
  return m;
}

uint32_t run_address(const char* name) {
  OutputSection* os = find_output_section(name);
  EXPECT_NE(os, nullptr) << name;
  return os ? os->run.address : 0xDEADBEEF;
}

TEST_F(LinkRun, SameNamedSectionsOfUnitsFollowEachOther) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 3}, {"D", kzobj::kData, 2, 2}}));
  write("b.obj", object_with("b", {{"P", kzobj::kCode, 4, 4}}));
  EXPECT_EQ(link("a.obj b.obj"), "");
  ASSERT_EQ(g_link.data.sections.size(), 2u);
  OutputSection* p = section("P");
  ASSERT_EQ(p->members.size(), 2u);
  EXPECT_EQ(p->members[0].section->run.address, 0u);
  EXPECT_EQ(p->members[1].section->run.address, 4u);  // at its alignment
  EXPECT_EQ(p->members[1].global_unit, 1u);
  EXPECT_EQ(p->size, 8u);
  EXPECT_EQ(run_address("D"), 8u);
  // Placed members become absolute and carry the address-given flag.
  EXPECT_EQ(p->members[1].section->kind, 0);
  EXPECT_TRUE(p->members[1].section->flags & kSectionAddressGiven);
}

TEST_F(LinkRun, AbsoluteAndRelocatableSectionsOfOneNameStayApart) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 0x10, 1, 0x1000}}));
  write("b.obj", object_with("b", {{"P", kzobj::kCode, 4}}));
  EXPECT_EQ(link("a.obj b.obj"), "*** W0111L: Sections of the same name not combined alike (P)\n");
  ASSERT_EQ(g_link.data.sections.size(), 2u);
  EXPECT_EQ(g_link.data.sections[0].run.address, 0x1000u);
  EXPECT_EQ(g_link.data.sections[1].run.address, 0u);
  EXPECT_TRUE(g_link.data.sections[0].fixed);
}

TEST_F(LinkRun, CommonSectionsShareTheirAddress) {
  write("a.obj", object_with("a", {{"C", kzobj::kData, 4, 4, -1, kzobj::kCommon}, {"Z", kzobj::kData, 2}}));
  write("b.obj", object_with("b", {{"C", kzobj::kData, 8, 4, -1, kzobj::kCommon}}));
  EXPECT_EQ(link("a.obj b.obj -sc C=0x100"), "");
  OutputSection* c = section("C");
  ASSERT_EQ(c->members.size(), 2u);
  EXPECT_EQ(c->members[0].section->run.address, 0x100u);
  EXPECT_EQ(c->members[1].section->run.address, 0x100u);
  EXPECT_EQ(c->size, 8u);
  EXPECT_EQ(run_address("Z"), 0x108u);
}

TEST_F(LinkRun, LocationsByAddressAndAreaWithRomImages) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 0x10, 2}, {"D", kzobj::kData, 0x20, 4}}));
  EXPECT_EQ(link("a.obj -ro ROM=0x1000/0x1FFF -ra RAM=0x8000/0x8FFF -sc P+@D=ROM,D=RAM"), "");
  OutputSection* p = section("P");
  OutputSection* d = section("D");
  EXPECT_EQ(p->run.address, 0x1000u);
  EXPECT_EQ(p->run.area_kind, kAreaRom);
  EXPECT_STREQ(p->run.area_name, "ROM");
  EXPECT_EQ(d->image.address, 0x1010u);
  EXPECT_EQ(d->run.address, 0x8000u);
  EXPECT_STREQ(d->run.area_name, "RAM");
  EXPECT_TRUE(d->flags & kSectionHasImage);
  EXPECT_TRUE(d->located && p->located);
  // The image is listed by its address; its unit section gets the first
  // number after the unit's own sections.
  const std::vector<AddressEntry>& list = g_link.data.address_list;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].section, p);
  EXPECT_TRUE(list[1].image);
  EXPECT_EQ(list[1].address, 0x1010u);
  EXPECT_EQ(list[2].section, d);
  const UnitSection& ud = unit_section(0, 0, 1);
  EXPECT_EQ(ud.image.address, 0x1010u);
  EXPECT_EQ(ud.image_index, 2u);
  EXPECT_EQ(module(0).units[0].image_count, 1u);
}

TEST_F(LinkRun, AreaChecksOfNamedSections) {
  write("a.obj", object_with("a", {{"V", kzobj::kData, 4}, {"K", kzobj::kConst, 4}, {"E", kzobj::kData, 0}}));
  struct {
    const char* options;
    const char* messages;
  } cases[] = {
      // A writable section in ROM is placed there all the same.
      {"-sc V=ROM", "*** W0107L: Section not suitable for a ROM area (V)\n"},
      {"-sc K=RAM,@K=ROM", ""},
      {"-sc @K=RAM", "*** W0200L: Section not suitable for a RAM area (K)\n"},
      // Initialised data in RAM needs an image somewhere.
      {"-sc V=RAM", "*** W0200L: Section not suitable for a RAM area (V)\n"},
      {"-sc V=RAM,@V=ROM", ""},
      {"-sc E=ROM", ""},
      {"-sc E=ROM -check_size0_sec", "*** W0107L: Section not suitable for a ROM area (E)\n"},
      {"-sc V=NOWHERE", "*** E0103L: Area not defined by -ro or -ra (NOWHERE)\n"},
      {"-sc X=0x10", "*** E0102L: Section or group not found (X)\n"},
  };
  uint32_t last_v = 0;
  for (const auto& c : cases) {
    g_link.reset();
    ASSERT_EQ(linker_tables_create(), 0);
    g_link.cpu_tag = "VA20";
    EXPECT_EQ(link(std::string("a.obj -ro ROM=0/0xFFF -ra RAM=0x8000/0x8FFF ") + c.options), c.messages) << c.options;
    last_v = run_address("V");  // read while the tables are there
    linker_tables_release();
  }
  EXPECT_EQ(last_v, 0x10u);  // the last entry's address is where the others follow
}

TEST_F(LinkRun, ASectionTooLargeForItsArea) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 0x200}, {"Q", kzobj::kCode, 0x10}}));
  EXPECT_EQ(link("a.obj -ro ROM=0x1000/0x10FF -sc P+Q=ROM"),
            "*** E0108L: Section does not fit its area (P, ROM)\n"
            "*** E0108L: Section does not fit its area (Q, ROM)\n");
  EXPECT_TRUE(section("P")->error);
  EXPECT_EQ(run_address("P"), 0x1000u);
}

TEST_F(LinkRun, PlacementPastTheAddressSpace) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 0x20}}));
  EXPECT_EQ(link("a.obj -sc P=0xFFFFFFF0"), "*** E0109L: Section passes the end of the address space (P)\n");
}

TEST_F(LinkRun, OverlappingSections) {
  write("a.obj", object_with("a", {{"A", kzobj::kCode, 0x10, 1, 0x100}, {"B", kzobj::kCode, 0x10},
                                   {"C", kzobj::kCode, 0x10}, {"E", kzobj::kCode, 0}}));
  // C just follows B; the empty E lies inside A.
  EXPECT_EQ(link("a.obj -sc B=0x108,C=0x118,E=0x104"), "*** W0150L: Sections overlap (A, B)\n");
  g_link.reset();
  ASSERT_EQ(linker_tables_create(), 0);
  g_link.cpu_tag = "VA20";
  EXPECT_EQ(link("a.obj -sc B=0x108,C=0x118 -w 0"), "");
}

TEST_F(LinkRun, GroupsPlaceTheirMembersTogether) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 3}, {"D", kzobj::kData, 8, 4}, {"Q", kzobj::kCode, 2}}));
  EXPECT_EQ(link("a.obj -gr G=P+D+MISSING -sc G=0x2000 -sc @G=0x3000"),
            "*** E0132L: Section not found (MISSING)\n"
            "*** E0203L: '@' not allowed before a group name (G)\n");
  SectionGroup* g = find_group("G");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->allocated);
  EXPECT_EQ(run_address("P"), 0x2000u);
  EXPECT_EQ(run_address("D"), 0x2004u);
  EXPECT_EQ(g->size, 0xCu);
  EXPECT_EQ(g->copies[1].run.address, 0x2004u);  // the copies follow their originals
  EXPECT_TRUE(section("P")->flags & kSectionInGroup);
  EXPECT_EQ(run_address("Q"), 0x3000u);  // where the refused entry left the cursor
  // The group's members are listed together.
  const std::vector<AddressEntry>& list = g_link.data.address_list;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0].section->name, "P");
  EXPECT_STREQ(list[1].section->name, "D");
}

TEST_F(LinkRun, WildcardNamesOfSc) {
  write("a.obj", object_with("a", {{"P1", kzobj::kCode, 4}, {"Q", kzobj::kCode, 4}, {"P2", kzobj::kData, 4},
                                   {"XP", kzobj::kCode, 4}}));
  EXPECT_EQ(link("a.obj -sc P*=0x100 -sc *P/code=0x200"), "");
  EXPECT_EQ(run_address("P1"), 0x100u);
  EXPECT_EQ(run_address("P2"), 0x104u);
  EXPECT_EQ(run_address("XP"), 0x200u);
  EXPECT_EQ(run_address("Q"), 0x204u);
  std::vector<std::string> names;
  for (const SectionPattern& p : g_link.data.location_names[0]) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2"}));
}

TEST_F(LinkRun, RelocatableLinksOnlySizeTheirSections) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 3, 4}, {"C", kzobj::kData, 4, 1, -1, kzobj::kCommon}}));
  write("b.obj", object_with("b", {{"P", kzobj::kCode, 4, 2}, {"C", kzobj::kData, 6, 1, -1, kzobj::kCommon}}));
  EXPECT_EQ(link("-r a.obj b.obj -sc P=0x100 -gr G=C"),
            "*** W0221L: Option not valid in REL mode (-gr)\n"
            "*** W0221L: Option not valid in REL mode (-sc)\n");
  EXPECT_EQ(section("P")->size, 8u);  // 3, raised to 4, plus 4
  EXPECT_EQ(section("C")->size, 6u);
  EXPECT_FALSE(section("P")->flags & kSectionAddressGiven);
  EXPECT_TRUE(g_link.data.groups.empty());
}

// ---- Best fit ---------------------------------------------------------------------------

TEST_F(LinkRun, BestFitTakesTheSmallestBlockThatHolds) {
  // The absolute section X leaves blocks of 0x100 and 0x80 bytes.
  write("a.obj", object_with("a", {{"X", kzobj::kCode, 0x80, 1, 0x100}, {"S80", kzobj::kCode, 0x80},
                                   {"S90", kzobj::kCode, 0x90}}));
  EXPECT_EQ(link("a.obj -AL 1 -ro ROM=0/0x1FF -sc S80+S90=ROM"), "");
  EXPECT_EQ(run_address("S80"), 0x180u);
  EXPECT_EQ(run_address("S90"), 0x0u);
  EXPECT_TRUE(section("S80")->located);
  EXPECT_FALSE(section("S80")->fixed);
  const MemoryArea* rom = find_area("ROM");
  ASSERT_EQ(rom->free.size(), 1u);
  EXPECT_EQ(rom->free[0].start, 0x90u);
}

TEST_F(LinkRun, BestFitPlacesByAlignmentThenSize) {
  write("a.obj", object_with("a", {{"X", kzobj::kCode, 0x80, 1, 0x100}, {"A1", kzobj::kCode, 0x10, 1},
                                   {"A2", kzobj::kCode, 0x10, 2}, {"A4s", kzobj::kCode, 0x8, 4},
                                   {"A4l", kzobj::kCode, 0x20, 4}}));
  EXPECT_EQ(link("a.obj -AL 1 -ro ROM=0/0x1FF -sc A1+A2+A4s+A4l=ROM"), "");
  EXPECT_EQ(run_address("A4l"), 0x180u);
  EXPECT_EQ(run_address("A4s"), 0x1A0u);
  EXPECT_EQ(run_address("A2"), 0x1A8u);
  EXPECT_EQ(run_address("A1"), 0x1B8u);
}

TEST_F(LinkRun, BestFitIntoAnAreaThatAnAbsoluteSectionCovers) {
  write("a.obj", object_with("a", {{"X", kzobj::kCode, 0x100, 1, 0x100}, {"P", kzobj::kCode, 4},
                                   {"Y", kzobj::kCode, 0x10, 1, 0x2008}}));
  EXPECT_EQ(link("a.obj -AL 1 -ro ROM=0x100/0x1FF,ROM2=0x2000/0x20FF -sc P=ROM -w 2"),
            "*** W0151L: Absolute section overlaps part of area (ROM2)\n"
            "*** E0108L: Section does not fit its area (P, ROM)\n"
            // then placed where the cursor stayed
            "*** W0150L: Sections overlap (X, P)\n");
  EXPECT_TRUE(find_area("ROM")->free.empty());
  EXPECT_TRUE(section("P")->error);
  EXPECT_EQ(find_area("ROM2")->free.size(), 2u);
}

// ---- First fit --------------------------------------------------------------------------

TEST_F(LinkRun, FirstFitPlacesByTypeIntoTheAreas) {
  write("a.obj", object_with("a", {{"P", kzobj::kCode, 0x10}, {"K", kzobj::kConst, 0x200},
                                   {"D", kzobj::kData, 0x20}, {"BIG", kzobj::kCode, 0x5000},
                                   {"S", kzobj::kStack, 0x10}}));
  EXPECT_EQ(link("a.obj -AL 2 -ro R1=0/0xFF,R2=0x1000/0x1FFF -ra M1=0x8000/0x800F,M2=0x9000/0x90FF"),
            "*** E4366L: No area holds the section (BIG)\n"
            "*** W0150L: Sections overlap (P, BIG)\n"
            "*** W0150L: Sections overlap (BIG, K)\n");
  EXPECT_EQ(run_address("P"), 0x0u);
  EXPECT_EQ(run_address("K"), 0x1000u);
  EXPECT_EQ(run_address("D"), 0x9000u);  // too large for M1
  EXPECT_EQ(run_address("S"), 0x8000u);
  EXPECT_EQ(run_address("BIG"), 0x0u);
  EXPECT_TRUE(section("BIG")->error);
}

TEST_F(LinkRun, FirstFitOfNamedAreas) {
  write("a.obj", object_with("a", {{"X", kzobj::kCode, 0x10, 1, 0x1000}, {"P", kzobj::kCode, 0x10},
                                   {"Q", kzobj::kCode, 0x100}, {"D", kzobj::kData, 0x10}}));
  // Q is placed where the cursor was, and reaches past the area.
  EXPECT_EQ(link("a.obj -AL 2 -ro R1=0x1000/0x10FF -ra M1=0x8000/0x80FF -sc @D=R1,D=M1 -sc P+Q=R1"),
            "*** E4365L: No room in area for the section (R1, Q)\n"
            "*** E0108L: Section does not fit its area (Q, R1)\n");
  EXPECT_EQ(section("D")->image.address, 0x1010u);  // after the absolute section
  EXPECT_EQ(run_address("P"), 0x1020u);
  EXPECT_EQ(run_address("Q"), 0x1030u);
  EXPECT_EQ(run_address("D"), 0x8000u);
  EXPECT_TRUE(section("Q")->error);
}

// ---- Area options and checks ----------------------------------------------------------------

TEST_F(LinkRun, AreaOptionItems) {
  struct {
    const char* option;
    const char* messages;
    size_t areas;
  } cases[] = {
      {"-ro A=0x1000/0x1FFF,B=8192/12287", "", 2},
      {"-ro A=0x1000/0x1FFF,A=0x2000/0x2FFF", "*** E0937L: Illegal option value (A)\n", 1},
      {"-ro A=0x1000", "*** E0937L: Illegal option value (-ro A=0x1000)\n", 0},
      {"-ro A=0x1000/xyz", "*** E0937L: Illegal option value (-ro A=0x1000/xyz)\n", 0},
      {"-ro A", "*** E0937L: Illegal option value (-ro A)\n", 0},
      {"-ro A+1=0/1", "*** E0938L: Unexpected characters in option (+1=0/1)\n", 0},
      {"-ro A=0/1;B", "*** E0938L: Unexpected characters in option (;B)\n", 1},
      {"-ro A = 0x10 / 0x20 , B=0/1", "", 2},
      {"-ra A=0/1 -ro A=2/3", "*** E0937L: Illegal option value (A)\n", 0},
  };
  for (const auto& c : cases) {
    g_link.reset();
    scan_options(c.option);
    EXPECT_EQ(messages(), c.messages) << c.option;
    EXPECT_EQ(g_link.opt.rom_areas.size(), c.areas) << c.option;
  }
  EXPECT_EQ(g_link.opt.ram_areas.size(), 1u);
}

TEST_F(LinkRun, CpuAreasBecomeAreaOptions) {
  ASSERT_EQ(roze_load_cpu_info(kCpuFamilyKz, "QC44011", g_link.tool_root.c_str(), nullptr), 0);
  cpu_areas_to_options();
  build_cpu_areas();
  roze_free_cpu_info();
  EXPECT_EQ(messages(), "");
  const std::vector<MemoryArea>& rom = g_link.opt.rom_areas;
  ASSERT_EQ(rom.size(), 2u);
  EXPECT_STREQ(rom[0].name, "_ROM_1_");
  EXPECT_EQ(rom[0].start, 0x1000u);
  EXPECT_EQ(rom[0].end, 0xFFFFFu);
  EXPECT_STREQ(rom[1].name, "_ROM_2_");
  EXPECT_EQ(rom[1].start, 0x100000u);
  ASSERT_EQ(g_link.opt.ram_areas.size(), 2u);
  EXPECT_STREQ(g_link.opt.ram_areas[1].name, "_RAM_2_");
  ASSERT_EQ(g_link.data.cpu_io.size(), 1u);
  EXPECT_EQ(g_link.data.cpu_io[0].start, 0x0u);
  EXPECT_EQ(g_link.data.cpu_io[0].end, 0xFFFu);
  EXPECT_EQ(g_link.data.cpu_rom.size(), 2u);
}

TEST_F(LinkRun, AreasOutsideTheCpuAreas) {
  g_link.data.cpu_rom = {{0x0, 0xFFFF, 5}};
  g_link.data.cpu_ram = {{0x8000'0000, 0x8000'FFFF, 7}};
  scan_options("-ro IN=0/0xFFFF,OUT=0xFF00/0x10000 -ra R=0x80000000/0x80000FFF");
  check_areas_in_cpu();
  EXPECT_EQ(messages(), "");  // only with -check_rora
  g_link.opt.check_rora = true;
  check_areas_in_cpu();
  EXPECT_EQ(messages(), "*** W1368L: ROM area outside the CPU's ROM (OUT)\n");
}

TEST_F(LinkRun, LocationChecks) {
  write("a.obj", object_with("a", {{"CODE", kzobj::kCode, 0x10, 1, 0x200},
                                   {"ONE", kzobj::kConst, 1, 1, 0x300},
                                   {"EMPTY", kzobj::kConst, 0, 1, 0x400},
                                   {"VAR", kzobj::kData, 0x10, 1, 0x2000},
                                   {"PORT", kzobj::kIo, 4, 1, 0x5000},
                                   {"DIO", kzobj::kData, 4, 1, 0x5800},
                                   {"DOUT", kzobj::kData, 4, 1, 0x7000},
                                   {"INROM", kzobj::kCode, 0x10, 1, 0x10},
                                   {"INRAM", kzobj::kData, 0x10, 1, 0x1000},
                                   {"IMG", kzobj::kData, 0x10},
                                   {"FREE", kzobj::kCode, 4}}));
  EXPECT_EQ(link("a.obj -ro ROM=0/0xFF -ra RAM=0x1000/0x10FF -sc IMG=0x1100,@IMG=0x3000"), "");
  // A one-byte section is checked; an empty one is not. A section with an
  // image belongs in RAM, its image in ROM.
  check_locations();
  EXPECT_EQ(messages(),
            "*** W1370L: Section outside the ROM areas (CODE)\n"
            "*** W1370L: Section outside the ROM areas (ONE)\n"
            "*** W1371L: Section outside the RAM areas (IMG)\n"
            "*** W1371L: Section outside the RAM areas (VAR)\n"
            "*** W1370L: Section outside the ROM areas (#IMG)\n"
            "*** W1370L: Section outside the ROM areas (FREE)\n"
            "*** W1373L: Section outside the I/O areas (PORT)\n"
            "*** W1371L: Section outside the RAM areas (DIO)\n"
            "*** W1371L: Section outside the RAM areas (DOUT)\n");
  // With -check_rora the CPU's areas count too, and data may lie in its
  // I/O areas.
  g_link.opt.check_rora = true;
  g_link.opt.check_size0_sec = true;
  g_link.data.cpu_rom = {{0x200, 0x4FF, 5}};
  g_link.data.cpu_ram = {{0x2000, 0x2FFF, 7}};
  g_link.data.cpu_io = {{0x5000, 0x5FFF, 6}};
  check_locations();
  EXPECT_EQ(messages(),
            "*** W1371L: Section outside the RAM areas (IMG)\n"
            "*** W1370L: Section outside the ROM areas (#IMG)\n"
            "*** W1370L: Section outside the ROM areas (FREE)\n"
            "*** W1372L: Section outside the RAM and I/O areas (DOUT)\n");
  g_link.data.cpu_rom.clear();
  check_locations();
  EXPECT_NE(messages().find("(EMPTY)"), std::string::npos);  // with -check_size0_sec

  check_sections();
  EXPECT_EQ(messages(), "*** W1375L: Section not located (FREE)\n");
}

}  // namespace
}  // namespace kzlink
