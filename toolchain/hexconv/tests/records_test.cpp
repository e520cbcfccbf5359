// Record lines of both formats: check sums, counts and address widths of
// the lines every writer builds on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Lines spelled out digit by digit, as a reader would check them.
std::string plain_line(char mark, const std::vector<uint8_t>& fields, uint8_t check) {
  std::string t(1, mark);
  char d[3];
  for (uint8_t b : fields) {
    std::snprintf(d, sizeof d, "%02X", b);
    t += d;
  }
  std::snprintf(d, sizeof d, "%02X", check);
  return t + d + "\r\n";
}

// Every byte value in every place of a line: the digits and the sums of
// long lines (the formatters take sixteen bytes at once) against the plain
// spelling.
TEST(RecordLines, LongLinesCarryEveryByte) {
  std::vector<uint8_t> data(250);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 0x35);
  for (size_t n : {15u, 16u, 17u, 33u, 200u, 250u}) {
    std::vector<uint8_t> f{static_cast<uint8_t>(n + 5), 0x12, 0x34, 0x56, 0x78};
    f.insert(f.end(), data.begin(), data.begin() + static_cast<long>(n));
    uint32_t sum = 0;
    for (uint8_t b : f) sum += b;
    std::string out;
    srec_format(out, 3, 0x12345678, 4, data.data(), n);
    EXPECT_EQ(out, "S3" + plain_line('S', f, static_cast<uint8_t>(~sum)).substr(1)) << n;
    std::vector<uint8_t> g{static_cast<uint8_t>(n), 0xAB, 0xCD, 0x00};
    g.insert(g.end(), data.begin(), data.begin() + static_cast<long>(n));
    sum = 0;
    for (uint8_t b : g) sum += b;
    out.clear();
    ihx_format(out, 0x00, 0xABCD, data.data(), n);
    EXPECT_EQ(out, plain_line(':', g, static_cast<uint8_t>(-sum))) << n;
  }
}

// A run of data lines is the lines one by one: sixteen bytes a line, the
// rest in the last, addresses counting on (the Intel HEX offset wrapping
// at 16 bits), and with repeat every line from the same pattern.
TEST(RecordLines, RunsOfDataLinesAreSingleLines) {
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
  for (size_t count : {0u, 1u, 15u, 16u, 17u, 48u, 4095u, 4096u, 4097u, 5000u}) {
    for (bool repeat : {false, true}) {
      const size_t step = repeat ? 0 : kzhex::kDataPerLine;
      for (int type = 1; type <= 3; ++type) {
        const uint32_t address = type == 1 ? 0x0100 : type == 2 ? 0xFF0000 : 0xFFFFF000;
        std::string want, got;
        for (size_t done = 0; done < count; done += kzhex::kDataPerLine)
          srec_format(want, type, address + static_cast<uint32_t>(done), kzhex::srec_address_bytes(type),
                      data.data() + (done / kzhex::kDataPerLine) * step,
                      std::min(kzhex::kDataPerLine, count - done));
        kzhex::srec_data_lines(got, type, address, data.data(), count, repeat);
        EXPECT_EQ(got, want) << "S" << type << " " << count << (repeat ? " repeated" : "");
      }
      std::string want, got;
      for (size_t done = 0; done < count; done += kzhex::kDataPerLine)
        ihx_format(want, 0x00, static_cast<uint16_t>(0xFF00 + done), data.data() + (done / kzhex::kDataPerLine) * step,
                   std::min(kzhex::kDataPerLine, count - done));
      kzhex::ihx_data_lines(got, 0xFF00, data.data(), count, repeat);
      EXPECT_EQ(got, want) << "Intel HEX " << count << (repeat ? " repeated" : "");
    }
  }
}

}  // namespace
