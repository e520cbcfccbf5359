// Tests of the program path and the tool root.
#include "kzsys/toolroot.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The run path of a 64-bit ELF file ("" without one; "-" for a file that is
// not one).
std::string runPath(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr h;
  if (b.size() < sizeof h || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0 || b[EI_CLASS] != ELFCLASS64) return "-";
  std::memcpy(&h, b.data(), sizeof h);
  const auto section = [&](size_t i) {
    Elf64_Shdr sh{};
    if (h.e_shoff + (i + 1) * sizeof sh <= b.size()) std::memcpy(&sh, b.data() + h.e_shoff + i * sizeof sh, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < h.e_shnum; ++i) {
    const Elf64_Shdr dyn = section(i);
    if (dyn.sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr str = section(dyn.sh_link);
    for (size_t at = dyn.sh_offset; at + sizeof(Elf64_Dyn) <= dyn.sh_offset + dyn.sh_size && at + sizeof(Elf64_Dyn) <= b.size();
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, b.data() + at, sizeof d);
      if ((d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH) && str.sh_offset + d.d_un.d_val < b.size())
        return std::string(b.data() + str.sh_offset + d.d_un.d_val);
    }
  }
  return "";
}

// No program or module of the tool root looks for libraries in the current
// folder: an empty entry of a run path means it, and CMake pads a build run
// path with empty entries for the install to overwrite.
TEST(ToolRootFiles, RunPathsHaveNoEmptyEntries) {
  const char* root = getenv("KVTOOL");
  ASSERT_NE(root, nullptr);
  int elf = 0;
  for (const char* folder : {"bin", "lib/604"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / folder, ec)) {
      if (!e.is_regular_file()) continue;
      const std::string path = runPath(e.path());
      if (path == "-") continue;
      ++elf;
      const std::string padded = ":" + path + ":";
      EXPECT_TRUE(path.empty() || padded.find("::") == std::string::npos) << e.path() << ": " << path;
    }
  }
  EXPECT_GT(elf, 10);
}

}  // namespace
