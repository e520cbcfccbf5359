// Tests of the CPU information library: the columns of a chip row and how
// the file number changes them, line ends, area lists, the results, the
// search order under a tool root and the sample set of the built tool root.
#include "kzcpuinfo/cpuinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string data_dir() {
  const char* d = std::getenv("KZ_TEST_DATA");
  return d ? d : "tests/data";
}
std::string fixture(const std::string& name) { return data_dir() + "/" + name; }
std::string fixture_root() { return data_dir() + "/root/"; }

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int load_file(const char* cpu, const std::string& file) {
  return roze_load_cpu_info(kCpuFamilyKz, cpu, nullptr, file.c_str());
}

std::string areas_text(const CpuInfoAreaList& l) {
  std::string s = std::to_string(l.count);
  for (const CpuInfoArea& a : l.areas) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ":%x-%x/%u", a.start, a.end, a.access);
    s += buf;
  }
  return s;
}

// Every field of a record as one text, to compare records as a whole.
std::string dump(const CpuInfoRecord& r) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "%s|%s|%d:%x:%x|%u|%d:%x:%x|%d:%x:%x:%x:%x:%x:%x|%d|%d|%x:%x:%x|%x:%x,%x:%x,%x:%x|%d|%d|%s|%d",
                r.cpu_name.c_str(), r.core_name.c_str(), r.rom.present, r.rom.start, r.rom.end, r.number_a,
                r.io.present, r.io.start, r.io.end, r.ram_info_present, r.ram_info[0], r.ram_info[1], r.ram_info[2],
                r.ram_info[3], r.ram_info[4], r.ram_info[5], r.value_c, r.name_count, r.value_d, r.value_e,
                r.value_f, r.pairs[0].first, r.pairs[0].second, r.pairs[1].first, r.pairs[1].second,
                r.pairs[2].first, r.pairs[2].second, r.value_g, r.value_h, r.text.c_str(), r.value_i);
  return std::string(buf) + "|" + areas_text(r.rom_areas) + "|" + areas_text(r.ram_areas) + "|" +
         areas_text(r.io_areas);
}

class CpuInfo : public ::testing::Test {
 protected:
  void TearDown() override { roze_term(); }
};

TEST_F(CpuInfo, FullRowGivesEveryColumnInOrder) {
  ASSERT_EQ(load_file("FULL", fixture("v14.csv")), 0);
  const CpuInfoRecord* r = roze_get_cpu_info();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->cpu_name, "FULL");
  EXPECT_STREQ(roze_get_core_name(), "KZ");
  EXPECT_EQ(roze_get_file_number(), 14);
  EXPECT_EQ(r->rom.present, 1);
  EXPECT_EQ(r->rom.start, 0x0u);
  EXPECT_EQ(r->rom.end, 0x1FFFFu);
  EXPECT_EQ(r->number_a, 128u);
  EXPECT_EQ(r->io.present, 1);
  EXPECT_EQ(r->io.start, 0xFF0000u);
  EXPECT_EQ(r->io.end, 0xFFFFFFu);
  EXPECT_EQ(r->ram().present, 1);
  EXPECT_EQ(r->ram_info[0], 1u);
  EXPECT_EQ(r->ram_info[3], 4u);
  EXPECT_EQ(r->ram().start, 0x400000u);
  EXPECT_EQ(r->ram().end, 0x403FFFu);
  EXPECT_EQ(r->value_c, 64);
  EXPECT_EQ(r->name_count, 3);
  EXPECT_EQ(r->value_d, 0xFFu);
  EXPECT_EQ(r->value_e, 16u);
  EXPECT_EQ(r->value_f, 2u);
  EXPECT_EQ(r->pairs[0].first, 8u);   // one number stands for both
  EXPECT_EQ(r->pairs[0].second, 8u);
  EXPECT_EQ(r->pairs[1].first, 16u);
  EXPECT_EQ(r->pairs[1].second, 32u);
  EXPECT_EQ(r->pairs[2].first, 0x10u);
  EXPECT_EQ(r->pairs[2].second, 0x20u);
  EXPECT_EQ(r->value_g, 0x400);
  EXPECT_EQ(r->value_h, 1072);
  EXPECT_EQ(r->text, "full row");
  // Letters R and C give 5, R W C give 7, W R gives 6; an empty column 42
  // after a given column 40 is a list of 0 areas.
  EXPECT_EQ(areas_text(r->rom_areas), "2:0-ffff/5:10000-1ffff/7");
  EXPECT_EQ(areas_text(r->ram_areas), "1:400000-403fff/6");
  EXPECT_EQ(areas_text(r->io_areas), "0");
  EXPECT_TRUE(r->io_areas.areas.empty());
  EXPECT_EQ(r->value_i, 7);
}

TEST_F(CpuInfo, EmptyOptionalColumnsTakeTheirDefaults) {
  ASSERT_EQ(load_file("CHIPM", fixture("v14.csv")), 0);
  const CpuInfoRecord* r = roze_get_cpu_info();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rom.present, 0);
  EXPECT_EQ(r->number_a, 0u);
  EXPECT_EQ(r->io.present, 0);
  EXPECT_EQ(r->ram_info_present, 0);
  EXPECT_EQ(r->value_c, -1);
  EXPECT_EQ(r->name_count, -1);
  EXPECT_EQ(r->value_g, -1);
  EXPECT_EQ(r->value_h, -1);
}

TEST_F(CpuInfo, CrLfRowParsesLikeLfRow) {
  ASSERT_EQ(load_file("FULL", fixture("v14.csv")), 0);
  const std::string lf = dump(*roze_get_cpu_info());
  ASSERT_EQ(load_file("FULL", fixture("crlf.csv")), 0);
  EXPECT_EQ(dump(*roze_get_cpu_info()), lf);
  EXPECT_EQ(roze_get_file_number(), 14);
}

TEST_F(CpuInfo, NameMatchIgnoresCaseAndRecordIsUpperCase) {
  struct Case {
    const char* wanted;
    const char* column1;  // as the file spells it
    const char* record;
  } cases[] = {
      {"full", "FULL", "FULL"},
      {"CHIPM", "ChipM", "CHIPM"},
      {"chipm", "ChipM", "CHIPM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    ASSERT_EQ(load_file(c.wanted, fixture("v14.csv")), 0);
    EXPECT_EQ(roze_get_cpu_info()->cpu_name, c.record);
    std::string col;
    ASSERT_EQ(roze_get_column(0, col), 0);
    EXPECT_EQ(col, c.column1);
  }
}

// The file number of line 1 decides which columns are read.
TEST_F(CpuInfo, FileNumberChangesTheColumnsRead) {
  struct Case {
    const char* file;
    const char* cpu;
    int32_t file_number;
    const char* rom, *ram, *io;
    int32_t value_i;
    const char* text;
  } cases[] = {
      // Up to 8 the row ends after column 31; area lists there are ignored.
      {"v8.csv", "ROW8", 8, "-1", "-1", "-1", -1, "last column"},
      {"v8.csv", "ROW8X", 8, "-1", "-1", "-1", -1, "text"},
      // From 9 the area lists count; column 48 is not read before 14.
      {"v9.csv", "NO48", 9, "1:0-ff/5", "0", "0", -1, ""},
      {"v9.csv", "EMPTY40", 9, "-1", "-1", "-1", -1, ""},
      // An empty column 40 leaves all three unset, also with 41 and 42 given.
      {"v14.csv", "NOAREAS", 14, "-1", "-1", "-1", 0x10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.cpu);
    ASSERT_EQ(load_file(c.cpu, fixture(c.file)), 0);
    const CpuInfoRecord* r = roze_get_cpu_info();
    EXPECT_EQ(roze_get_file_number(), c.file_number);
    EXPECT_EQ(areas_text(r->rom_areas), c.rom);
    EXPECT_EQ(areas_text(r->ram_areas), c.ram);
    EXPECT_EQ(areas_text(r->io_areas), c.io);
    EXPECT_EQ(r->value_i, c.value_i);
    EXPECT_EQ(r->text, c.text);
  }
}

TEST_F(CpuInfo, MalformedRowsAndFilesGiveTheirResults) {
  struct Case {
    const char* file;
    const char* cpu;
    int result;
  } cases[] = {
      {"v14.csv", "DUPLETTER", -6},   // an access letter twice
      {"v14.csv", "BADLETTER", -6},   // a letter other than R, W, C
      {"v14.csv", "SHORTLIST", -6},   // count 2, one area
      {"v14.csv", "LONGLIST", -6},    // count 1, two areas
      {"v14.csv", "WIDECOUNT", -6},   // count 4294967297 (1 in 32 bits), one area
      {"v14.csv", "WIDEHEX", -6},     // an area's start 0x100000000
      {"widenumber.csv", "FULL", -6}, // file number 0x10000000E (14 in 32 bits)
      {"v14.csv", "NOCOLON", -6},     // a range without its colon
      {"v14.csv", "RAMFIVE", -6},     // column 6 with five numbers
      {"v14.csv", "JUNKNUM", -6},     // a number followed by other text
      {"v14.csv", "NO48", -6},        // column 48 missing (fine in v9.csv)
      {"v14.csv", "EMPTY48", -6},     // column 48 empty
      {"v14.csv", "SHORT", -6},       // row ends before column 31
      {"v8.csv", "ROW8SHORT", -6},    // 30 columns
      {"v14.csv", "NOREQ15", -4},     // required number empty
      {"v14.csv", "NOREQ19", -4},     // required pair empty
      {"v14.csv", "MISSING", -3},
      {"lonecr.csv", "FULL", -6},     // last column ends in a lone CR
      {"noheader.csv", "FULL", -6},   // line 1 without a comma
      {"absent.csv", "FULL", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.cpu);
    EXPECT_EQ(load_file(c.cpu, fixture(c.file)), c.result);
    EXPECT_EQ(roze_get_cpu_info(), nullptr);
    EXPECT_EQ(roze_get_core_name(), nullptr);
    EXPECT_EQ(std::string(roze_get_file_path()), fixture(c.file));
  }
}

TEST_F(CpuInfo, ArgumentErrors) {
  const std::string root = fixture_root();
  EXPECT_EQ(roze_load_cpu_info(0, "FAMONLY", root.c_str(), nullptr), -4);
  EXPECT_EQ(roze_load_cpu_info(5, "FAMONLY", root.c_str(), nullptr), -4);
  EXPECT_EQ(roze_load_cpu_info(3, nullptr, root.c_str(), nullptr), -4);
  EXPECT_EQ(roze_load_cpu_info(3, "", root.c_str(), nullptr), -4);
  EXPECT_EQ(roze_load_cpu_info(3, "FAMONLY", nullptr, nullptr), -4);
  EXPECT_EQ(roze_load_cpu_info(3, "FAMONLY", "", ""), -4);
}

// The family file first, then the cpu_info files in name order: -3 and -4
// there go on to the next file, other failures stop the search.
TEST_F(CpuInfo, SearchOrderUnderToolRoot) {
  struct Case {
    int family;
    const char* cpu;
    int result;
    const char* core;
    const char* file;  // tail of the file last read
  } cases[] = {
      {3, "FAMONLY", 0, "KZ", "lib/604/604.csv"},
      {3, "shared", 0, "FAMILY", "lib/604/604.csv"},       // not the folder's SHARED
      {3, "EXTONLY", 0, "KZ80", "lib/604/cpu_info/b.csv"},  // only in a folder file
      {3, "REQNEXT", 0, "B", "lib/604/cpu_info/b.csv"},     // -4 in a.csv goes on
      {3, "BADFMT", -6, nullptr, "lib/604/cpu_info/a.csv"}, // -6 in a.csv stops
      {3, "TXTONLY", -3, nullptr, "lib/604/cpu_info/b.csv"},// only in notes.txt
      {3, "MISSING", -3, nullptr, "lib/604/cpu_info/b.csv"},
      {1, "H8CHIP", 0, "H8", "lib/352/352.csv"},
      {1, "MISSING", -3, nullptr, "lib/352/352.csv"},       // no cpu_info folder
      {2, "ANY", -1, nullptr, "lib/733/733.csv"},           // no family file
      {4, "KZVREQ", -4, nullptr, "lib/817/817.csv"},        // family file's -4 is final
  };
  const std::string root = fixture_root();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpu);
    EXPECT_EQ(roze_load_cpu_info(c.family, c.cpu, root.c_str(), nullptr), c.result);
    if (c.core) {
      ASSERT_NE(roze_get_core_name(), nullptr);
      EXPECT_STREQ(roze_get_core_name(), c.core);
    } else {
      EXPECT_EQ(roze_get_core_name(), nullptr);
    }
    EXPECT_EQ(std::string(roze_get_file_path()), root + c.file);
  }
}

TEST_F(CpuInfo, UnreadableFolderFileStopsTheSearch) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  namespace fs = std::filesystem;
  const std::string root = "unreadable/";
  const std::string dir = root + "lib/604/cpu_info/";
  fs::remove_all(root);
  fs::create_directories(dir);
  for (const char* name : {"lib/604/604.csv", "lib/604/cpu_info/a.csv"}) {
    FILE* fp = std::fopen((root + name).c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("1,14\n", fp);
    std::fclose(fp);
  }
  fs::permissions(dir + "a.csv", fs::perms::none);
  fs::copy_file(fixture("root/lib/604/cpu_info/b.csv"), dir + "b.csv");
  EXPECT_EQ(roze_load_cpu_info(3, "EXTONLY", root.c_str(), nullptr), -1);
  EXPECT_EQ(std::string(roze_get_file_path()), dir + "a.csv");
}

TEST_F(CpuInfo, ExplicitFileIsTheOnlyFileRead) {
  const std::string root = fixture_root();
  const std::string file = fixture("v14.csv");
  EXPECT_EQ(roze_load_cpu_info(3, "FAMONLY", root.c_str(), file.c_str()), -3);
  EXPECT_EQ(std::string(roze_get_file_path()), file);
  EXPECT_EQ(roze_load_cpu_info(3, "FULL", root.c_str(), file.c_str()), 0);
  EXPECT_EQ(std::string(roze_get_file_name()), file);
}

TEST_F(CpuInfo, LineLengthLimit) {
  // A file number 8 row whose last column pads the line to n characters.
  const std::string head = "LONG,KZ,,,,,,,,,,,,,0xFF,1,2,8,16,32,,,,,,,,,,,";
  auto write_row = [&head](size_t n) {
    std::string row = head;
    row.append(n - row.size(), 't');
    FILE* fp = std::fopen("long.csv", "wb");
    ASSERT_NE(fp, nullptr);
    std::fprintf(fp, "1,8\r\n%s\r\n", row.c_str());
    std::fclose(fp);
  };
  write_row(10000);
  ASSERT_EQ(load_file("LONG", "long.csv"), 0);
  EXPECT_EQ(roze_get_cpu_info()->text.size(), 10000u - head.size());
  write_row(10001);
  EXPECT_EQ(load_file("LONG", "long.csv"), -6);
}

TEST_F(CpuInfo, ColumnsVersionAndRelease) {
  EXPECT_STREQ(roze_get_version(), "ROZe Library V02L02R01");
  ASSERT_EQ(load_file("FULL", fixture("v14.csv")), 0);
  struct {
    int32_t index;
    int result;
    const char* text;
  } columns[] = {{0, 0, "FULL"}, {30, 0, "full row"}, {41, 0, ""}, {49, 0, "unused:x"}, {50, -3, ""}, {-1, -3, ""}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.index);
    std::string out;
    EXPECT_EQ(roze_get_column(c.index, out), c.result);
    EXPECT_EQ(out, c.text);
  }

  // Releasing the record keeps the file path; a failed load leaves no
  // record of the chip before it; roze_term drops everything, twice safely.
  roze_free_cpu_info();
  EXPECT_EQ(roze_get_cpu_info(), nullptr);
  EXPECT_EQ(std::string(roze_get_file_path()), fixture("v14.csv"));
  ASSERT_EQ(load_file("FULL", fixture("v14.csv")), 0);
  EXPECT_EQ(load_file("MISSING", fixture("v14.csv")), -3);
  EXPECT_EQ(roze_get_core_name(), nullptr);
  roze_term();
  roze_term();
  EXPECT_STREQ(roze_get_file_path(), "");
  std::string out;
  EXPECT_EQ(roze_get_column(0, out), -3);
}

TEST(CpuInfoNumber, ParsesHexAndDecimalUpToTheFirstOtherCharacter) {
  struct {
    const char* text;
    uint32_t value;
    const char* rest;
  } cases[] = {
      {"0x1F,", 0x1F, ","}, {"0xfFz", 0xFF, "z"}, {"0xFFFFFFFF", 0xFFFFFFFFu, ""},
      {"123:", 123, ":"},   {"abc", 0, "abc"},    {"", 0, ""},
      {"0X10", 0, "X10"},   {"4294967295", 0xFFFFFFFFu, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t v = 1;
    EXPECT_STREQ(roze_parse_number(v, c.text), c.rest);
    EXPECT_EQ(v, c.value);
  }
}

// The CPU information set that the build installs into the tool root.
TEST_F(CpuInfo, SampleSetOfTheToolRoot) {
  const char* env = std::getenv("KVTOOL");
  ASSERT_NE(env, nullptr);
  std::string root = env;
  if (!ends_with(root, "/")) root += '/';
  struct {
    const char* cpu;
    const char* core;
    const char* file;
  } chips[] = {
      {"QC44010", "KZ", "lib/604/604.csv"},   {"QC44011", "KZ", "lib/604/604.csv"},
      {"qc44027", "KZ", "lib/604/604.csv"},   {"QC44101", "KZ", "lib/604/604.csv"},
      {"QC44810", "KZ80", "lib/604/604.csv"}, {"QC44820", "KZ80", "lib/604/cpu_info/qc448.csv"},
  };
  for (const auto& c : chips) {
    SCOPED_TRACE(c.cpu);
    ASSERT_EQ(roze_load_cpu_info(kCpuFamilyKz, c.cpu, root.c_str(), nullptr), 0);
    EXPECT_STREQ(roze_get_core_name(), c.core);
    EXPECT_EQ(std::string(roze_get_file_path()), root + c.file);
    EXPECT_GE(roze_get_file_number(), 9);
    // Every chip has ROM and RAM, from an area list or from its ranges.
    const CpuInfoRecord* r = roze_get_cpu_info();
    EXPECT_TRUE(r->rom_areas.count > 0 || (r->rom_areas.count == -1 && r->rom.present));
    EXPECT_TRUE(r->ram_areas.count > 0 || (r->ram_areas.count == -1 && r->ram().present));
  }
}

}  // namespace
