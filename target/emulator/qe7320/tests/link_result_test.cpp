// The timer reads 'D' and 'Y' over a link whose exchange ends in result 20:
// counters 3 and 4 are marked as overflowed and nothing is pushed, while
// any other link failure is reported. The link is a device of our own that
// the library takes for the open.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "backend.h"
#include "kzcomm/byte_device.h"
#include "kzcomm/device.h"
#include "kzcomm/trans.h"
#include "kzemu/envelope.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

class FailingLink : public kzcomm::testing::ByteDevice {
 public:
  int Open(const kzcomm::TransOpenParams&) override { return 0; }
};

TEST(TimerReads, LinkResult20MarksCountersThreeAndFourOverflowed) {
  struct Case {
    const char* what;
    int link;
    int result;
    std::vector<int> errors;
    uint32_t flags;  // words 9 and 12 after the read
  } cases[] = {
      {"result 20", 20, 0, {}, 1},
      {"a failed write", 11, -1, {1537}, 7},
  };
  const std::pair<const char*, int (*)(uint32_t*)> reads[] = {{"D", kzemu::qe7320::ReadTimer},
                                                               {"Y", kzemu::qe7320::ReadTimerCount}};
  for (const auto& read : reads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(read.first) + ": " + c.what);
      kzframe::testing::FakeHost host;
      kzframe::InstallHostTables(host.Tables());
      kzemu::InstallReplyDecoder();
      int made = 0;
      kzcomm::DeviceContext context;
      context.make = [&](int32_t) {
        auto d = std::make_unique<FailingLink>();
        d->writeResult = c.link;
        ++made;
        return d;
      };
      kzcomm::SetDeviceContext(context);
      ASSERT_EQ(kzcomm::TransOpenRS("COM1", 115200, 1), 0);
      EXPECT_EQ(made, 1);
      uint32_t record[19];
      for (uint32_t& w : record) w = 7;
      EXPECT_EQ(read.second(record), c.result);
      EXPECT_EQ(host.ErrorCodes(), c.errors);
      EXPECT_EQ(record[9], c.flags);
      EXPECT_EQ(record[12], c.flags);
      for (int w : {0, 1, 10, 11, 13, 14}) EXPECT_EQ(record[w], 7u) << "word " << w;
      kzcomm::TransCloseDevice();
      kzcomm::SetDeviceContext(kzcomm::DeviceContext{});
      kzframe::SetReplyDecoder(nullptr);
      kzframe::ResetFrame();
    }
  }
}

}  // namespace
