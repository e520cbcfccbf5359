// The fuzz targets' kept corpora, replayed through their entries: each
// input ends in a result or a reported error.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz_entries.h"
#include "kztest/tool_run.h"

namespace {

void replay(const char* folder, void (*entry)(const uint8_t*, size_t)) {
  std::filesystem::path dir = std::filesystem::path(KZ_ANA_CORPUS) / folder;
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().string());
    std::string data = kztest::read_file(e.path());
    entry(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ++n;
  }
  EXPECT_GT(n, 0);
}

TEST(FuzzCorpus, Flowscan) { replay("flowscan", flowscan_fuzz_one); }
TEST(FuzzCorpus, Stackcalc) { replay("stackcalc", stackcalc_fuzz_one); }

}  // namespace
