// Tests of the program path and the tool root.
#include "kzsys/toolroot.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

namespace {

// Restores KVTOOL as the test runner set it.
class ToolRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* v = getenv("KVTOOL");
    had_ = v != nullptr;
    if (v) saved_ = v;
  }
  void TearDown() override {
    if (had_)
      setenv("KVTOOL", saved_.c_str(), 1);
    else
      unsetenv("KVTOOL");
  }
  bool had_ = false;
  std::string saved_;
};

TEST_F(ToolRoot, FromKvtool) {
  const struct {
    const char *value, *root;
  } cases[] = {{"/opt/kz", "/opt/kz/"}, {"/opt/kz/", "/opt/kz/"}, {"rel/dir", "rel/dir/"}};
  for (const auto& c : cases) {
    setenv("KVTOOL", c.value, 1);
    EXPECT_EQ(kzsys::tool_root(), c.root);
  }
}

TEST_F(ToolRoot, FromProgramFolderWhenUnsetOrEmpty) {
  const std::string exe = kzsys::program_path();
  ASSERT_FALSE(exe.empty());
  char real[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
  EXPECT_EQ(exe, real);
  // The test program sits in <build>/tests, so the root is <build>/.
  const std::string parent = exe.substr(0, exe.rfind('/'));
  const std::string expected = parent.substr(0, parent.rfind('/')) + "/";
  unsetenv("KVTOOL");
  EXPECT_EQ(kzsys::tool_root(), expected);
  setenv("KVTOOL", "", 1);
  EXPECT_EQ(kzsys::tool_root(), expected);
}

}  // namespace
