// Every file of the reader's fuzz corpus (crashers found earlier among
// them) runs through the fuzz entry without failing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kzsys/files.h"
#include "omf_fuzz_entry.h"

TEST(OmfFuzzCorpus, EveryFileReadsSafely) {
  const char* root = std::getenv("KZ_TEST_DATA");
  ASSERT_NE(root, nullptr);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(root) + "/fuzz")) {
    std::string content;
    ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
    omf_fuzz_one(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    ++files;
  }
  EXPECT_GE(files, 10);
}
