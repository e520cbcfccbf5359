// The IDE's environment entries and macro expansion over a private
// registry and IDE project file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "kzanalyser/ide_env.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"

namespace fs = std::filesystem;
using namespace kzanalyser;
using kzsettings::Root;
using kzsettings::Value;

namespace {

// Runs IdeEnvironment on a scratch folder named after the running test, and checks registry
// entries, macro text and path helpers. SetUp builds the folder, registry and project file,
// entry() writes registry values, and env() makes a new IdeEnvironment over that same registry. A
// value set between two env() calls is therefore there for the second one to read. The path
// helpers need none of this state, so their test stands outside the fixture.
class IdeEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("ide_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Must come before the registry is opened on a path inside this folder, or entries left by an
    // earlier run could upset the expected counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tools");
    fs::create_directories(dir_ / "opt");
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "registry").string());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a test reads it. OBJ is relative and OPT absolute, which covers both forms.
    std::ofstream(dir_ / "p.prj") << "[CPUTYPE]\nCpuSerise=604\n[DirInfo-Debug]\nOBJ=obj\nOPT="
                                  << kzsys::from_native((dir_ / "opt").string()) << "\n[MEMBER-Debug]\nF1=1 2 3 out\\a.abs\n";
    prj_ = kzsys::from_native((dir_ / "p.prj").string());
    folder_ = kzsys::from_native(dir_.string());
  }
  // Each call overwrites Count with n + 1, so add entries in rising order. Skipped numbers leave
  // gaps that Count still covers.
  void entry(const char* version, int n, const std::string& name, const std::string& value) {
    std::string key = std::string("Software\\Korvane\\Veltrix\\") + version + "\\Veltrix604\\Manager\\Environment";
    registry_->set(Root::current_user, key, "Count", Value::dword(static_cast<uint32_t>(n + 1)));
    key += "\\Environment-" + std::to_string(n);
    registry_->set(Root::current_user, key, "Name", Value::sz(name));
    registry_->set(Root::current_user, key, "Value", Value::sz(value));
  }
  IdeEnvironment env(std::map<std::string, std::string> vars = {}, bool japanese = false) {
    IdeContext c;
    c.project_file = prj_;
    c.configuration = "Debug";
    c.tool_root = "C:\\root\\";
    c.japanese_ui = japanese;
    // The callback shares ownership of the map, so the pointers it returns stay valid after env()
    // has returned.
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
    c.getenv = [shared](const char* n) -> const char* {
      auto it = shared->find(n);
      return it == shared->end() ? nullptr : it->second.c_str();
    };
    return IdeEnvironment(*registry_, c);
  }
  fs::path dir_;
  std::unique_ptr<kzsettings::Registry> registry_;
  std::string prj_, folder_;
};

TEST_F(IdeEnv, EntriesFromTheRegistry) {
  EXPECT_EQ(env().GetIdeEnvironmentCount(), 0u);
  entry("50", 0, "OLD", "x");
  EXPECT_EQ(env().GetIdeEnvironmentCount(), 1u);  // the version 50 key when 60 has none
  entry("60", 0, "INC", "${KVTOOL}\\include");
  // An unset name expands to nothing and an unclosed ${ stays as text: with HOME=/h this gives
  // ASCII-/h--${open.
  entry("60", 1, "LANG", "${KVLANG}-${HOME}-${NONE}-${open");
  auto e = env({{"HOME", "/h"}});
  ASSERT_EQ(e.GetIdeEnvironmentCount(), 2u);
  std::string name, value;
  e.GetIdeEnvironmentEntry(0, name, value);
  EXPECT_EQ(name, "INC");
  EXPECT_EQ(value, "C:\\root\\include");  // no KVTOOL value: the tool root
  e.GetIdeEnvironmentEntry(1, name, value);
  EXPECT_EQ(value, "ASCII-/h--${open");
  env({}, true).GetIdeEnvironmentEntry(1, name, value);
  EXPECT_EQ(value, "SJIS---${open");
  // KVTOOL of the version 60 key, when that folder exists; else of 50.
  std::string tools = kzsys::from_native((dir_ / "tools").string()) + "\\";
  registry_->set(Root::current_user, "Software\\Korvane\\Veltrix\\60", "KVTOOL", Value::sz("C:\\gone"));
  registry_->set(Root::current_user, "Software\\Korvane\\Veltrix\\50", "KVTOOL", Value::sz(tools));
  env().GetIdeEnvironmentEntry(0, name, value);
  EXPECT_EQ(value, tools + "include");
  EXPECT_EQ(env().ExpandIdeMacros("%(ENV[INC])", ""), tools + "include");
}

// A value of another type read as an integer: its first four bytes (a
// shorter one counts as absent); a count past the entries there stops at
// the last entry.
TEST_F(IdeEnv, ACountOfAnotherType) {
  entry("60", 0, "A", "1");
  entry("60", 3, "B", "2");
  const std::string key = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\Manager\\Environment";
  // "abcd" is bytes 61 62 63 64, read low byte first as 0x64636261, and the count then stops at 4
  // because entry 3 is the last. The binary value needs its explicit length 5, since its text
  // would otherwise end at the first zero byte.
  struct Case {
    Value count;
    int32_t read;
    uint32_t entries;
  } cases[] = {
      {Value::dword(4), 4, 4},
      {Value::sz("abcd"), 0x64636261, 4},
      {Value::sz("7"), 0, 0},
      {Value::binary(std::string("\x02\0\0\0\xff", 5)), 2, 2},
  };
  for (const Case& c : cases) {
    registry_->set(Root::current_user, key, "Count", c.count);
    EXPECT_EQ(env().ReadIdeRegistryDword("Manager\\Environment", "Count"), c.read) << c.count.data;
    EXPECT_EQ(env().GetIdeEnvironmentCount(), c.entries) << c.count.data;
  }
  std::string name, value;
  // Count is still 2 from the last case, yet index 3 is found: the lookup by index isn't limited
  // by Count.
  env().GetIdeEnvironmentEntry(3, name, value);
  EXPECT_EQ(name, "B");
}

TEST_F(IdeEnv, Macros) {
  // An unknown macro stays as text, while an unknown part such as FILE[BAD] or an unset ENV[X]
  // becomes empty. An unclosed %( doesn't stop a later macro from expanding.
  struct Case {
    std::string text, file, out;
  } cases[] = {
      {"%(PRJPATH)\\obj\\a.obj", "", folder_ + "\\obj\\a.obj"},
      {"%(OBJPATH)", "", folder_ + "\\obj"},
      {"%(ABSPATH)|%(LOADMODULEFILE[NAME])", "", folder_ + "\\out|a"},
      {"%(FILE[NAME])%(FILE[EXT])", "C:\\src\\main.c", "main.c"},
      {"%(FILE[RELPATH])", folder_ + "\\main.c", "."},
      {"%(FILE[PATH])|%(FILE[FOLDER])|%(FILE[BAD])", "C:\\src\\main.c", "C:\\src||"},
      {"%(UNKNOWN) %(ENV) %(ENV[X])", "", "%(UNKNOWN) %(ENV) "},
      {"50%(", "", "50%("},
      {"%(A%(PRJCONFIG)", "", "%(ADebug"},
      {"%(OPTDATAFILE[NAME])%(OPTDATAFILE[EXT])", "", "p.dat"},
      {"%(WSPFILE)|%(WSPFILE[RELPATH])", "", "|."},
  };
  auto e = env();
  for (const Case& c : cases) EXPECT_EQ(e.ExpandIdeMacros(c.text, c.file), c.out) << c.text;
}

TEST_F(IdeEnv, TempFileIsMadeAndKept) {
  std::string t = env().ExpandIdeMacros("%(TEMPFILE)", "");
  ASSERT_GE(t.size(), 2u);
  ASSERT_EQ(t.front(), '"');
  // The result is wrapped in quotes, which must go before the path is converted for the host's
  // file system.
  std::string native = kzsys::to_native(t.substr(1, t.size() - 2));
  EXPECT_EQ(fs::path(native).parent_path(), dir_ / "opt");
  EXPECT_EQ(fs::path(native).filename().string().substr(0, 3), "_zu");
  EXPECT_TRUE(fs::exists(native));
  // The first file still exists, so the second call has to choose another name.
  EXPECT_NE(env().ExpandIdeMacros("%(TEMPFILE)", ""), t);
}

TEST(IdePaths, RelativeAndParts) {
  // Comparison ignores case and a trailing backslash on the base. From C:\a\d, one step up reaches
  // the common C:\a, giving ..\b\c. Another drive or share leaves the target unchanged, because
  // \\srv\s counts as the root.
  struct Case {
    const char *target, *base, *out;
  } cases[] = {
      {"C:\\a\\b\\c", "C:\\a\\d", "..\\b\\c"},
      {"C:\\a\\b\\c", "D:\\x", "C:\\a\\b\\c"},
      {"c:\\A\\b", "C:\\a\\", "b"},
      {"\\\\srv\\s\\a\\x", "\\\\srv\\s\\b", "..\\a\\x"},
      {"\\\\srv\\s\\x", "\\\\srv\\t", "\\\\srv\\s\\x"},
      {"C:\\a", "", "C:\\a"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeRelativePathIde(c.target, c.base), c.out) << c.target << " " << c.base;
  EXPECT_EQ(GetPathParts("C:\\d\\n.x.c", 1), "C:");
  EXPECT_EQ(GetPathParts("C:\\d\\n.x.c", 2), "\\d\\");
  EXPECT_EQ(GetPathParts("C:\\d\\n.x.c", 4), "n.x");
  EXPECT_EQ(GetPathParts("C:\\d\\n.x.c", 8), ".c");
  // In Shift-JIS, 83 5C is one character whose second byte equals a backslash, so removing that
  // byte would cut the character in half.
  std::string p = "C:\\\x83\x5C";
  RemoveTrailingBackslash(p);
  EXPECT_EQ(p, "C:\\\x83\x5C");
  p = "C:\\x  ";
  AddTrailingBackslash(p);
  EXPECT_EQ(p, "C:\\x  \\");
  // Spaces after an existing backslash are dropped and no second one is added, whereas above,
  // without a backslash, the spaces stay.
  p = "C:\\x\\  ";
  AddTrailingBackslash(p);
  EXPECT_EQ(p, "C:\\x\\");
}

}  // namespace
