// Golden tests of the edcore aid: every SCRIPT.ed under tests/data runs in a
// folder of its own; its standard output must equal SCRIPT.out and, when
// SCRIPT.err exists, its standard error that file with exit status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> scripts() {
  std::vector<fs::path> v;
  for (const auto& e : fs::directory_iterator(kztest::env_or_empty("KZ_TEST_DATA")))
    if (e.path().extension() == ".ed") v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Edcore, GoldenScripts) {
  const auto all = scripts();
  ASSERT_FALSE(all.empty());
  for (const fs::path& script : all) {
    SCOPED_TRACE(script.filename().string());
    const fs::path dir = fs::current_path() / ("edcore-" + script.stem().string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    kztest::RunOptions o;
    o.cwd = dir;
    const kztest::RunResult r = kztest::run({kztest::aid_path("edcore"), script.string()}, o);
    fs::path err = script;
    err.replace_extension(".err");
    fs::path out = script;
    out.replace_extension(".out");
    EXPECT_EQ(r.out, kztest::read_file(out));
    if (fs::exists(err)) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, kztest::read_file(err));
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
