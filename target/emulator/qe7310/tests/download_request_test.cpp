// The QE7310's parallel-port download request: the memory write of the
// call's own data with its first two bytes behind it, and the frame it goes
// out in.
#include <gtest/gtest.h>

#include "backend.h"
#include "kzemu/parallel.h"

namespace {

TEST(Qe7310Download, RequestBytes) {
  struct Case {
    const char* what;
    uint32_t sizeCode, count;
    std::vector<uint8_t> data, request;
  } cases[] = {
      {"bytes", 0, 3, {0xA1, 0xA2, 0xA3},
       {0x30, 0x00, 0x01, 0x20, 0x00, 0x00, 0x00, 0x03, 0xA1, 0xA2, 0xA3, 0xA1, 0xA2}},
      {"one item: the first byte and one not set", 0, 1, {0x5C}, {0x30, 0x00, 0x01, 0x20, 0x00, 0x00, 0x00, 0x01, 0x5C, 0x5C, 0x00}},
      {"halfwords: the count in items", 1, 2, {1, 2, 3, 4},
       {0x30, 0x00, 0x01, 0x20, 0x00, 0x01, 0x00, 0x02, 1, 2, 3, 4, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kzemu::qe7310::PrlDownloadRequest(0x00012000, c.sizeCode, c.count, c.data.data()), c.request) << c.what;
  }
  // The request must fit one message of 65536 bytes.
  std::vector<uint8_t> big(65536);
  EXPECT_EQ(kzemu::qe7310::PrlDownloadRequest(0, 0, 65526, big.data()).size(), 65536u);
  EXPECT_TRUE(kzemu::qe7310::PrlDownloadRequest(0, 1, 32764, big.data()).empty());
}

TEST(Qe7310Download, FrameDoublesDleAndEndsWithTheComplementedSum) {
  const uint8_t block[] = {0x30, 0x10, 0x02};
  const std::vector<uint8_t> f = kzemu::PrlFrame(block, 3, 5);
  EXPECT_EQ(f, (std::vector<uint8_t>{0, 0, 0, 0x10, 0x02, 0x00, 0x05, 0x30, 0x10, 0x10, 0x02, 0x10, 0x03,
                                     uint8_t(~(0x05 + 0x30 + 0x10 + 0x02))}));
}

}  // namespace
