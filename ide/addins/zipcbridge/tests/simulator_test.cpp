// The bridge in the real IDE on a simulator session: cmnmod, prjmod and
// dbgmod with simlink on a project built with debug information, the
// bridge's Start running fakevida, whose requests reach the real debugger:
// symbols, values read through them, a source-line break, a run to it and
// the run's reports, the source list.
#include <fstream>
#include <regex>
#include <sstream>

#include "road_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BridgeOnSimulator, RequestsReachTheDebuggerOfTheSession) {
  const road::RoadFixture f = road::prepareRoad("vida-sim");
  kzsettings::Registry reg((f.dir / "reg").string());
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
  const fs::path log = f.dir / "vida.log", script = f.dir / "vida.scr", sources = f.dir / "sources.txt";
  auto set = [&](const std::string& key, const std::string& name, const std::string& value) {
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, root + key, name, kzsettings::Value::sz(value)),
              kzsettings::Status::ok);
  };
  set("VIDA", "PathName", f.kvtool + "/bin/zipcbridge.so");
  set("Vida", "AppName", kztest::aid_path("fakevida"));
  set("Vida", "CommandOptions", "--log " + log.string() + " --linger 3000 " + script.string());
  // _count is the data section's first word at 0x400000; main.asm line 10
  // is the loop's store: the first stop there comes before the first
  // store, the second after it.
  std::ofstream(script) << "recv 30000\nreply 1 OK\n"
                        << "req 2 txSym Sym2Adr main\n"
                        << "req 3 txMem Get 0x400000 Long\n"
                        << "req 4 txBrk SetSrc main.asm 10\n"
                        << "req 5 txBrk List\n"
                        << "req 6 txRun Go\nrecv 10000\n"
                        << "req 7 txMem Get 0x400000 Long\n"
                        << "req 8 txRun Go\nrecv 10000\n"
                        << "req 9 txMem Get 0x400000 Long\n"
                        << "req 13 txSym Value _count\n"
                        << "req 10 txSym SrcList " << sources.string() << "\n"
                        << "req 11 txBrk Del All\n"
                        << "req 12 txBrk List\n"
                        << "touch " << (f.dir / "done").string() << "\n";
  const auto r = road::runRoad(f, road::openedSession(f) + "menu 3/VIDA/Emu\ncommand 40992\nipcwait 60000 " +
                                      (f.dir / "done").string() + "\ncommand 40993\n",
                               false, {"XDG_RUNTIME_DIR=" + f.dir.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // fakevida logs its receipts from its serving thread and its own sends
  // after they return, so lines are looked for in order, not as neighbours.
  const std::string got = read_file(log);
  size_t at = 0;
  auto next = [&](const std::string& line) {
    const size_t found = got.find("\n" + line + "\n", at);
    EXPECT_NE(found, std::string::npos) << line << " after offset " << at << "\n" << got;
    if (found != std::string::npos) at = found + 1;
  };
  EXPECT_TRUE(std::regex_search(got, std::regex("\n< 2 \"0x[0-9A-F]+\"\n"))) << got;
  next("< 3 \"OK 0x0\"");
  next("< 0 \"nfBrk Changed 0x10001\"");
  next("< 4 \"OK 0x10001\"");
  next("< 5 \"OK 0x10001\"");
  next("< 0 \"nfRun Go\"");
  next("< 0 \"nfRun Stop 0x10001\"");
  next("< 7 \"OK 0x0\"");
  next("< 0 \"nfRun Go\"");
  next("< 0 \"nfRun Stop 0x10001\"");
  next("< 9 \"OK 0x1\"");
  next("< 10 \"OK 2\"");
  next("< 0 \"nfBrk Deleted 0x10001\"");
  next("< 12 \"OK \"");
  // An assembler label's value is its address.
  EXPECT_NE(got.find("\n< 13 \"OK 4194304\"\n"), std::string::npos) << got;
  EXPECT_NE(got.find("\n< 6 \"Ok Go\"\n"), std::string::npos) << got;
  EXPECT_NE(got.find("\n< 11 \"OK 0x10001\"\n"), std::string::npos) << got;
  const std::string list = read_file(sources);
  EXPECT_NE(list.find("main.asm\"\n"), std::string::npos) << list;
  EXPECT_NE(list.find("sub.asm\"\n"), std::string::npos) << list;
}

}  // namespace
