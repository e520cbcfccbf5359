// Program file headers from small S-record files: one record or several
// joined (with zero-filled gaps), the record kinds, the malformed lines,
// the file endings and a last line without a line feed; the record
// helpers' digits.
#include "kztgtboot/program_header.h"
#include "kztgtboot/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kztgtboot {
namespace {

namespace fs = std::filesystem;

// An S1/S2/S3 record of the bytes at the address, with its checksum.
std::string Record(int kind, uint32_t address, const std::vector<uint8_t>& bytes) {
  const int addressBytes = kind + 1;
  const int count = addressBytes + int(bytes.size()) + 1;
  std::string s = "S" + std::to_string(kind);
  char b[16];
  std::snprintf(b, sizeof b, "%02X", count);
  s += b;
  unsigned sum = unsigned(count);
  for (int i = addressBytes - 1; i >= 0; --i) {
    const unsigned v = (address >> (8 * i)) & 0xFF;
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
    sum += v;
  }
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X", v);
    s += b;
    sum += v;
  }
  std::snprintf(b, sizeof b, "%02X", ~sum & 0xFF);
  return s + b;
}

std::vector<uint8_t> Header(const char* type, uint16_t id, uint8_t a, uint8_t b, uint8_t c) {
  return {uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(id >> 8), uint8_t(id), a, b, c};
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Write(const std::string& name, const std::string& text) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::current_path() / "header" / info->name();
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << text;
  return (dir / name).string();
}

TEST(ProgramHeaders, ScansAndFailures) {
  const std::vector<uint8_t> eight(8, 0xAA);
  const auto cmn = Cat(eight, Header("CMN", 0x8800, 2, 8, 3));
  struct Case {
    const char* name;
    std::string text;
    int code;
    const char* type;
    int id;  // -1: unknown
    int major, minor, level;
  } cases[] = {
      {"one record", "S0030000FC\n" + Record(3, 0x7D0000, cmn) + "\n" + Record(3, 0x7D0010, eight) + "\nS70500000000FA\n",
       0, "CMN", 0x8800, 2, 8, 3},
      {"joined records",
       Record(3, 0x460000, Cat(eight, {'S', 'U'})) + "\r\n" + Record(3, 0x46000A, {'B', 0xF0, 0x00, 1, 0, 0}) + "\r\n",
       0, "SUB", 0xF000, 1, 0, 0},
      {"zero-filled gap", Record(2, 0x0E0000, {1, 2, 3, 4}) + "\n" + Record(2, 0x0E0008, Header("MON", 0x162, 1, 2, 0)) + "\n",
       0, "MON", 0x162, 1, 2, 0},
      {"leading blanks, no line feed at the end", "  \t" + Record(3, 0x230000, cmn), 0, "CMN", 0x8800, 2, 8, 3},
      {"a later line chosen in order", Record(3, 0x4F0000, cmn) + "\n", 0, "CMN", 0x8800, 2, 8, 3},
      {"no version line", Record(1, 0x1000, cmn) + "\n", 0, "???", -1, -1, -1, -1},
      {"header cut short", Record(3, 0x7D0000, eight) + "\n", 0, "???", -1, -1, -1, -1},
      {"overlapping records", Record(3, 0x7D0000, eight) + "\n" + Record(3, 0x7D0004, cmn) + "\n", 519, "", -1, -1, -1, -1},
      {"a line without S", Record(3, 0x7D0000, cmn) + "\n:10000000\n", 519, "", -1, -1, -1, -1},
      {"a digit that is not hex", "S315007D0000AAAAAAAAAAAAAAAAZZ4D4E88000208039F\n", 519, "", -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    auto h = ReadFileHeader(Write("prog.mhx", c.text));
    EXPECT_EQ(h.code, c.code) << c.name;
    EXPECT_EQ(h.type, c.type) << c.name;
    EXPECT_EQ(h.id == 0xFFFF ? -1 : int(h.id), c.id) << c.name;
    EXPECT_EQ(h.major, c.major) << c.name;
    EXPECT_EQ(h.minor, c.minor) << c.name;
    EXPECT_EQ(h.level, c.level) << c.name;
  }
}

TEST(ProgramHeaders, FileEndingsAndMissingFiles) {
  ProgramHeader previous;
  previous.type = "MON";
  previous.id = 0x164;
  previous.major = 1;
  previous.minor = previous.level = 0;
  struct Case {
    const char* name;
    const char* type;
    int id;
  } cases[] = {{"image.HEX", "HEX", -1}, {"image.bin", "FPGA", -1}, {"notes.txt", "MON", 0x164}, {"PROG.MHX", "???", -1}};
  for (const auto& c : cases) {
    auto h = ReadFileHeader(Write(c.name, ""), previous);
    EXPECT_EQ(h.code, 0) << c.name;
    EXPECT_EQ(h.type, c.type) << c.name;
    EXPECT_EQ(h.id == 0xFFFF ? -1 : int(h.id), c.id) << c.name;
  }
  auto missing = ReadFileHeader(Write("x.mhx", "") + ".gone", previous);
  EXPECT_EQ(missing.code, 529);
  EXPECT_FALSE(missing.known());
}

// The record helpers' digits: every character's value, and a bad digit in
// either place of a pair stopping the bytes where it stands.
TEST(RecordHelpers, HexDigitsAndBytes) {
  for (int c = 0; c < 256; ++c) {
    const int want = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                     : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    EXPECT_EQ(HexDigit(char(c)), want) << c;
  }
  const struct {
    const char* text;
    size_t at, n;
    bool good;
    std::vector<uint8_t> bytes;
  } kCases[] = {
      {"x00FfA9", 1, 3, true, {0x00, 0xFF, 0xA9}},
      {"0102G3", 0, 3, false, {0x01, 0x02}},
      {"01020G", 0, 3, false, {0x01, 0x02}},
      {"01 2", 0, 2, false, {0x01}},
      {"0102", 0, 3, false, {}},  // the text ends within them
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> out{0xEE};
    EXPECT_EQ(HexBytes(c.text, c.at, c.n, out), c.good) << c.text;
    std::vector<uint8_t> want{0xEE};
    want.insert(want.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(out, want) << c.text;
  }
  // Long runs go sixteen or thirty-two digits at a time: every character
  // in each place of a 40-digit and of a 72-digit run (both halves of a
  // pair, every block, the tail) gives what the digit table gives.
  for (const std::string& run : {std::string("0123456789abcdefABCDEF0f1E2d3C4b5A6978fF"),
                                std::string("0123456789abcdefABCDEF0f1E2d3C4b5A6978fF00FFa5E1c0B19d7e3F2A4c6B8d0e1f2A")})
  for (size_t place : {0u, 1u, 7u, 14u, 15u, 16u, 31u, 32u, 39u, 40u, 47u, 62u, 63u, 64u, 71u})
    for (int c = 0; place < run.size() && c < 256; ++c) {
      std::string text = run;
      text[place] = char(c);
      std::vector<uint8_t> want;
      for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int pair = HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0 ? -1
                                                                              : HexDigit(text[i]) * 16 + HexDigit(text[i + 1]);
        if (pair < 0) break;
        want.push_back(uint8_t(pair));
      }
      std::vector<uint8_t> out;
      EXPECT_EQ(HexBytes(text, 0, run.size() / 2, out), want.size() == run.size() / 2) << place << " " << c;
      EXPECT_EQ(out, want) << place << " " << c;
    }
  SRecord r;
  EXPECT_EQ(ParseSRecord(Record(3, 0x007D0020, {0x4D, 0x10, 0xff}), r), 1);
  EXPECT_EQ(r.address, 0x007D0020u);
  EXPECT_EQ(r.data, (std::vector<uint8_t>{0x4D, 0x10, 0xFF}));
  EXPECT_EQ(ParseSRecord("S30900001000AAG0BB", r), -1);
  EXPECT_EQ(ParseSRecord("S5030001FB", r), 0);
  // The data ends within the line's digits, the count lies below the
  // address, the line ends within the address: malformed, nothing taken.
  // A short S1 record (fewer than sixteen digits after the type) and a
  // long one.
  EXPECT_EQ(ParseSRecord("S1050010AABB00", r), 1);
  EXPECT_EQ(r.address, 0x0010u);
  EXPECT_EQ(r.data, (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(ParseSRecord("S10B0010AABBCCDDEEFF112200", r), 1);
  EXPECT_EQ(r.data, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22}));
  // Blanks may follow the check sum; digits past it (a count below what the
  // line holds) make the record malformed.
  EXPECT_EQ(ParseSRecord("S1050010AABB00 \t", r), 1);
  for (const char* bad : {"S3090000100011", "S30300001000", "S3090000", "S309G0001000AABBCCDD", "S1040010AABB00",
                          "S1050010AABB00CC"}) {
    r.data = {0x77};
    EXPECT_EQ(ParseSRecord(bad, r), -1) << bad;
    EXPECT_EQ(r.data, std::vector<uint8_t>{0x77}) << bad;
  }
}

}  // namespace
}  // namespace kztgtboot
