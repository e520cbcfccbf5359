// The front end's fuzz corpora, replayed through their entries: each input
// ends in a result or a refusal, with every check of the entry kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz_entries.h"
#include "kztest/tool_run.h"

namespace {

void replay(const char* folder, void (*entry)(const uint8_t*, size_t)) {
  const std::filesystem::path dir = std::filesystem::path(KZ_FRONT_CORPUS) / folder;
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().string());
    const std::string data = kztest::read_file(e.path());
    entry(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ++n;
  }
  EXPECT_GT(n, 0);
}

TEST(FrontFuzzCorpus, Converter) { replay("ilconv", ilconv_fuzz_one); }
TEST(FrontFuzzCorpus, CheckerOptions) { replay("chkdrive_options", chkdrive_options_fuzz_one); }
TEST(FrontFuzzCorpus, CheckerReport) { replay("chkdrive_report", chkdrive_report_fuzz_one); }
TEST(FrontFuzzCorpus, FrontOptions) { replay("srcfront_options", srcfront_options_fuzz_one); }

}  // namespace
