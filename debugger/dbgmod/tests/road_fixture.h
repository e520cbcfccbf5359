// The main road's fixture for the IDE tests: a workspace with one project
// of two assembler members (main counts in the RAM word _count of the
// second) made by prjmodel, its setup file naming simlink, and ideprobe
// run on it with the real common services, project manager and debugger
// modules (offscreen, or under Xvfb).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kztest/tool_run.h"

namespace road {

namespace fs = std::filesystem;

// main counts in the RAM word _count of the second member.
const char* const kMainAsm =
    "\t.PROGRAM main\n"
    "\t.SECTION P,CODE,ALIGN=2\n"
    "\t.IMPORT _count\n"
    "\t.EXPORT main\n"
    "main:\tLDI:32 #_count,R4\n"
    "\tLDI:8 #0,R5\n"
    "\tST R5,@R4\n"
    "loop:\tLD @R4,R5\n"
    "\tADD #1,R5\n"
    "\tST R5,@R4\n"
    "\tBRA loop\n"
    "\tNOP\n"
    "\t.END main\n";
const char* const kSubAsm =
    "\t.PROGRAM sub\n"
    "\t.SECTION D,DATA,ALIGN=4\n"
    "\t.EXPORT _count\n"
    "_count:\t.RES.W 1\n"
    "\t.END\n";

struct RoadFixture {
  fs::path dir;
  std::string kvtool;
};

// mainAsm replaces the first member; supExtra is added to the setup file.
inline RoadFixture prepareRoad(const std::string& name, const char* mainAsm = kMainAsm,
                               const std::string& supExtra = std::string()) {
  RoadFixture f;
  f.dir = fs::current_path() / name;
  fs::remove_all(f.dir);
  fs::create_directories(f.dir / "p");
  fs::create_directories(f.dir / "reg");
  ::chmod(f.dir.c_str(), 0755);
  f.kvtool = kztest::env_or_empty("KVTOOL");
  while (f.kvtool.size() > 1 && f.kvtool.back() == '/') f.kvtool.pop_back();
  std::ofstream(f.dir / "p" / "main.asm") << mainAsm;
  std::ofstream(f.dir / "p" / "sub.asm") << kSubAsm;
  kzsettings::Registry reg((f.dir / "reg").string());
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\";
  auto set = [&](const std::string& key, const std::string& value_name, const kzsettings::Value& v) {
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, root + key, value_name, v), kzsettings::Status::ok);
  };
  set("AddinDLL\\Common", "PathName", kzsettings::Value::sz(f.kvtool + "/bin/cmnmod.so"));
  set("AddinDLL\\Manager", "PathName", kzsettings::Value::sz(f.kvtool + "/bin/prjmod.so"));
  set("AddinDLL\\Debugger", "PathName", kzsettings::Value::sz(f.kvtool + "/bin/dbgmod.so"));
  set("Common", "YiiEdCheckVer", kzsettings::Value::dword(0));
  const std::string p = (f.dir / "p").string();
  std::ofstream(f.dir / "model.scr") << "ws-create " << p << " sample\n"
                                     << "ws-new " << p << " sample QC44011 " << f.kvtool << "/lib/604/604.csv\n"
                                     << "add main.asm\nadd sub.asm\nsave\nws-close\n";
  kztest::RunOptions o;
  o.cwd = f.dir;
  o.env = {"KZSUITE_REGISTRY=" + (f.dir / "reg").string()};
  const auto m = kztest::run({kztest::aid_path("prjmodel"), "run", (f.dir / "model.scr").string()}, o);
  EXPECT_EQ(m.status, 0) << m.out << m.err;
  // The project's setup file names the simulator (a current-generation
  // file: no conversion, no chip check).
  std::ofstream(f.dir / "p" / "Debug" / "sample.sup")
      << "[Version]\r\nVersion=2\r\nLevel=0\r\nRevision=0\r\n[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n"
      << "[Target]\r\nAutoLoad=Enable\r\n" << supExtra;
  return f;
}

// The probe's first lines: the IDE started, the workspace opened and built,
// the debug session started.
inline std::string openedSession(const RoadFixture& f) {
  return "startup\n"
         "call 1:YciManDLLOpenProject \"" + (f.dir / "p" / "sample.wsp").string() + "\"\n"
         "press 36608\nbuildwait\ndebug start\n";
}

// extraEnv: further entries of the probe's environment (a locale); lang:
// the IDE's language (en or ja).
inline kztest::RunResult runRoad(const RoadFixture& f, const std::string& script, bool xvfb,
                                 const std::vector<std::string>& extraEnv = {}, const std::string& lang = "en") {
  std::ofstream(f.dir / "road.probe") << script;
  kztest::RunOptions o;
  o.cwd = f.dir;
  o.env = {"KZSUITE_HELD_KEYS", "QT_QPA_PLATFORM", "KZSUITE_REGISTRY=" + (f.dir / "reg").string()};
  o.env.insert(o.env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--lang", lang, "--registry", (f.dir / "reg").string(),
                                   (f.dir / "road.probe").string()};
  if (xvfb) argv.insert(argv.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24", "env", "QT_QPA_PLATFORM=xcb"});
  else o.env.push_back("QT_QPA_PLATFORM=offscreen");
  return kztest::run(argv, o);
}

// The lines a verb printed (up to the next verb).
inline std::string after(const std::string& out, const std::string& verb, size_t from = 0) {
  const size_t at = out.find("> " + verb + "\n", from);
  if (at == std::string::npos) return "<no " + verb + ">";
  const size_t start = at + verb.size() + 3;
  const size_t end = out.find("\n> ", start - 1);
  return out.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

}  // namespace road
