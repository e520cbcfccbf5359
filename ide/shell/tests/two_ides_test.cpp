// Two IDEs on one registry, through the real modules: the first starts, a
// second one opens a workspace and exits while the first runs, then the
// first exits. The first changed nothing, so the second's recent-workspace
// list and window state stay.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Only the first IDE is started from here; the second is a child of the first one's script, so the
// order start, start, exit, exit is fixed by nesting and needs no timing.
TEST(TwoIdes, TheLastExitKeepsWhatTheOtherChanged) {
  const fs::path dir = fs::absolute("two-ides");
  // A registry left by an earlier run could already hold the expected Proj1 entry and let the last
  // check pass for nothing.
  fs::remove_all(dir);
  fs::create_directories(dir / "w");
  ::chmod(dir.c_str(), 0755);
  const std::string kvtool = kztest::env_or_empty("KVTOOL");
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  {
    // The block ends this object's life before another process is given the same registry path.
    kzsettings::Registry reg((dir / "reg").string());
    // The first pair spells out its type so that the braced list's element type can be deduced;
    // the plain pairs after it convert to that.
    for (const auto& [slot, file] : {std::pair<const char*, const char*>{"Common", "cmnmod.so"},
                                     {"Manager", "prjmod.so"}, {"Debugger", "dbgmod.so"}})
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, root + "\\AddinDLL\\" + slot, "PathName",
                        kzsettings::Value::sz(kvtool + "/bin/" + file)),
                kzsettings::Status::ok);
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, root + "\\Common", "YiiEdCheckVer", kzsettings::Value::dword(0)),
              kzsettings::Status::ok);
  }
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "KZSUITE_REGISTRY=" + (dir / "reg").string()};
  const std::string w = (dir / "w").string();
  // The temporary stream is destroyed at the end of the statement, so the script is flushed and
  // closed before prjmodel reads it.
  std::ofstream(dir / "model.scr") << "ws-create " << w << " b\nws-new " << w << " b QC44011 " << kvtool
                                   << "/lib/604/604.csv\nsave\nws-close\n";
  const auto m = kztest::run({kztest::aid_path("prjmodel"), "run", (dir / "model.scr").string()}, o);
  ASSERT_EQ(m.status, 0) << m.out << m.err;
  const std::string ideprobe = kztest::aid_path("ideprobe"), registry = (dir / "reg").string();
  std::ofstream(dir / "second.probe") << "startup\ncall 1:YciManDLLOpenProject \"" << w << "/b.wsp\"\ncommand 33024\n";
  // The run line starts the second IDE on the same registry from within the first one's script,
  // with its output going to second.out.
  std::ofstream(dir / "first.probe") << "startup\nrun >" << (dir / "second.out").string() << " " << ideprobe
                                     << " --registry " << registry << " " << (dir / "second.probe").string() << "\n";
  const auto r = kztest::run({ideprobe, "--registry", registry, (dir / "first.probe").string()}, o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The exit status above is the first IDE's alone; the second's success shows in this line and in
  // its own output.
  EXPECT_NE(r.out.find("run status 0\n"), std::string::npos) << r.out << kztest::read_file(dir / "second.out");
  EXPECT_NE(kztest::read_file(dir / "second.out").find("result 1\n"), std::string::npos)
      << kztest::read_file(dir / "second.out");
  // Opened only after both have exited, so a stale list written back by the first on exit would
  // show here as a missing or different Proj1.
  kzsettings::Registry reg((dir / "reg").string());
  kzsettings::Profile after(reg, root);
  // The manager keeps the entry in its stored form.
  EXPECT_EQ(kzsys::to_native(after.get_string("Manager\\Recent Proj List", "Proj1")), w + "/b.wsp");
}

}  // namespace
