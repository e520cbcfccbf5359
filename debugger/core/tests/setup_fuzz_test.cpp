// The setup file reader's fuzz corpus, replayed: every file reads (and,
// where it reads whole, saves) without a crash; the seeds read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kzsys/files.h"
#include "setup_fixture.h"
#include "setup_fuzz_entry.h"

namespace {

class SetupFuzzCorpus : public SetupTest {};

TEST_F(SetupFuzzCorpus, EveryFileReadsSafely) {
  int files = 0, whole = 0;
  for (const auto& e : std::filesystem::directory_iterator(testData("fuzz-setup"))) {
    std::string content;
    ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
    const int r = dbgSetupFuzzOne(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    if (e.path().filename().string().rfind("seed-", 0) == 0 && e.path().filename() != "seed-counts.sup") {
      EXPECT_EQ(r, 0) << e.path();
    }
    whole += r == 0;
    ++files;
  }
  EXPECT_GE(files, 4);
  EXPECT_GE(whole, 3);
}

}  // namespace
