// The enabling rule of the commands over every id of the capability table.
#include <gtest/gtest.h>

#include "kzdbgmod/command_state.h"
#include "run/capabilities.h"

namespace {

TEST(CommandState, EveryIdByTypeExecutionAndKernel) {
  const uint32_t* ids = ueCommandIdList();
  int n = 0;
  // A zero id ends the list, so n holds the number of ids for the count check after the loop.
  for (; ids[n]; ++n) {
    const uint32_t id = ids[n];
    const uint32_t w = ueGetCmdCapsOf(id);
    for (int type : {-1, 0, 1, 2})
      for (int executing : {0, 1})
        for (int kernel : {0, 1}) {
          CommandStateInputs in;
          in.debugType = type;
          in.executing = executing;
          in.kernelObjects = kernel;
          // Kept on so the expected value needs no term for it; 35458 below shows the refusal when
          // it is 0.
          in.taskTrace = 1;
          // The capability bits: allowed-while-stopped, else allowed.
          static const uint32_t kStopped[] = {0x200, 0x020, 0x040, 0x010};
          static const uint32_t kAllowed[] = {0x200, 0x002, 0x004, 0x001};
          const int i = type + 1;
          // The stopped bit outranks the allowed bit: for type 1, caps 0x044 enable only while not
          // executing, 0x004 alone in both states. Type -1 ignores executing.
          bool want = (type == -1) ? (w & 0x200) != 0
                                   : ((w & kStopped[i]) ? !executing : (w & kAllowed[i]) != 0);
          if ((w & 0x100) && !kernel) want = false;
          if (id == 35613) want = false;  // no call pending
          EXPECT_EQ(CommandEnabledFor(id, w, in), want ? 1 : 0)
              << id << " caps " << std::hex << w << std::dec << " type " << type << " x " << executing << " k "
              << kernel;
        }
  }
  // Also catches an empty or shortened list, which the loop would pass unnoticed.
  EXPECT_EQ(n, 276);
  CommandStateInputs in;
  in.debugType = 5;
  EXPECT_EQ(CommandEnabledFor(35550, 0xFFFF, in), 0);
  in.debugType = 1;
  // 0x4 is type 1's allowed bit, so the refusal comes from taskTrace.
  in.taskTrace = 0;
  EXPECT_EQ(CommandEnabledFor(35458, 0x4, in), 0);
  in.callPending = 1;
  EXPECT_EQ(CommandEnabledFor(35612, 0x4, in), 0);
  EXPECT_EQ(CommandEnabledFor(35613, 0x4, in), 1);
}

}  // namespace
