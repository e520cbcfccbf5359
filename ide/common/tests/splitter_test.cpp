// The runner's line splitter, chunk by chunk: CR LF and a lone LF end a
// line (shown with CR LF), a CR at a chunk's end waits for the next LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner.h"

namespace {

struct Case {
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
  std::string rest;
};

TEST(CommandLineSplitter, Chunks) {
  const Case cases[] = {
      {{"a\r\nb"}, {"a\r\n"}, "b"},
      {{"x\r", "\nX"}, {"x\r\n"}, "X"},
      {{"y\r", "\n"}, {"y\r\n"}, ""},
      {{"p\nq"}, {"p\r\n"}, "q"},
      {{"a\rb\r\n"}, {"a\rb\r\n"}, ""},
      {{"one ", "line\r\n", "two\r\n"}, {"one line\r\n", "two\r\n"}, ""},
      {{"z\r", "y"}, {}, "z\ry"},
      {{"\r\n\r\n"}, {"\r\n", "\r\n"}, ""},
  };
  for (const Case& c : cases) {
    kzcmn::CommandLineSplitter s;
    std::vector<std::string> got;
    for (const std::string& chunk : c.chunks) s.feed(chunk.data(), chunk.size(), [&](const std::string& l) { got.push_back(l); });
    EXPECT_EQ(got, c.lines) << c.chunks.front();
    EXPECT_EQ(s.take_rest(), c.rest) << c.chunks.front();
  }
}

}  // namespace
