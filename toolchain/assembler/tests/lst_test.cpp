// End to end: objasm writes the list file of the sources in tests/data/lst;
// its messages, exit status and the list file are compared with the golden
// file of each case (KZ_UPDATE_GOLDEN=1 rewrites them). Also checks the
// default columns of a list against the shared layout the linker reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <kzlisting/layout.h>

#include "../src/lst_internal.h"
#include "test_support.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
namespace L = kzlisting;

// Runs objasm on the source (with the include folder and option file beside
// it) in a fresh folder; its messages, exit status and the list file.
std::string assemble(const std::string& name, const std::string& source, const std::string& options,
                     fs::path* folder = nullptr) {
  const fs::path data = fs::path(kzasm_test::test_data()) / "lst";
  const fs::path dir = fs::absolute(fs::path("lst_cases") / name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(data / source, dir / source);
  fs::copy(data / "inc", dir / "inc", fs::copy_options::recursive);
  fs::copy_file(data / "opts.opt", dir / "opts.opt");
  if (folder) *folder = dir;
  std::vector<std::string> args = {"-cpu", "QC44010", "-@tt"};
  for (const std::string& w : kzasm_test::words(options)) args.push_back(w);
  args.push_back(source);
  const kztest::RunResult run = kzasm_test::run_program(kztest::tool_path("objasm"), args, {}, dir);
  // objasm writes all its messages to standard output.
  EXPECT_EQ(run.err, "");
  std::string result = run.out + "status " + std::to_string(run.status) + "\n";
  const fs::path list = dir / fs::path(source).replace_extension(".lst");
  result += fs::exists(list) ? "---- list file\n" + kztest::read_file(list) : "no list file\n";
  return result;
}

struct LstCase {
  const char* name;
  const char* source;
  const char* options;
};

class LstGolden : public ::testing::TestWithParam<LstCase> {};

TEST_P(LstGolden, MatchesGolden) {
  const LstCase& c = GetParam();
  const std::string actual = assemble(c.name, c.source, c.options);
  const fs::path golden = fs::path(kzasm_test::test_data()) / "lst" / (std::string(c.name) + ".golden");
  if (std::getenv("KZ_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, kztest::read_file(golden));
}

constexpr const char* kSmall = "-l -linf OFF -lsec OFF ";

INSTANTIATE_TEST_SUITE_P(
    Cases, LstGolden,
    ::testing::Values(
        // Assemble information with an option file, include banners, data
        // forms, section and cross-reference listings, default columns.
        LstCase{"default", "prog.asm", "-l -f opts.opt"},
        // No paging: no form feeds, headings only where a part starts; a
        // module name of 47 characters is cut in the titles.
        LstCase{"page0_long_name", "paging.asm",
             "-l -lsec OFF -pl 0 -name abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu"},
        // Pages of 60 lines; .SPACE stops at the page end, .PAGE after a
        // heading does nothing.
        LstCase{"page60", "paging.asm", "-l -lsec OFF"},
        // Expansion modes: by .LIST, and -lexp overriding it both ways.
        LstCase{"expobj", "macro.asm", kSmall},
        LstCase{"exp_on", "macro.asm", "-l -linf OFF -lsec OFF -lexp ON"},
        LstCase{"exp_off", "macro.asm", "-l -linf OFF -lsec OFF -lexp OFF"},
        // Instructions the optimiser moved, filled or changed: two lines each.
        LstCase{"optimised", "optimised.asm", "-l -linf OFF -lsec OFF -O 2"},
        // Titles, .FORM, .LIST, .PAGE, .SPACE and their errors.
        LstCase{"directives", "directives.asm", kSmall},
        // SLINE in expansions, over joined lines and after #line; the
        // start address of .END in a relocatable section.
        LstCase{"sline", "sline.asm", "-l -linf OFF -lsec OFF -lexp ON -lsline ON"},
        // Targets and immediates out of range: one 541 per expression, an
        // error, or a warning with -OVFW (for targets with -BRA_OVFW too).
        LstCase{"ranges", "ranges.asm", kSmall},
        // Data lines of constants alone and with symbols, in both byte orders.
        LstCase{"data_values", "data_values.asm", kSmall},
        LstCase{"data_values_little", "data_values.asm", "-l -linf OFF -lsec OFF -llittle ON"},
        LstCase{"ranges_ovfw", "ranges.asm", "-l -linf OFF -lsec OFF -OVFW"},
        LstCase{"ranges_bra_ovfw", "ranges.asm", "-l -linf OFF -lsec OFF -OVFW -BRA_OVFW"},
        // Little-endian object columns with the FN and SLINE columns.
        LstCase{"little", "prog.asm", "-l -linf OFF -lsec OFF -llittle ON -lsline ON -lfn ON"},
        // -linc OFF hides the statements of include files, not their banners.
        LstCase{"no_include", "prog.asm", "-l -linf OFF -lsec OFF -linc OFF"},
        // Names longer than their fields continue on the next line; a
        // section of 2^32 bytes shows MAX; one reference per line at pw 80;
        // no line numbers without LLINE; a .HEADING where the listing is off
        // still titles the next page.
        LstCase{"tables_narrow", "tables.asm", "-l -linf OFF -pw 80 -llline OFF -lcros ON"},
        // A source without statements has no source-listing page at all.
        LstCase{"empty", "empty.asm", kSmall}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines of a list file.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

const std::string* find_line(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return &l;
  return nullptr;
}

TEST(LstLayout, DefaultColumnsFollowSharedLayout) {
  fs::path dir;
  assemble("layout", "prog.asm", "-l -f opts.opt", &dir);
  const std::vector<std::string> lines = lines_of(kztest::read_file(dir / "prog.lst"));
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(L::kRuleLength, L::kRuleChar));
  ASSERT_EQ(lines[1].size(), L::kHeadingLength);
  EXPECT_EQ(lines[1].compare(0, std::string(L::kProductText).size(), L::kProductText), 0);
  EXPECT_EQ(lines[1].substr(L::kPageLabelColumn, 5), L::kPageLabel);
  EXPECT_EQ(lines[1].substr(L::kPageNumberColumn, L::kPageNumberWidth), "   1");
  EXPECT_EQ(lines[2].rfind(L::kPrefixInfo, 0), 0u);

  // "start:  NOP" at location 0 of CODE1, logical line 11.
  const std::string* s = find_line(lines, "start:");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->substr(L::kSnColumn, L::kSnWidth), "CO");
  EXPECT_EQ(s->substr(L::kLocColumn, L::kLocWidth), "00000000");
  EXPECT_EQ(s->substr(L::kObjectCodeColumn, 4), "9FA0");
  EXPECT_EQ(s->substr(L::kLlineColumn, L::kLlineWidth), "        11");
  EXPECT_EQ(s->substr(L::kSourceColumn, 6), "start:");

  // A relocatable data value carries its mark; .END's address its mark at
  // the relocation column.
  const std::string* end = find_line(lines, ".END");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->substr(L::kObjectCodeColumn, 2), L::kEndStart);
  EXPECT_EQ(end->at(L::kRelocColumn), 'R');

  const std::string* command = find_line(lines, L::kLabelCommandLine);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->find(L::kLabelCommandLine), L::kInfoLabelColumn);
  EXPECT_EQ(command->at(L::kBoxLeft), L::kBoxBar);
  EXPECT_EQ(command->at(L::kBoxRight), L::kBoxBar);

  const std::string* xref = find_line(lines, " val  . .");
  ASSERT_NE(xref, nullptr);
  EXPECT_EQ(xref->substr(L::kXrefAttrColumn, 3), "ABS");
  EXPECT_EQ(xref->substr(L::kXrefValueColumn, L::kXrefValueWidth), "00000005");
  EXPECT_EQ(xref->at(L::kXrefDefMarkColumn), L::kXrefDefMark);
  EXPECT_EQ(xref->substr(L::kXrefRefColumn, L::kXrefRefWidth), "         31");
}

TEST(LstOutput, OnlyWithTheOptionAndWithoutLeftovers) {
  fs::path dir;
  EXPECT_NE(assemble("no_option", "prog.asm", "", &dir).find("no list file"), std::string::npos);
  assemble("with_option", "prog.asm", "-l", &dir);
  // The list was written through a temporary file that is gone now.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"inc", "opts.opt", "prog.asm", "prog.lst", "prog.obj"}));
}

// The fill that aligns an instruction after odd data (error 654) is listed
// as a fill line before the instruction's code.
TEST(LstOutput, InstructionAfterOddDataIsListedAfterItsFill) {
  fs::path dir;
  const std::string out = assemble("odd_data", "odd_data.asm", "-l", &dir);
  EXPECT_NE(out.find("E4654A"), std::string::npos) << out;
  const std::vector<std::string> lines = lines_of(kztest::read_file(dir / "odd_data.lst"));
  const std::string* fill = find_line(lines, "[1] < [2]");
  ASSERT_NE(fill, nullptr) << out;
  EXPECT_EQ(fill->substr(L::kLocColumn, L::kLocWidth), "00000002");
  const std::string* code = find_line(lines, "9FA0");
  ASSERT_NE(code, nullptr) << out;
  EXPECT_EQ(code->substr(L::kLocColumn, L::kLocWidth), "00000002");
}

// ---- Placing text in the line group ----

// The group's lines without their trailing blanks; the group is emptied.
std::vector<std::string> placed() {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < kzasm::g_lst.base + kzasm::g_lst.highest; ++i) {
    std::string l = kzasm::g_lst.lines[i];
    l.erase(l.find_last_not_of(' ') + 1);
    out.push_back(l);
  }
  kzasm::LSTdiscard();
  return out;
}

std::string at(uint32_t column, const std::string& text) { return std::string(column, ' ') + text; }

TEST(LstLines, PlacementsCutAndAlignTheirPieces) {
  using kzasm::g_lst;
  g_lst = kzasm::LstState{};
  struct Row {
    bool little;
    uint32_t (*place)();
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      // Pieces of the width; a double-byte character is never split; a
      // form feed ends the text, and a text that starts with one places
      // nothing.
      {false, [] { return kzasm::LSTwrap("ABCDEFG", 2, 3, 1); }, {at(2, "ABC"), at(2, "DEF"), at(2, "G")}},
      {false, [] { return kzasm::LSTwrap("A\x82\xA0" "B", 0, 2, 1); }, {"A", "\x82\xA0", "B"}},
      {false, [] { return kzasm::LSTwrap("AB\fCD", 0, 8, 1); }, {"AB"}},
      {false, [] { return kzasm::LSTwrap("\fAB", 0, 8, 1); }, {}},
      {false, [] { return kzasm::LSTwrap_at("ABCDEFGH", 10, 2, 5, 1); }, {at(12, "ABC"), at(10, "DEFGH")}},
      // Big-endian: the right-hand forms are the plain ones.
      {false, [] { return kzasm::LSTwrap_right("ABCDEFG", 10, 3, 1); }, {at(10, "ABC"), at(10, "DEF"), at(10, "G")}},
      {false, [] { return kzasm::LSTfit_right("AB", 10, 5, 1); }, {at(10, "AB")}},
      // Little-endian: pieces from the end, the front piece right-aligned.
      {true, [] { return kzasm::LSTwrap_right("ABCDEFG", 10, 3, 1); }, {at(10, "EFG"), at(10, "BCD"), at(12, "A")}},
      {true, [] { return kzasm::LSTfit_right("AB", 10, 5, 1); }, {at(13, "AB")}},
      {true, [] { return kzasm::LSTfit_right("ABCDEF", 10, 5, 1); }, {at(10, "ABCDE"), at(10, "F")}},
      {true, [] { return kzasm::LSTwrap_right_at("XY", 10, 2, 6, 1); }, {at(12, "XY")}},
      {true, [] { return kzasm::LSTwrap_right_at("ABCDEFGH", 10, 2, 6, 1); }, {at(10, "EFGH"), at(12, "ABCD")}},
      {true, [] { return kzasm::LSTwrap_right_at("AB", 10, 8, 6, 1); }, {"", at(12, "AB")}},
  };
  for (const Row& r : rows) {
    g_lst.little = r.little;
    const uint32_t used = r.place();
    const std::vector<std::string> lines = placed();
    EXPECT_EQ(lines, r.lines);
    EXPECT_EQ(used, r.lines.empty() ? 0u : static_cast<uint32_t>(r.lines.size()));
  }
}

TEST(LstLines, HexTextsByUnitAndByteOrder) {
  using kzasm::g_lst;
  const uint8_t bytes[] = {0x01, 0x02, 0xA3, 0x04};
  g_lst.little = false;
  EXPECT_EQ(kzasm::LSTstr2hext(bytes, 4, 1), "01 02 A3 04 ");
  EXPECT_EQ(kzasm::LSTstr2hext(bytes, 4, 2), "0102 A304 ");
  EXPECT_EQ(kzasm::LSTbin2hext(bytes, 4, 4), "0102A304");
  EXPECT_EQ(kzasm::LSTstr2hext(bytes, 0, 1), "");
  g_lst.little = true;
  EXPECT_EQ(kzasm::LSTstr2hext(bytes, 4, 2), "A304 0102 ");
  EXPECT_EQ(kzasm::LSTbin2hext(bytes, 4, 1), "04A30201");
  g_lst.little = false;
}

}  // namespace
