// The block reader: blocks of text read through a window that always holds
// the bytes asked for, also where a read runs over the end of a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzasm/files.h"

namespace {

using kzasm::FileBlocks;

// Reads the blocks through windows of want bytes, taking step bytes (at
// most what is there) each time; checks that every window is as long as
// asked for until the input ends and that it shows the input in order.
std::string read_all(const std::vector<std::string>& blocks, size_t want, size_t step) {
  std::string joined;
  for (const std::string& b : blocks) joined += b;
  FileBlocks in;
  std::vector<kzasm::TextBlock> text;
  for (const std::string& b : blocks) text.emplace_back(b.data(), b.size());
  in.open(std::move(text));
  std::string out;
  for (;;) {
    const size_t have = in.fill(want);
    EXPECT_TRUE(have >= want || have == joined.size() - out.size()) << "at " << out.size();
    if (have == 0) break;
    EXPECT_EQ(std::string(in.data(), have), joined.substr(out.size(), have)) << "at " << out.size();
    const size_t n = have < step ? have : step;
    out.append(in.data(), n);
    in.skip(n);
  }
  EXPECT_TRUE(in.at_end());
  return out;
}

TEST(FileBlocksTest, WindowsRunOverBlockEnds) {
  const std::string big(300, 'a');
  std::string mixed;
  for (int i = 0; i < 700; ++i) mixed += static_cast<char>('A' + i % 26);
  std::string large;
  for (size_t i = 0; i < kzasm::kTextBlockMin + 1000; ++i) large += static_cast<char>('a' + i % 23);
  struct Case {
    std::vector<std::string> blocks;
    size_t want, step;
  } cases[] = {
      {{mixed}, 64, 10},                         // one block
      {{mixed, mixed, mixed}, 64, 7},            // windows across two seams
      {{mixed, "", "xy", "", mixed}, 64, 5},     // empty and tiny blocks between
      {{"abc", "de", "f", "ghij", "k"}, 8, 3},   // blocks shorter than a window
      {{big + "1", "2" + big, "3"}, 64, 64},     // whole windows taken
      {{mixed, mixed}, 64, 1},                   // one byte at a time
      {{mixed, mixed}, 1000, 100},               // windows longer than a block
      {{}, 64, 1},                               // no text
      {{large, mixed, large}, 4096, 4000},       // blocks of the bulk storage
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& b : c.blocks) joined += b;
    SCOPED_TRACE(joined.size());
    EXPECT_EQ(read_all(c.blocks, c.want, c.step), joined);
  }
}

}  // namespace
