// cfgmigrate from outside: the built program on a registry fixture.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"

namespace {

using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;
using vmtest::Scratch;

const std::string A = "Software\\Korvane\\Veltrix\\50\\Veltrix604", B = "Software\\Korvane\\Veltrix\\60\\Veltrix604";

struct Migrate : ::testing::Test {
  Scratch s;
  std::string folder() const { return s / "reg"; }
  kztest::RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), kztest::tool_path("cfgmigrate"));
    kztest::RunOptions o;
    o.env = {"KZSUITE_REGISTRY=" + folder()};
    o.cwd = s.dir;
    return kztest::run(args, o);
  }
  void set(const std::string& key, const std::string& name, const Value& v) {
    kzsettings::Registry reg(folder());
    ASSERT_EQ(reg.set(Root::current_user, key, name, v), Status::ok);
  }
  Status get(const std::string& key, const std::string& name, Value& v) {
    kzsettings::Registry reg(folder());
    return reg.get(Root::current_user, key, name, v);
  }
};

TEST_F(Migrate, RefusedRunsCopyNothing) {
  set(A + "\\Manager\\Mode", "RelPath", Value::dword(1));
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {{{"-i", A, "-o", "software\\korvane\\veltrix\\50\\VELTRIX604"}, "*** Invalid registry specifying\n", 1},
               {{"-i", A, "-o", B, "-w", "-w"}, "*** Illegal option\n", 1},
               {{"-i", "Software\\Missing", "-o", B, "-s"}, "", 1},
               {{"-i", "Software\\Missing", "-o", B}, "*** Registry not found (Software\\Missing)\n", 1},
               {{"-i", A, "-o", B, "-s", "-s"}, "", 1},
               {{"-i", A, "-o"}, "*** Illegal option\n*** Invalid registry specifying\n", 1},
               {{"-i", A, "-o", B, "x"}, "*** Illegal option\n", 1},
               {{"-i", A}, "*** Illegal option\n*** Invalid registry specifying\n", 1}};
  for (const Case& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.out, c.out) << c.args.size();
    EXPECT_EQ(r.status, c.status);
    Value v;
    EXPECT_EQ(get(B + "\\Manager\\Mode", "RelPath", v), Status::absent);
  }
  const auto usage = run({});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.out,
            "cfgmigrate Registry settings converter V01L01\nusage : cfgmigrate [-option]\noption\n"
            "-i SourceRegistry           :specified source registry key\n"
            "-o DestinationRegistry      :specified destination registry key\n"
            "-w                          :overwrite mode\n");
}

TEST_F(Migrate, CopyRules) {
  set(A + "\\Manager\\Mode", "RelPath", Value::sz("src"));
  set(B + "\\Manager\\Mode", "RelPath", Value::sz(""));
  set(A + "\\Manager\\Mode", "ErrorLevel", Value::dword(4));
  set(B + "\\Manager\\Mode", "ErrorLevel", Value::dword(0));
  set(A + "\\Manager\\Mode", "Unlisted", Value::dword(4));
  set(A + "\\Manager", "Init", Value::dword(1));
  for (int n : {0, 1, 3}) set(A + "\\Manager\\Tool\\Tool-" + std::to_string(n), "ExeName", Value::sz("t" + std::to_string(n)));
  set(A + "\\Manager\\ERRJMP", "Entry1", Value::sz("e1"));
  set(A + "\\Manager\\ERRJMP", "Entry2", Value::sz("e2"));
  set(A + "\\Manager\\ERRJMP", "Entry0", Value::sz("never"));
  set(A + "\\Debugger\\Device", "Key0", Value::binary("\x01\x02"));
  set(A + "\\Manager\\Customize Build\\Cc Before\\Tool-0", "FileData-0", Value::sz("f0"));
  vmtest::write_text(s / "v5/bin/cmnmod.csf", "v5 settings");
  vmtest::write_text(s / "v6/bin/cmnmod.csf", "v6 settings");
  set(A + "\\INSTALL", "INFDIR", Value::sz(s / "v5"));
  set(B + "\\INSTALL", "INSDIR", Value::sz(s / "v6"));
  const auto r = run({"-i", A, "-o", B});
  EXPECT_EQ(r.out, "*** File write error  " + (s / "v6/bin/cmnmod.csf") + "\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(kztest::read_file(s / "v6/bin/cmnmod.csf"), "v6 settings");
  struct Want {
    std::string key, name;
    Status status;
    Value value;
  } wants[] = {{"Manager\\Mode", "RelPath", Status::ok, Value::sz("src")},
               {"Manager\\Mode", "ErrorLevel", Status::ok, Value::dword(0)},
               {"Manager\\Mode", "Unlisted", Status::absent, {}},
               {"Manager", "Init", Status::ok, Value::dword(2)},
               {"Manager\\Tool\\Tool-0", "ExeName", Status::ok, Value::sz("t0")},
               {"Manager\\Tool\\Tool-1", "ExeName", Status::ok, Value::sz("t1")},
               {"Manager\\Tool\\Tool-3", "ExeName", Status::absent, {}},
               {"Manager\\ERRJMP", "Entry1", Status::ok, Value::sz("e1")},
               {"Manager\\ERRJMP", "Entry2", Status::ok, Value::sz("e2")},
               {"Manager\\ERRJMP", "Entry0", Status::absent, {}},
               {"Debugger\\Device", "Key0", Status::ok, Value::binary("\x01\x02")},
               {"Manager\\Customize Build\\Cc Before\\Tool-0", "FileData-0", Status::ok, Value::sz("f0")},
               {"INSTALL", "INFDIR", Status::absent, {}}};
  for (const Want& w : wants) {
    Value v;
    EXPECT_EQ(get(B + "\\" + w.key, w.name, v), w.status) << w.key << " " << w.name;
    if (w.status == Status::ok) {
      EXPECT_EQ(v, w.value) << w.key << " " << w.name;
    }
  }
  // A later Init stays; with -w values and the file are replaced.
  set(B + "\\Manager", "Init", Value::dword(5));
  const auto w = run({"-i", A, "-o", B, "-w"});
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(w.status, 0);
  Value v;
  EXPECT_EQ(get(B + "\\Manager", "Init", v), Status::ok);
  EXPECT_EQ(v, Value::dword(5));
  EXPECT_EQ(get(B + "\\Manager\\Mode", "ErrorLevel", v), Status::ok);
  EXPECT_EQ(v, Value::dword(4));
  EXPECT_EQ(kztest::read_file(s / "v6/bin/cmnmod.csf"), "v5 settings");
  kzsettings::Registry reg(folder());
  EXPECT_EQ(reg.key_exists(Root::current_user, B + "\\Manager\\Tool\\Tool-1"), Status::ok);
}

}  // namespace
