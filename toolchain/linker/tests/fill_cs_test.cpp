// Tests of -fill and -cs: reading their values, and the check sums against
// independent references (zlib's crc32, a bit-serial CRC written here, plain
// byte sums), over ranges read through the image in bounded windows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kzlink/output.h"
#include "link_fixture.h"

namespace kzlink::testing {
namespace {

// ---- Reading the options ----------------------------------------------------------

struct FillCase {
  const char* value;
  const char* message;  // "" when accepted
  // Compared only for accepted values; refused rows leave it as {}.
  FillArea want;
};

class FillOption : public LinkTest, public ::testing::WithParamInterface<FillCase> {};

// The option text is echoed in brackets at the end of a message, so a refusal is checked to the
// last character. An accepted value must give no message and add one area; a refused one must add
// none.
TEST_P(FillOption, ReadsOrRefuses) {
  const FillCase& fc = GetParam();
  std::string text = std::string("-fill ") + fc.value;
  bool ok = parse_fill_option(fc.value, text);
  std::string out = messages();
  if (!*fc.message) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "");
    // Stops the test when the count is off, since the next line takes element 0.
    ASSERT_EQ(g_link.opt.fill_areas.size(), 1u);
    const FillArea& a = g_link.opt.fill_areas[0];
    EXPECT_EQ(a.start, fc.want.start);
    EXPECT_EQ(a.end, fc.want.end);
    EXPECT_EQ(a.value, fc.want.value);
    EXPECT_EQ(a.unit_bits, fc.want.unit_bits);
    EXPECT_EQ(a.little_endian, fc.want.little_endian);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, std::string("*** ") + fc.message + " (" + text + ")\n");
    EXPECT_TRUE(g_link.opt.fill_areas.empty());
  }
}

// Bare message texts: the tests put "*** " before them and the option text after them.
const char* const k937 = "E0937L: Illegal option value";
const char* const k938 = "E0938L: Unexpected characters in option";
const char* const k939 = "E0939L: Option value too large";

// The unit is 8 bits, big-endian, unless the value says otherwise. So 256 is refused alone but
// accepted with /16, and 0x10000 is refused even with /16. Width and byte order may come in either
// order, but two widths or two orders are refused. An end of 0xFFFFFFFF is accepted; 0x100000000
// is one too far.
const FillCase kFillCases[] = {
    {"0x100/0x1FF,0x1234/16/L", "", {0x100, 0x1FF, 0x1234, 16, true}},
    {"256/511,0xAB", "", {256, 511, 0xAB, 8, false}},
    {"0x100/0x1FF,256/16", "", {0x100, 0x1FF, 256, 16, false}},
    {"0/0xFFFFFFFF,0xDEADBEEF/32/B", "", {0, 0xFFFFFFFF, 0xDEADBEEF, 32, false}},
    {"0/1,1/L/8", "", {0, 1, 1, 8, true}},
    {"0/1,1/X", "", {0, 1, 1, 8, false}},  // another word leaves the order
    {"0x100/0x1FF,256", k939, {}},
    {"0/1,0x10000/16", k939, {}},
    {"0/0x100000000,1", k939, {}},
    {"0x200/0x100,0", k937, {}},
    {"0/1,1/16/32", k937, {}},
    {"0/1,1/B/L", k937, {}},
    {"0/1,1/", k937, {}},
    {"0/1,1/12", k937, {}},
    {"0/1", k937, {}},
    {"/1,1", k937, {}},
    {"0x1G/0x1FF,1", k938, {}},
    {"0x/1,1", k938, {}},
};

INSTANTIATE_TEST_SUITE_P(Values, FillOption, ::testing::ValuesIn(kFillCases));

struct CheckSumCase {
  const char* value;
  const char* message;
  CheckSum want;  // ranges, kind, parameter, initial, reflect, final, fill, store, address, little
};

class CheckSumOption : public LinkTest, public ::testing::WithParamInterface<CheckSumCase> {};

// Unlike a refused -fill value, which is checked only for its message, a refused one here must
// also set the exit status to 3; an accepted one must leave it at 0.
TEST_P(CheckSumOption, ReadsOrEndsTheRun) {
  const CheckSumCase& cc = GetParam();
  std::string text = std::string("-cs ") + cc.value;
  bool ok = parse_check_sum_option(cc.value, text);
  std::string out = messages();
  if (!*cc.message) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "");
    EXPECT_EQ(g_link.msg.exit_status, 0);
    ASSERT_EQ(g_link.opt.check_sums.size(), 1u);
    const CheckSum& c = g_link.opt.check_sums[0];
    // Must stop the test on a mismatch: the loop indexes both lists by the length of the first.
    ASSERT_EQ(c.ranges.size(), cc.want.ranges.size());
    for (size_t i = 0; i < c.ranges.size(); ++i) {
      EXPECT_EQ(c.ranges[i].start, cc.want.ranges[i].start);
      EXPECT_EQ(c.ranges[i].end, cc.want.ranges[i].end);
    }
    EXPECT_EQ(c.kind, cc.want.kind);
    EXPECT_EQ(c.parameter, cc.want.parameter);
    EXPECT_EQ(c.initial, cc.want.initial);
    EXPECT_EQ(c.reflect, cc.want.reflect);
    EXPECT_EQ(c.final_xor, cc.want.final_xor);
    EXPECT_EQ(c.fill, cc.want.fill);
    EXPECT_EQ(c.store, cc.want.store);
    EXPECT_EQ(c.address, cc.want.address);
    EXPECT_EQ(c.little_endian, cc.want.little_endian);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, std::string("*** ") + cc.message + " (" + text + ")\n");
    EXPECT_EQ(g_link.msg.exit_status, 3);
    EXPECT_TRUE(g_link.opt.check_sums.empty());
  }
}

// Builds a record both for the expected values below and as input of the computation tests. The
// defaults match an option with no fill byte and no store address, so such rows can leave them
// out.
CheckSum sum(std::vector<CheckSumRange> r, uint8_t kind, uint32_t param, uint32_t init, bool refl, uint32_t fin,
             uint8_t fill = 0xFF, bool store = false, uint32_t addr = 0, bool little = false) {
  CheckSum c;
  c.ranges = std::move(r);
  c.kind = kind;
  c.parameter = param;
  c.initial = init;
  c.reflect = refl;
  c.final_xor = fin;
  c.fill = fill;
  c.store = store;
  c.address = addr;
  c.little_endian = little;
  return c;
}

// A store address is refused when the stored value would run past 0xFFFFFFFF: SUM16 takes two
// bytes, so @0xFFFFFFFE is accepted and @0xFFFFFFFF is not, and CRC32 takes four, so @0xFFFFFFFD
// is too large. SUM16:1/ON/2 is accepted but its three values are dropped, while the incomplete
// SUM16:1/ON is refused. CRC16=0x18005 needs 17 bits. Overlapping ranges such as 0/0xFF and 1/2
// are both kept.
const CheckSumCase kCheckSumCases[] = {
    {"0/0xFF,CRC32,@0x1000", "", sum({{0, 0xFF}}, kCrc32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF, 0xFF, true, 0x1000)},
    {"0/0xFF,CRC16", "", sum({{0, 0xFF}}, kCrc16, 0x8005, 0xFFFF, true, 0)},
    {"0/0xFF,CRC16:0/OFF/0", "", sum({{0, 0xFF}}, kCrc16, 0x8005, 0, false, 0)},
    {"0/0xFF,CRC32=0x1EDC6F41:1/ON/2,@0x100/L,0", "",
     sum({{0, 0xFF}}, kCrc32, 0x1EDC6F41, 1, true, 2, 0, true, 0x100, true)},
    {"0/0xFF,SUM16=1", "", sum({{0, 0xFF}}, kSum16, 1, 0, false, 0)},
    {"0/0xFF,SUM16:1/ON/2", "", sum({{0, 0xFF}}, kSum16, 0, 0, false, 0)},
    {"0/0xFF,0x200/0x2FF,SUM32", "", sum({{0, 0xFF}, {0x200, 0x2FF}}, kSum32, 0, 0, false, 0)},
    {"0/0xFF,1/2,SUM16,7", "", sum({{0, 0xFF}, {1, 2}}, kSum16, 0, 0, false, 0, 7)},
    {"0/0xFF,SUM16,@0xFFFFFFFE", "", sum({{0, 0xFF}}, kSum16, 0, 0, false, 0, 0xFF, true, 0xFFFFFFFE)},
    {"0/0xFF,CRC16=0x18005", k939, {}},
    {"0/0xFF,CRC32,@0xFFFFFFFD", k939, {}},
    {"0/0xFF,SUM16,@0xFFFFFFFF", k939, {}},
    {"0/0xFF,SUM16,256", k939, {}},
    {"0/0xFF,MD5", k937, {}},
    {"0/0xFF", k937, {}},
    {"0xFF/0,SUM16", k937, {}},
    {"0/0xFF,SUM16=3", k937, {}},
    {"0/0xFF,CRC16:0/MAYBE/0", k937, {}},
    {"0/0xFF,SUM16:1/ON", k937, {}},
    {"0/0xFF,CRC32,,1", k937, {}},
    {"0/0xFF,SUM16,1,2", k937, {}},
    {"0/0xFF,SUM16,@1,@2", k937, {}},
    {"0/0xFF,SUM16,@1/X", k937, {}},
    {"0/0xFF,SUM16,@", k937, {}},
    {"0/0xFZ,SUM16", k938, {}},
};

INSTANTIATE_TEST_SUITE_P(Values, CheckSumOption, ::testing::ValuesIn(kCheckSumCases));

// ---- Computation -------------------------------------------------------------------

// An image of known bytes at address 0; every reader call is checked to
// stay within a bounded window.
struct Image {
  std::vector<uint8_t> bytes;
  // Keeps the highest count over the life of the image, so a test that checks it needs an image of
  // its own.
  uint32_t largest_read = 0;
  // Static so that it can be passed as a plain function pointer; the image itself comes back
  // through context, where compute() puts it.
  static void read(void* context, uint32_t start, uint32_t count, uint8_t* out) {
    auto* self = static_cast<Image*>(context);
    self->largest_read = std::max(self->largest_read, count);
    for (uint32_t i = 0; i < count; ++i) {
      // Widened to 64 bits so that start + i can't wrap to 0 at the top of the address space.
      uint64_t a = static_cast<uint64_t>(start) + i;
      // Past the stored bytes the value is made from the address: address 8192 gives 57344 + 1,
      // cut to 1, while address 0 gives 0. HugeRangeIsReadInWindows repeats this expression, so
      // the two must change together.
      out[i] = a < self->bytes.size() ? self->bytes[a] : static_cast<uint8_t>(a * 7 + (a >> 13));
    }
  }
};

// A linear congruential generator with a fixed seed gives the same bytes on each run. The byte is
// taken from bit 16 up because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> pseudo_random(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

// Bit-serial CRC of any width up to 32, reflected or not.
uint32_t bit_serial_crc(const std::vector<uint8_t>& data, uint32_t width, uint32_t poly, uint32_t init, bool reflect,
                        uint32_t final_xor) {
  // The width must be 1 to 32. The 64-bit constants matter at 32, where a 32-bit shift by the full
  // width would be undefined. For width 16 the mask is 0xFFFF and the top bit 0x8000.
  uint64_t mask = (1ull << width) - 1, top = 1ull << (width - 1);
  uint64_t reg = init & mask;
  for (uint8_t byte : data) {
    for (int i = 0; i < 8; ++i) {
      // Reflected input takes the lowest bit first: 0x31 is fed as 1,0,0,0,1,1,0,0 instead of
      // 0,0,1,1,0,0,0,1.
      int bit = reflect ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
      // Taken before the shift, which drops this bit; it then decides with the data bit whether
      // the polynomial is applied.
      bool msb = (reg & top) != 0;
      reg = (reg << 1) & mask;
      if (msb != (bit != 0)) reg ^= poly;
    }
  }
  // The register shifts left in both modes, so a reflected result is had by mirroring it at the
  // end: at width 16, 0x0001 becomes 0x8000. The initial value is not mirrored, which shows with
  // uneven values such as 0x1D0F.
  if (reflect) {
    uint64_t r = 0;
    for (uint32_t i = 0; i < width; ++i)
      if (reg & (1ull << i)) r |= 1ull << (width - 1 - i);
    reg = r;
  }
  // The final XOR comes after the mirroring; swapping them would change the result for a value
  // such as 0x1234.
  return static_cast<uint32_t>((reg ^ final_xor) & mask);
}

// Runs one check sum through the list interface. The record is a copy, so the result is read from
// the list; the image is a reference, so the caller can look at largest_read afterwards.
uint32_t compute(CheckSum c, Image& image) {
  std::vector<CheckSum> sums{std::move(c)};
  compute_check_sums(sums, Image::read, &image);
  return sums[0].result;
}

// Range ends are inclusive, so {0, 8} covers the nine digits.
TEST(CheckSums, StandardCheckValues) {
  Image image;
  const std::string digits = "123456789";
  image.bytes.assign(digits.begin(), digits.end());
  EXPECT_EQ(compute(sum({{0, 8}}, kCrc32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF), image), 0xCBF43926u);
  EXPECT_EQ(compute(sum({{0, 8}}, kCrc16, 0x8005, 0xFFFF, true, 0), image), 0x4B37u);  // CRC-16/MODBUS
  EXPECT_EQ(compute(sum({{0, 8}}, kCrc16, 0x8005, 0, false, 0), image), 0xFEE8u);      // non-reflected, init 0
}

TEST(CheckSums, Crc32MatchesZlibAcrossRangesAndWindows) {
  Image image;
  // 3 MiB, so the second range below ends exactly on the last stored byte, 0x2FFFFF.
  image.bytes = pseudo_random(3u << 20, 1);
  // Two ranges, the first longer than a read window: one CRC over both.
  CheckSum c = sum({{0x10, 0x18FFFF}, {0x200000, 0x2FFFFF}}, kCrc32, 0x04C11DB7, 0xFFFFFFFF, true, 0xFFFFFFFF);
  // zlib continues a CRC when handed the previous result, which gives one value over both ranges
  // with the gap between them left out.
  uLong want = crc32(0L, Z_NULL, 0);
  // The end is inclusive, hence the + 1: 0x18FFF0 bytes, more than the 1 MiB allowed per read.
  want = crc32(want, image.bytes.data() + 0x10, 0x18FFFF - 0x10 + 1);
  want = crc32(want, image.bytes.data() + 0x200000, 0x100000);
  EXPECT_EQ(compute(c, image), static_cast<uint32_t>(want));
  EXPECT_LE(image.largest_read, 1u << 20);
}

TEST(CheckSums, CrcsMatchTheBitSerialReference) {
  Image image;
  image.bytes = pseudo_random(4096, 7);
  // The iterator end is exclusive, so this is the same 2900 bytes as the range {100, 2999} below.
  std::vector<uint8_t> range(image.bytes.begin() + 100, image.bytes.begin() + 3000);
  struct {
    uint8_t kind;
    uint32_t width, poly, init;
    bool reflect;
    uint32_t final_xor;
  } cases[] = {
      {kCrc16, 16, 0x8005, 0xFFFF, true, 0},       {kCrc16, 16, 0x8005, 0, false, 0},
      {kCrc16, 16, 0x1021, 0xFFFF, false, 0xFFFF}, {kCrc16, 16, 0x1021, 0x1D0F, true, 0x1234},
      {kCrc32, 32, 0x04C11DB7, 0xFFFFFFFF, false, 0xFFFFFFFF}, {kCrc32, 32, 0x1EDC6F41, 0x12345678, true, 0},
  };
  for (const auto& k : cases) {
    CheckSum c = sum({{100, 2999}}, k.kind, k.poly, k.init, k.reflect, k.final_xor);
    EXPECT_EQ(compute(c, image), bit_serial_crc(range, k.width, k.poly, k.init, k.reflect, k.final_xor))
        << std::hex << k.poly << " " << k.reflect;
  }
}

TEST(CheckSums, SumsAndTheirForms) {
  Image image;
  image.bytes.assign(0x300, 0);
  for (uint32_t i = 0; i < 0x100; ++i) image.bytes[i] = static_cast<uint8_t>(i);  // sums to 0x7F80
  for (uint32_t i = 0x200; i < 0x300; ++i) image.bytes[i] = 0xFF;                 // 0xFF00
  // The form goes in as the parameter: 0 is the plain sum, 1 its complement, 2 its negative. For
  // 0x7F80 in 16 bits these are 0x7F80, 0x807F and 0x8080.
  const struct {
    std::vector<CheckSumRange> ranges;
    uint8_t kind;
    uint32_t form;
    uint32_t want;
  } cases[] = {
      {{{0, 0xFF}}, kSum16, 0, 0x7F80},
      {{{0, 0xFF}}, kSum16, 1, 0x807F},
      {{{0, 0xFF}}, kSum16, 2, 0x8080},
      {{{0, 0xFF}, {0x200, 0x2FF}}, kSum16, 0, 0x7E80},  // 0x17E80 cut to 16 bits
      {{{0, 0xFF}, {0x200, 0x2FF}}, kSum32, 0, 0x17E80},
      {{{0, 0xFF}, {0x200, 0x2FF}}, kSum32, 1, 0xFFFE817F},
      {{{0, 0xFF}, {0x200, 0x2FF}}, kSum32, 2, 0xFFFE8180},
      {{{0, 0xFF}, {1, 2}}, kSum16, 0, 0x7F83},  // both ranges are taken
  };
  for (const auto& k : cases) EXPECT_EQ(compute(sum(k.ranges, k.kind, k.form, 0, false, 0), image), k.want);
}

TEST(CheckSums, HugeRangeIsReadInWindows) {
  Image image;  // nothing stored: the reader makes the bytes up
  // 64 MiB, so at least 64 reader calls are needed to stay within the limit checked below.
  CheckSum c = sum({{0, 0x3FFFFFF}}, kSum32, 0, 0, false, 0);
  uint64_t want = 0;
  for (uint64_t a = 0; a <= 0x3FFFFFF; ++a) want += static_cast<uint8_t>(a * 7 + (a >> 13));
  // The full sum is 0x1FE000000, so the cut to 32 bits is part of the test and leaves 0xFE000000.
  EXPECT_EQ(compute(c, image), static_cast<uint32_t>(want));
  EXPECT_LE(image.largest_read, 1u << 20);
}

}  // namespace
}  // namespace kzlink::testing
