// The IDE as a person meets it, through ideprobe running the real host with
// the real modules of the tool root (offscreen; one road also under Xvfb):
// the first start on an empty registry and configuration folder, starts
// that fail and say where, the command line's options and file arguments,
// and the bundled sample opened, built and debugged on the simulator.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/files.h"
#include "kztest/tool_run.h"

namespace firststart {
namespace {

namespace fs = std::filesystem;

const std::string kAddin = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL";

void make_folder(const fs::path& p) {
  fs::create_directories(p);
  ::chmod(p.c_str(), 0755);
}

// A case's scratch folder with an empty home and configuration folder.
fs::path scratch(const std::string& name) {
  const fs::path dir = fs::absolute(fs::path("firststart") / name);
  fs::remove_all(dir);
  make_folder(dir / "home");
  make_folder(dir / "config");
  ::chmod(dir.parent_path().c_str(), 0755);
  return dir;
}

// ideprobe on a script. Without a registry folder the registry is the one of
// the configuration folder ($XDG_CONFIG_HOME/kzsuite/registry), as for a
// person's first start.
kztest::RunResult probe(const fs::path& dir, const std::string& script, const std::vector<std::string>& options = {},
                        bool own_registry = false, bool xvfb = false) {
  std::ofstream(dir / "case.probe") << script;
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_DATA_HOME",
           "KZSUITE_HELD_KEYS"};
  o.env.push_back(own_registry ? "KZSUITE_REGISTRY=" + (dir / "reg").string() : "KZSUITE_REGISTRY");
  std::vector<std::string> argv = {kztest::aid_path("ideprobe")};
  if (xvfb) {
    argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  } else {
    o.env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back((dir / "case.probe").string());
  return kztest::run(argv, o);
}

// The lines a verb printed (up to the next verb).
std::string after(const std::string& out, const std::string& verb) {
  const size_t at = out.find("> " + verb + "\n");
  if (at == std::string::npos) return "<no " + verb + ">";
  const size_t start = at + verb.size() + 3;
  const size_t end = out.find("\n> ", start - 1);
  return out.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

std::string real(const std::string& path) {
  char r[PATH_MAX];
  return ::realpath(path.c_str(), r) ? r : "";
}

// The subkeys of AddinDLL with their "PathName".
std::map<std::string, std::string> module_entries(const fs::path& registry) {
  kzsettings::Registry reg(registry.string());
  std::vector<std::string> names;
  reg.subkeys(kzsettings::Root::current_user, kAddin, names);
  std::map<std::string, std::string> out;
  for (const std::string& n : names) {
    kzsettings::Value v;
    reg.get(kzsettings::Root::current_user, kAddin + "\\" + n, "PathName", v);
    out[n] = v.data;
  }
  return out;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(FirstStart, EnterTheToolRootsModulesOnceAndLoadThemInTheirSlots) {
  const fs::path dir = scratch("fresh");
  const std::string script = "startup\nmodules\nquit\n";
  const kztest::RunResult run1 = probe(dir, script);
  EXPECT_EQ(run1.status, 0) << run1.out << run1.err;
  const std::string listing = after(run1.out, "modules");
  EXPECT_NE(listing.find("slot 0 Common loaded\nslot 1 Manager loaded\n"), std::string::npos) << run1.out;
  EXPECT_NE(listing.find("slot 6 Debugger loaded\n"), std::string::npos) << run1.out;
  const fs::path registry = dir / "config" / "kzsuite" / "registry";
  const std::string bin = kztest::env_or_empty("KVTOOL") + "/bin/";
  const std::map<std::string, std::string> entries = module_entries(registry);
  EXPECT_EQ(entries, (std::map<std::string, std::string>{{"Common", real(bin + "cmnmod.so")},
                                                         {"Custbar", real(bin + "custbar.so")},
                                                         {"Debugger", real(bin + "dbgmod.so")},
                                                         {"EasyCODE", real(bin + "ecodebridge.so")},
                                                         {"Manager", real(bin + "prjmod.so")},
                                                         {"VIDA", real(bin + "zipcbridge.so")},
                                                         {"iodefmod", real(bin + "iodefmod.so")},
                                                         {"tgtboot", real(bin + "tgtboot.so")}}));
  // The add-ins in their slots: VIDA's fixed one, the others dynamic.
  EXPECT_NE(listing.find("slot 5 VIDA loaded\n"), std::string::npos) << run1.out;
  for (const char* name : {"Custbar", "EasyCODE", "iodefmod", "tgtboot"})
    EXPECT_NE(listing.find(std::string(" ") + name + " loaded\n"), std::string::npos) << name << "\n" << run1.out;
  for (const auto& [name, path] : entries) EXPECT_EQ(path.rfind('/', 0), 0u) << name;
  // A second start finds the entries and enters nothing again: an entry
  // the user changed (the same module by another path) stays as it is.
  const std::string own = bin + "../bin/dbgmod.so";
  {
    kzsettings::Registry reg(registry.string());
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, kAddin + "\\Debugger", "PathName", kzsettings::Value::sz(own)),
              kzsettings::Status::ok);
  }
  const kztest::RunResult run2 = probe(dir, script);
  EXPECT_EQ(after(run2.out, "modules"), listing) << run2.out;
  std::map<std::string, std::string> kept = entries;
  kept["Debugger"] = own;
  EXPECT_EQ(module_entries(registry), kept);
}

// The add-ins' menus are there on a first start: Project > VIDA, EasyCODE
// and external I/F, View > Custom Bar.
TEST(FirstStart, AddinMenusAreThere) {
  const fs::path dir = scratch("addin_menus");
  const kztest::RunResult r = probe(dir, "startup\nmenu 2\nmenu 3\nquit\n", {"--lang", "en"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(after(r.out, "menu 2").find("\"Custom &Bar\" enabled\n"), std::string::npos) << r.out;
  const std::string project = after(r.out, "menu 3");
  for (const char* popup : {"\"&VIDA\" enabled", "\"EasyCODE\" enabled", "\"e&Xternal I/F DLL...\" enabled"})
    EXPECT_NE(project.find(popup), std::string::npos) << popup << "\n" << r.out;
}

// A first start in a tool root that lacks a main module enters nothing and
// says what to do; once the module is there, the next start enters them all.
TEST(FirstStart, AnIncompleteToolRootEntersNothingUntilItIsComplete) {
  const fs::path dir = scratch("incomplete");
  const fs::path root = dir / "root";
  make_folder(root / "bin");
  const fs::path tools = kztest::env_or_empty("KVTOOL");
  for (const auto& e : fs::directory_iterator(tools / "bin"))
    if (e.path().filename() != "dbgmod.so") fs::create_symlink(e.path(), root / "bin" / e.path().filename());
  for (const char* d : {"lib", "include", "sample"})
    if (fs::exists(tools / d)) fs::create_directory_symlink(tools / d, root / d);
  const fs::path registry = dir / "config" / "kzsuite" / "registry";
  auto start = [&] {
    std::ofstream(dir / "case.probe") << "startup\nmodules\nquit\n";
    kztest::RunOptions o;
    o.cwd = dir;
    o.env = {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(), "KZSUITE_REGISTRY",
             "KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM=offscreen", "KVTOOL=" + root.string() + "/"};
    return kztest::run({kztest::aid_path("ideprobe"), "--lang", "en", (dir / "case.probe").string()}, o);
  };
  kztest::RunResult r = start();
  EXPECT_NE(r.out.find("start failed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("benchshell: " + root.string() + "/bin/dbgmod.so not found: the first start enters no module"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(module_entries(registry).empty());
  fs::create_symlink(tools / "bin" / "dbgmod.so", root / "bin" / "dbgmod.so");
  r = start();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(after(r.out, "modules").find("slot 6 Debugger loaded\n"), std::string::npos) << r.out;
  EXPECT_EQ(module_entries(registry).size(), 8u);
}

// A damaged line of the settings store is skipped and named once; the IDE
// starts with the rest, and its first write keeps the damaged file.
TEST(FirstStart, DamagedStoreLineIsNamedAndTheRestIsRead) {
  const fs::path dir = scratch("damaged");
  const fs::path registry = dir / "config" / "kzsuite" / "registry";
  ASSERT_EQ(probe(dir, "startup\nquit\n").status, 0);
  const fs::path store = registry / "HKEY_CURRENT_USER";
  std::string text;
  ASSERT_TRUE(kzsys::read_file(store.string(), text));
  const std::string damaged = text + "[Software\\Fuzz]\n\"Title\"=old true\n";
  ASSERT_TRUE(kzsys::write_file_atomic(store.string(), damaged, true, 0600));
  const kztest::RunResult r = probe(dir, "startup\nmodules\nquit\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("slot 1 Manager loaded\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box OK \"registry file " + store.string()), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("line skipped"), std::string::npos) << r.err;
}

// A key with any subkey is the user's layout: nothing is added to it.
TEST(FirstStart, KeepsAUsersKeyAndNamesWhatIsMissing) {
  const fs::path dir = scratch("common_only");
  make_folder(dir / "mods");
  // Another copy of the common module, with the editor control it registers
  // from its own folder.
  for (const char* m : {"cmnmod.so", "editctl.so"}) fs::copy_file(kztest::tool_path(m), dir / "mods" / m);
  {
    kzsettings::Registry reg((dir / "reg").string());
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, kAddin + "\\Common", "PathName",
                      kzsettings::Value::sz((dir / "mods" / "cmnmod.so").string())),
              kzsettings::Status::ok);
  }
  const kztest::RunResult r = probe(dir, "startup\n", {"--lang", "en", "--registry", (dir / "reg").string()}, true);
  EXPECT_NE(r.out.find("box OK \"*** F9903S: A necessary DLL file was not found. \\\"Manager\\\"\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("start failed"), std::string::npos) << r.out;
  EXPECT_EQ(module_entries(dir / "reg"),
            (std::map<std::string, std::string>{{"Common", (dir / "mods" / "cmnmod.so").string()}}));
  EXPECT_NE(r.err.find("benchshell: HKEY_CURRENT_USER\\" + kAddin + "\\Manager does not exist"), std::string::npos)
      << r.err;
}

TEST(FirstStart, AFileThatIsNoModuleIsNamedWithTheLoadersReason) {
  const fs::path dir = scratch("not_a_module");
  make_folder(dir / "mods");
  const fs::path bogus = dir / "mods" / "cmnmod.so";
  std::ofstream(bogus) << "not a shared library\n";
  ::chmod(bogus.c_str(), 0644);
  {
    kzsettings::Registry reg((dir / "reg").string());
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, kAddin + "\\Common", "PathName",
                      kzsettings::Value::sz(bogus.string())),
              kzsettings::Status::ok);
  }
  const kztest::RunResult r = probe(dir, "startup\n", {"--lang", "en", "--registry", (dir / "reg").string()}, true);
  EXPECT_NE(r.out.find("*** F9903S: A necessary DLL file was not found. \\\"" + bogus.string() + "\\\""),
            std::string::npos)
      << r.out;
  // One line: the module's path and what the loader said about it.
  EXPECT_EQ(count_of(r.err, "benchshell: "), 1) << r.err;
  const size_t line = r.err.find("benchshell: cannot load " + bogus.string() + ": ");
  ASSERT_NE(line, std::string::npos) << r.err;
  const std::string reason = r.err.substr(line, r.err.find('\n', line) - line);
  EXPECT_TRUE(reason.find("invalid ELF header") != std::string::npos || reason.find("too short") != std::string::npos)
      << reason;
}

// The sample of the tool root, copied into the case's folder.
fs::path copy_sample(const fs::path& dir) {
  const fs::path to = dir / "kzdemo";
  fs::copy(kztest::env_or_empty("KVTOOL") + "/sample/kzdemo", to, fs::copy_options::recursive);
  return to;
}

// The last workspace is opened again at start once the person has ticked
// "open the last workspace at start" on the environment sheet (off on a
// first start): a first start on an empty registry opens none; ticked, a
// workspace opened and the IDE quit, the next start has it open.
TEST(FirstStart, TheLastWorkspaceIsOpenedAgainWhenAsked) {
  const fs::path dir = scratch("reopen");
  const fs::path wsp = copy_sample(dir) / "kzdemo.wsp";
  ASSERT_TRUE(fs::exists(wsp)) << wsp;
  const kztest::RunResult first =
      probe(dir,
            "startup\ntitle\nprjwin dialog page 1; click 5424; ok\ncall 1:YciManSetEnvironment\n"
            "call 1:YciManDLLOpenProject \"" + wsp.string() + "\"\ntitle\nquit\n",
            {"--lang", "en"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(after(first.out, "title").find("kzdemo"), std::string::npos) << first.out;
  const kztest::RunResult again = probe(dir, "startup\ntitle\nquit\n", {"--lang", "en"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_NE(after(again.out, "title").find("kzdemo"), std::string::npos) << again.out;
}

TEST(CommandLine, SlashPathsOpenSlashOptionsApply) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // $S stands for the sample's folder
    const char* verb;
    const char* shown;  // a part of what the verb printed
  } cases[] = {
      {"absolute", {"$S/kzdemo.wsp"}, "title", "- kzdemo\""},
      {"minimised", {"/M"}, "call app:MainWindowState", "result \"minimised\""},
      {"slash_unknown", {"/Q"}, "startup", "Command qualifier error. \\\"/Q\\\"\" -> OK\nstart failed"},
      {"minus_unknown", {"-Q"}, "startup", "Command qualifier error. \\\"-Q\\\"\" -> OK\nstart failed"},
      {"build_relative", {"@SB", "kzdemo.wsp"}, "output text", "No errors were detected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch(std::string("line_") + c.name);
    const fs::path sample = copy_sample(dir);
    std::string line = "startup";
    for (const std::string& a : c.args) line += " " + kztest::replace_all(a, "$S", sample.string());
    const std::string script = line + "\ntitle\ncall app:MainWindowState\nbuildwait\noutput text\nquit\n";
    std::ofstream(dir / "case.probe") << script;
    // A relative argument is taken in the sample's folder.
    kztest::RunOptions o;
    o.cwd = sample;
    o.env = {"HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "config").string(), "KZSUITE_REGISTRY",
             "KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM=offscreen"};
    const kztest::RunResult r = kztest::run({kztest::aid_path("ideprobe"), "--lang", "en", (dir / "case.probe").string()}, o);
    const std::string shown = std::string(c.verb) == "startup" ? r.out : after(r.out, c.verb);
    EXPECT_NE(shown.find(c.shown), std::string::npos) << r.out << r.err;
  }
}

// The sample as a person uses it: opened with no question, its project and
// members in the project manager, Build, a session on the simulator, Reset
// MCU at start, a break at done and Go.
class SampleRoad : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleRoad, OpensBuildsAndStopsAtDone) {
  const std::string mode = GetParam();
  const bool xvfb = mode == "xvfb";
  if (xvfb && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const fs::path dir = scratch("sample_" + mode);
  const fs::path sample = copy_sample(dir);
  const std::string script = "startup " + (sample / "kzdemo.wsp").string() +
                             "\nbuildbar\nmembers\npress 36608\nbuildwait\noutput text\n"
                             "command 35572\ncommand 35571\ncmdwin \"SHOW REGISTER PC\"\ncmdwin \"SET BREAK done\"\n"
                             "command 35550\ndebug wait\nsrcwin state\n" +
                             (xvfb ? "shot " + (dir / "sample.png").string() + "\n" : std::string()) +
                             "cmdwin \"SHOW REGISTER R5\"\ncommand 35572\nquit\n";
  const kztest::RunResult r = probe(dir, script, {"--lang", mode == "ja" ? "ja" : "en"}, false, xvfb);
  const std::string& out = r.out;
  // Opening asks nothing: no conversion, no directory, no trust question.
  EXPECT_EQ(out.find("\nbox "), std::string::npos) << out;
  EXPECT_EQ(out.find("\n! "), std::string::npos) << out << r.err;
  EXPECT_NE(after(out, "buildbar").find("combo 36651 enabled 1 \"kzdemo\"\nitem \"kzdemo\"\n"), std::string::npos) << out;
  const std::string s = sample.string();
  EXPECT_EQ(after(out, "members"),
            "member \"" + s + "/main.asm\"\nmember \"" + s + "/sum.asm\"\nmember \"" + s + "/vect.asm\"\n");
  // The build's no-error line, without a warning; the load module is there.
  const std::string build = after(out, "output text");
  const std::string no_errors = mode == "ja" ? "\\xB4\\xD7\\xB0\\x82\\xCD\\x8C\\x9F\\x8Fo\\x82\\xB3\\x82\\xEA\\x82\\xDC"
                                               "\\x82\\xB9\\x82\\xF1\\x82\\xC5\\x82\\xB5\\x82\\xBD\\x81B\\r\\n"
                                             : "No errors were detected.\\r\\n";
  EXPECT_NE(build.find(no_errors), std::string::npos) << build;
  EXPECT_EQ(build.find("W1"), std::string::npos) << build;
  EXPECT_TRUE(fs::exists(sample / "Debug" / "ABS" / "demo.abs"));
  // Reset MCU: the vector at 0x000FFFFC gives start, the code's first word.
  EXPECT_EQ(after(out, "cmdwin \"SHOW REGISTER PC\""), "|  PC = 00001000\n") << out;
  EXPECT_EQ(after(out, "debug wait"), "debug wait 0\n") << out;
  EXPECT_NE(after(out, "srcwin state").find("source \"" + s + "/main.asm\" lines 14"), std::string::npos) << out;
  EXPECT_NE(after(out, "srcwin state").find("caret 11.0"), std::string::npos) << out;  // done:
  EXPECT_NE(after(out, "cmdwin \"SHOW REGISTER R5\"").find("R5 = 00000004"), std::string::npos) << out;
  if (xvfb) {
    EXPECT_TRUE(fs::exists(dir / "sample.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleRoad, ::testing::Values("en", "ja", "xvfb"));

// The sample without its setup file, as a new project has none: Start
// Debugging says the setup must be made and runs the setup wizard on the
// tool root's own definition file; the simulator chosen there, the session
// starts on simlink, the program loads and stops at done.
TEST(SetupRoad, TheWizardMakesASimulatorSetupAndTheSessionStopsAtDone) {
  const fs::path dir = scratch("setup_road");
  const fs::path sample = copy_sample(dir);
  for (const auto& e : fs::directory_iterator(sample / "Debug"))
    if (e.path().extension() == ".sup") fs::remove(e.path());
  const std::string script = "startup " + (sample / "kzdemo.wsp").string() +
                             "\npress 36608\nbuildwait\nwizard next; next; next; finish\ncommand 35572\n"
                             "command 35575\ncmdwin \"SET BREAK done\"\ncommand 35550\ndebug wait\n"
                             "cmdwin \"SHOW REGISTER R5\"\ncommand 35572\nquit\n";
  const kztest::RunResult r = probe(dir, script, {"--lang", "en"});
  const std::string& out = r.out;
  EXPECT_NE(out.find("W1904S: The setup file must be updated. The setup wizard will start."), std::string::npos)
      << out;
  EXPECT_NE(after(out, "command 35572").find("5840 list [Simulator] Fast simulator\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\n! "), std::string::npos) << out << r.err;
  EXPECT_EQ(after(out, "debug wait"), "debug wait 0\n") << out;
  EXPECT_NE(after(out, "cmdwin \"SHOW REGISTER R5\"").find("R5 = 00000004"), std::string::npos) << out;
  const std::string setup = kztest::read_file(sample / "Debug" / "kzdemo.sup");
  EXPECT_NE(setup.find("Virtual CPU File=simlink.so"), std::string::npos) << setup;
}

}  // namespace
}  // namespace firststart
