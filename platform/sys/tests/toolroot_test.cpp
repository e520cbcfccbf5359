// Tests of the program path and the tool root.
#include "kzsys/toolroot.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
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
  // Only the header, the section table, the dynamic section and its string
  // table are read.
  std::ifstream in(file, std::ios::binary);
  const auto readAt = [&](uint64_t offset, void* out, size_t size) {
    in.clear();
    in.seekg(std::streamoff(offset));
    return bool(in.read(static_cast<char*>(out), std::streamsize(size)));
  };
  Elf64_Ehdr h;
  if (!readAt(0, &h, sizeof h) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64)
    return "-";
  std::vector<Elf64_Shdr> sections(h.e_shnum);
  if (!sections.empty() && !readAt(h.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return "";
  for (const Elf64_Shdr& dyn : sections) {
    if (dyn.sh_type != SHT_DYNAMIC || dyn.sh_link >= sections.size()) continue;
    std::vector<Elf64_Dyn> entries(dyn.sh_size / sizeof(Elf64_Dyn));
    std::string strings(sections[dyn.sh_link].sh_size, '\0');
    if (!readAt(dyn.sh_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)) ||
        !readAt(sections[dyn.sh_link].sh_offset, strings.data(), strings.size()))
      return "";
    for (const Elf64_Dyn& d : entries)
      if ((d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH) && d.d_un.d_val < strings.size())
        return std::string(strings.c_str() + d.d_un.d_val);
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
