// The aids' line limit: a line blocked past it ends the aid with its text
// named; lines that end in time leave the aid running.
#include <gtest/gtest.h>
#include <unistd.h>

#include "kzui/line_limit.h"

namespace {

TEST(LineLimit, ABlockedLineEndsTheAidNamingTheLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kzui::LineLimit limit("aid", 1);
        limit.start("first");
        limit.end();
        limit.start("tick wait");
        for (;;) pause();  // the user-interface thread blocked
      },
      testing::ExitedWithCode(3), "aid: the line \"tick wait\" did not end within 1 s: stopped");
}

TEST(LineLimit, LinesThatEndLeaveTheAidRunning) {
  kzui::LineLimit limit("aid", 1);
  for (int i = 0; i < 1000; ++i) {
    limit.start("line");
    limit.end();
  }
  kzui::LineLimit none("aid", 0);
  none.start("no limit");
  SUCCEED();
}

}  // namespace
