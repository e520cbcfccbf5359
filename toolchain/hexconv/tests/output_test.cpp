// The converters' outputs where a file of the output's name exists: a
// complete run replaces it, a failed one leaves it as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "loadmodule.h"
#include "runner.h"

namespace {

namespace fs = std::filesystem;
using hextest::read_text;
using hextest::run_tool;
using hextest::write_text;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Each converter with an input it takes and one it refuses, into an output
// that does not exist yet and into one that does (with a second name). The
// replaced output holds what a fresh run writes, the second name keeps the
// old bytes, a refused input leaves the old output, and no run leaves a
// temporary file or blocks past its output's end.
TEST(Outputs, ReplaceAnExistingFileOrLeaveIt) {
  const char* module = "unit\nsection 0\ntext 0 0 0 0x40\n";
  const char* bad_module = "unit\nsection 0\ntext 0 0 0 4\nbadsum\n";
  const struct {
    const char* program;
    std::vector<std::string> good, bad;
    const char* output;
  } rows[] = {
      {"objtosrec", {"a.abs", "-o", "out.mhx"}, {"bad.abs", "-o", "out.mhx"}, "out.mhx"},
      {"objtohex", {"a.abs", "-o", "out.hex"}, {"bad.abs", "-o", "out.hex"}, "out.hex"},
      {"srectobin", {"a.mhx", "-ran", "0,0x3F", "-o", "out.bin"}, {"bad.mhx", "-ran", "0,0x3F", "-o", "out.bin"},
       "out.bin"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.program);
    std::string fresh;
    for (bool existing : {false, true}) {
      SCOPED_TRACE(existing ? "over an existing output" : "new output");
      const fs::path dir = fs::absolute("outputs") / r.program / (existing ? "existing" : "new");
      fs::remove_all(dir);
      fs::create_directories(dir);
      ASSERT_EQ(hextest::write_load_module(module, (dir / "a.abs").string()), "");
      ASSERT_EQ(hextest::write_load_module(bad_module, (dir / "bad.abs").string()), "");
      ASSERT_EQ(run_tool("objtosrec", {"a.abs", "-o", "a.mhx"}, dir.string()).status, 0);
      write_text((dir / "bad.mhx").string(), "S104000001FA\r\n");
      if (existing) {
        write_text((dir / r.output).string(), "old output");
        ASSERT_EQ(::link((dir / r.output).c_str(), (dir / "second").c_str()), 0);
      }
      std::set<std::string> before = names_in(dir);
      before.insert(r.output);

      hextest::RunResult bad = run_tool(r.program, r.bad, dir.string());
      EXPECT_NE(bad.status, 0) << bad.out;
      if (existing) {
        EXPECT_EQ(read_text((dir / r.output).string()), "old output");
      } else {
        EXPECT_FALSE(fs::exists(dir / r.output));
      }

      hextest::RunResult good = run_tool(r.program, r.good, dir.string());
      EXPECT_EQ(good.status, 0) << good.out;
      const std::string out = read_text((dir / r.output).string());
      if (!existing) fresh = out;
      EXPECT_FALSE(out.empty());
      EXPECT_EQ(out, fresh);
      if (existing) {
        EXPECT_EQ(read_text((dir / "second").string()), "old output");
      }
      EXPECT_EQ(names_in(dir), before);
      struct stat st;
      ASSERT_EQ(::stat((dir / r.output).c_str(), &st), 0);
      EXPECT_EQ(static_cast<uint64_t>(st.st_size), out.size());
      EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512, (out.size() + 4095) / 4096 * 4096 + 65536);
    }
  }
}

}  // namespace
