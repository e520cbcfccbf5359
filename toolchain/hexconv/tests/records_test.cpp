// Record lines of both formats: check sums, counts and address widths of
// the lines every writer builds on.
#include <gtest/gtest.h>

#include <algorithm>

#include "kzhex/hexconv.h"

namespace {

using kzhex::ihx_format;
using kzhex::srec_format;

TEST(RecordLines, IntelHex) {
  struct {
    uint8_t type;
    uint16_t offset;
    std::vector<uint8_t> data;
    const char* line;
  } rows[] = {
      {0x01, 0, {}, ":00000001FF\r\n"},
      {0x02, 0, {0x10, 0x00}, ":020000021000EC\r\n"},
      {0x02, 0, {0x00, 0x00}, ":020000020000FC\r\n"},
      {0x04, 0, {0x00, 0x10}, ":020000040010EA\r\n"},
      {0x05, 0, {0x00, 0x20, 0x00, 0x00}, ":0400000500200000D7\r\n"},
      {0x00, 0xFFF8, {0xAB}, ":01FFF800AB5D\r\n"},
  };
  for (const auto& r : rows) {
    std::string out;
    ihx_format(out, r.type, r.offset, r.data.data(), r.data.size());
    EXPECT_EQ(out, r.line);
  }
}

TEST(RecordLines, SRecords) {
  struct {
    int type;
    uint32_t address;
    std::vector<uint8_t> data;
    const char* line;
  } rows[] = {
      {9, 0, {}, "S9030000FC\r\n"},
      {8, 0, {}, "S804000000FB\r\n"},
      {7, 0, {}, "S70500000000FA\r\n"},
      {9, 0x12345, {}, "S903234594\r\n"},  // the field keeps the low 16 bits
      {1, 0x1000, {1, 2}, "S1051000010 2E7\r\n"},
      {3, 0x12345678, {0xFF}, "S30612345678FFE6\r\n"},
  };
  for (auto& r : rows) {
    std::string want = r.line;
    want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
    std::string out;
    srec_format(out, r.type, r.address, kzhex::srec_address_bytes(r.type), r.data.data(), r.data.size());
    EXPECT_EQ(out, want);
  }
  EXPECT_EQ(kzhex::srec_max_data(1), 252u);
  EXPECT_EQ(kzhex::srec_max_data(2), 251u);
  EXPECT_EQ(kzhex::srec_max_data(3), 250u);
}

}  // namespace
