// Tests of the module handle, the version reader and the wrapper tables,
// on two fake modules built beside this test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "kzsys/module.h"
#include "kzsys/version.h"
#include "kzsys/wrap.h"

KZ_VERSION_INFO(6, 0, 1, 0, "6, 0, 1, 0", "kzsys tests", "kz_sys_tests", "Korvane", "(C) Korvane");

namespace {

using kzsys::ModuleHandle;
using kzsys::VersionInfo;

bool is_loaded(const char* path) {
  void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST(ModuleHandle, BindsExportsByExactName) {
  ModuleHandle m;
  ASSERT_TRUE(m.open(KZ_FAKE_MODULE)) << m.error();
  EXPECT_EQ(m.path(), KZ_FAKE_MODULE);
  auto add = m.function<int (*)(int, int)>("FakeAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(m.symbol("fakeadd"), nullptr);     // exact case only
  EXPECT_EQ(m.symbol("FakeHidden"), nullptr);  // not exported
  EXPECT_EQ(m.symbol("_Z10FakeHiddenv"), nullptr);
  // The module finds its own file.
  auto own = m.function<const char* (*)()>("FakeOwnFile");
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own(), KZ_FAKE_MODULE);
  m.close();
  EXPECT_FALSE(m.is_open());
  EXPECT_EQ(m.symbol("FakeAdd"), nullptr);
}

// The names asked for are remembered only for the module that answered
// them: another module opened in the same handle, or a handle moved, gives
// its own exports, present and absent alike.
TEST(ModuleHandle, RemembersNamesPerOpenModule) {
  ModuleHandle m;
  ASSERT_TRUE(m.open(KZ_FAKE_MODULE)) << m.error();
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(m.symbol("FakeAdd"), nullptr);
    EXPECT_EQ(m.symbol("PlainValue"), nullptr);
  }
  ASSERT_TRUE(m.open(KZ_PLAIN_MODULE)) << m.error();
  EXPECT_EQ(m.symbol("FakeAdd"), nullptr);
  auto plain = m.function<int (*)()>("PlainValue");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain(), 42);
  ModuleHandle moved(std::move(m));
  EXPECT_EQ(moved.function<int (*)()>("PlainValue"), plain);
  EXPECT_EQ(m.symbol("PlainValue"), nullptr);  // NOLINT(bugprone-use-after-move): a moved handle is empty
  ModuleHandle other;
  ASSERT_TRUE(other.open(KZ_FAKE_MODULE)) << other.error();
  EXPECT_NE(other.symbol("FakeAdd"), nullptr);
  other = std::move(moved);
  EXPECT_EQ(other.symbol("FakeAdd"), nullptr);
  EXPECT_EQ(other.function<int (*)()>("PlainValue"), plain);
}

TEST(ModuleHandle, RefusesRelativeNamesAndReportsLoaderErrors) {
  ModuleHandle m;
  EXPECT_FALSE(m.open("kz_sys_fake_module.so"));
  EXPECT_NE(m.error().find("not absolute"), std::string::npos);
  EXPECT_FALSE(m.open("libc.so.6"));  // would be found on the library path
  EXPECT_FALSE(m.open(""));
  EXPECT_FALSE(m.open("/nonexistent/x.so"));
  EXPECT_NE(m.error().find("/nonexistent/x.so"), std::string::npos) << m.error();
  // A file that is no shared object.
  const std::string junk = std::string(testing::TempDir()) + "/junk.so";
  std::ofstream(junk) << "not a module";
  EXPECT_FALSE(m.open(junk));
  EXPECT_FALSE(m.error().empty());
  EXPECT_FALSE(m.is_open());
}

TEST(ModuleHandle, OwnFileOfTheProgram) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(kzsys::own_module_file(), std::string(exe, static_cast<size_t>(n)));
  EXPECT_EQ(kzsys::module_file_of(nullptr), "");
}

// A copy of the fake module that nothing else loads.
std::string fake_copy() {
  const std::string path = std::string(testing::TempDir()) + "/fake_copy.so";
  std::ifstream in(KZ_FAKE_MODULE, std::ios::binary);
  std::ofstream(path, std::ios::binary) << in.rdbuf();
  return path;
}

TEST(VersionInfo, ReadWithoutLoading) {
  const std::string path = fake_copy();
  VersionInfo v;
  ASSERT_TRUE(kzsys::read_version_info(path, v));
  EXPECT_FALSE(is_loaded(path.c_str()));
  EXPECT_TRUE(v.present);
  EXPECT_EQ(v.file_version[0], 1u);
  EXPECT_EQ(v.file_version[1], 2u);
  EXPECT_EQ(v.file_version[2], 3u);
  EXPECT_EQ(v.file_version[3], 4u);
  EXPECT_EQ(v.file_version_text, "1, 2, 3, 4");
  EXPECT_EQ(v.query("\\StringFileInfo\\041104b0\\ProductVersion"), "1, 2, 3, 4");
  EXPECT_EQ(v.query("\\StringFileInfo\\040904b0\\ProductName"), "Fake module");
  EXPECT_EQ(v.query("\\StringFileInfo\\040904B0\\InternalName"), "fakemod");
  EXPECT_EQ(v.value(0x0411, "CompanyName"), "Korvane");
  EXPECT_EQ(v.value(0x0409, "LegalCopyright"), "(C) Korvane");
  EXPECT_EQ(v.value(0x0409, "FileVersion"), "1, 2, 3, 4");
  // Languages and names that the block does not have.
  EXPECT_EQ(v.query("\\StringFileInfo\\040704b0\\ProductName"), "");
  EXPECT_EQ(v.query("\\StringFileInfo\\041103a4\\ProductName"), "");
  EXPECT_EQ(v.query("\\StringFileInfo\\041104b0\\Comments"), "");
  EXPECT_EQ(v.query("\\VarFileInfo\\Translation"), "");
}

TEST(VersionInfo, ZerosWithoutVersionData) {
  VersionInfo v;
  ASSERT_TRUE(kzsys::read_version_info(KZ_PLAIN_MODULE, v));
  EXPECT_FALSE(v.present);
  for (uint32_t n : v.file_version) EXPECT_EQ(n, 0u);
  EXPECT_EQ(v.query("\\StringFileInfo\\041104b0\\ProductVersion"), "");
  EXPECT_FALSE(v.has_language(0x0411));
  // Not ELF, truncated ELF, missing file.
  const std::string dir = testing::TempDir();
  std::ofstream(dir + "/text.so") << "hello";
  EXPECT_FALSE(kzsys::read_version_info(dir + "/text.so", v));
  EXPECT_FALSE(v.present);
  std::ifstream in(KZ_FAKE_MODULE, std::ios::binary);
  std::string head(200, '\0');
  in.read(head.data(), 200);
  std::ofstream(dir + "/cut.so", std::ios::binary) << head;
  EXPECT_FALSE(kzsys::read_version_info(dir + "/cut.so", v));
  EXPECT_FALSE(v.present);
  EXPECT_FALSE(kzsys::read_version_info(dir + "/missing.so", v));
}

TEST(VersionInfo, CorruptSectionTableIsRefused) {
  // The fake module with its section header offset pointed past the end.
  std::ifstream in(KZ_FAKE_MODULE, std::ios::binary);
  std::string elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(elf.size(), 64u);
  const uint64_t far = elf.size() + 1000;
  std::string bad = elf;
  std::memcpy(bad.data() + 0x28, &far, 8);  // e_shoff of a 64-bit header
  const std::string path = std::string(testing::TempDir()) + "/badsh.so";
  std::ofstream(path, std::ios::binary) << bad;
  VersionInfo v;
  EXPECT_FALSE(kzsys::read_version_info(path, v));
  EXPECT_FALSE(v.present);
  // A huge section count.
  bad = elf;
  const uint16_t many = 0xFFF0;
  std::memcpy(bad.data() + 0x3C, &many, 2);  // e_shnum
  std::ofstream(path, std::ios::binary) << bad;
  EXPECT_FALSE(kzsys::read_version_info(path, v));
}

TEST(VersionInfo, OwnProgram) {
  VersionInfo v;
  static const int here = 0;
  ASSERT_TRUE(kzsys::read_own_version_info(&here, v));
  EXPECT_TRUE(v.present);
  EXPECT_EQ(v.product_name, "kzsys tests");
  EXPECT_EQ(v.file_version[0], 6u);
  EXPECT_EQ(v.file_version[2], 1u);
}

// Five names; the fake module exports FakeAdd and FakeStore.
#define FAKE_NAMES(X)                          \
  X(FakeMissingA, int, (int), -1)              \
  X(FakeAdd, int, (int, int), 0)               \
  X(FakeMissingB, const char*, (), "unbound")  \
  X(FakeStore, void, (int*, int), )            \
  X(FakeMissingC, void, (int*), )
KZ_WRAP_TABLE(FakeWrap, FAKE_NAMES);

TEST(WrapTable, BindsTwoOfFiveAndFallsBackForTheRest) {
  ModuleHandle m;
  ASSERT_TRUE(m.open(KZ_FAKE_MODULE)) << m.error();
  FakeWrap w(m);
  EXPECT_EQ(FakeWrap::size, 5u);
  EXPECT_STREQ(FakeWrap::names[3], "FakeStore");
  EXPECT_EQ(w.missing(), (std::vector<std::string>{"FakeMissingA", "FakeMissingB", "FakeMissingC"}));
  EXPECT_FALSE(w.all_bound());
  EXPECT_TRUE(w.FakeAdd.bound());
  EXPECT_FALSE(w.FakeMissingA.bound());
  EXPECT_EQ(w.FakeAdd(40, 2), 42);
  int cell = 0;
  w.FakeStore(&cell, 9);
  EXPECT_EQ(cell, 9);
  EXPECT_EQ(w.FakeMissingA(5), -1);
  EXPECT_STREQ(w.FakeMissingB(), "unbound");
  w.FakeMissingC(&cell);  // does nothing
  EXPECT_EQ(cell, 9);
  // A fallback of the caller's own for an unbound name.
  w.FakeMissingC.set_fallback([](int* p) {
    if (p) *p = 0;
  });
  w.FakeMissingC(&cell);
  EXPECT_EQ(cell, 0);
  // A bound name keeps its export when a fallback is set.
  w.FakeAdd.set_fallback([](int, int) { return -5; });
  EXPECT_EQ(w.FakeAdd(1, 1), 2);
}

TEST(WrapTable, UnboundTableAndOwnResolver) {
  FakeWrap none;
  EXPECT_EQ(none.missing().size(), 5u);
  EXPECT_EQ(none.FakeAdd(1, 2), 0);
  EXPECT_EQ(none.FakeMissingA(0), -1);
  // Any resolver: here one that knows only FakeMissingA.
  FakeWrap w([](const char* name) -> void* {
    static int (*fn)(int) = [](int x) { return x * 2; };
    return std::string(name) == "FakeMissingA" ? reinterpret_cast<void*>(fn) : nullptr;
  });
  EXPECT_EQ(w.missing(), (std::vector<std::string>{"FakeAdd", "FakeMissingB", "FakeStore", "FakeMissingC"}));
  EXPECT_EQ(w.FakeMissingA(21), 42);
  // Binding again starts over.
  w.bind(nullptr);
  EXPECT_EQ(w.FakeMissingA(21), -1);
  EXPECT_EQ(w.missing().size(), 5u);
}

}  // namespace
