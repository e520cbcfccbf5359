// The corpus of the command-line parser's fuzz target replayed through its
// entry, and inputs at the edges of a line (no line end, the line limit,
// NUL bytes, unbalanced quotes and brackets).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/errors.h"
#include "cmdline_fuzz_entry.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

int fuzzOne(const std::string& bytes) {
  return cmdLineFuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(CmdLineFuzz, TheCorpusParses) {
  const fs::path corpus = fs::path(std::getenv("KZ_TEST_DATA")) / "fuzz" / "cmdline";
  int files = 0;
  for (const auto& e : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(e.path().string());
    EXPECT_GT(fuzzOne(kztest::read_file(e.path())), 0);
    EXPECT_EQ(dbgGetErrorCount(), 0);
    ++files;
  }
  EXPECT_GE(files, 5);
}

TEST(CmdLineFuzz, EdgesOfALine) {
  const std::string cases[] = {
      "",
      "\n\n\n",
      "SHOW RADIX",
      std::string(5000, 'A'),
      "SHOW MEMORY " + std::string(4000, '('),
      std::string("SHOW\0 RADIX\nGO", 14),
      "PRINTF \"unclosed\nSET MEMORY 1000 = {1,\nSET ALIAS A = \"%%%%%1\"\n",
      "SHOW MEMORY /BYTE 0..+FFFFFFFF\nDUMP FFFFFFFF..0\nSET MEMORY /WORD 1 << 64 = 1 >> 64\n",
      "\xff\xfe\x81\n\x81\x40 SHOW\r\n",
  };
  for (const std::string& c : cases) {
    fuzzOne(c);
    EXPECT_EQ(dbgGetErrorCount(), 0);
  }
}

}  // namespace
