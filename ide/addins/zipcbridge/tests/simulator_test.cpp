// The bridge in the real IDE on a simulator session: cmnmod, prjmod and
// dbgmod with simlink on a project built with debug information, the
// bridge's Start running fakevida, whose requests reach the real debugger:
// symbols, values read through them, a source-line break, a run to it and
// the run's reports, the source list.
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "kzsys/process.h"

#include "fixture_module.h"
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
                        << "req 6 txRun Go\nrecv 60000\n"
                        << "req 7 txMem Get 0x400000 Long\n"
                        << "req 8 txRun Go\nrecv 60000\n"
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

// A session with the bridge in slot 5 whose Start runs fakevida on
// SCRIPT; the probe waits for the file the script touches last ("done").
struct PeerRun {
  road::RoadFixture f;
  fs::path log;
  kztest::RunResult r;
};

const std::string kSimAddins = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";

void set_sz(const road::RoadFixture& f, const std::string& key, const std::string& name, const std::string& value) {
  kzsettings::Registry reg((f.dir / "reg").string());
  EXPECT_EQ(reg.set(kzsettings::Root::current_user, kSimAddins + key, name, kzsettings::Value::sz(value)),
            kzsettings::Status::ok);
}

void prepare_peer(const road::RoadFixture& f, const fs::path& log, const std::string& script) {
  set_sz(f, "VIDA", "PathName", f.kvtool + "/bin/zipcbridge.so");
  set_sz(f, "Vida", "AppName", kztest::aid_path("fakevida"));
  set_sz(f, "Vida", "CommandOptions", "--log " + log.string() + " --linger 3000 " + (f.dir / "vida.scr").string());
  std::ofstream(f.dir / "vida.scr") << script << "touch " << (f.dir / "done").string() << "\n";
}

kztest::RunResult run_peer(const road::RoadFixture& f) {
  return road::runRoad(f, road::openedSession(f) + "menu 3/VIDA/Emu\ncommand 40992\nipcwait 60000 " +
                              (f.dir / "done").string() + "\ncommand 40993\n",
                       false, {"XDG_RUNTIME_DIR=" + f.dir.string()});
}

// The reply of the tag's request as the peer logged it.
std::string reply_of(const std::string& log, int tag) {
  const std::string head = "\n< " + std::to_string(tag) + " \"";
  const size_t at = log.find(head);
  if (at == std::string::npos) return "<none>";
  const size_t start = at + head.size(), end = log.find("\"\n", start);
  return log.substr(start, end - start);
}

// Memory in its units and as text, run control and its reports, the IDE's
// names, the support list (the session reports a data-break form), list
// files that cannot or may not be written, source breaks whose line is
// written in hexadecimal and octal, a function break, a data break on an
// assembler label.
TEST(BridgeOnSimulator, MemoryRunSupportAndBreakRequests) {
  const road::RoadFixture f = road::prepareRoad("vida-sim-table");
  const fs::path log = f.dir / "vida.log";
  fs::create_directories(f.dir / "ro");
  struct Case {
    const char* request;
    const char* reply;  // a regular expression over the whole reply
  };
  const std::string unwritable = (f.dir / "ro" / "missing" / "list.txt").string();
  const std::vector<Case> cases = {
      {"txMem Set 0x400000 0x41424344 Long", "OK"},
      {"txMem Get 0x400000-0x400003 Long", "OK 0x41424344"},
      {"txMem Get 0x400000 0x400003 Byte", "OK 0x(41|44),0x(42|43),0x(43|42),0x(44|41)"},
      {"txMem Get 0x400000-0x400001 Short", "OK 0x[0-9A-F]+"},
      {"txMem Set 0x400000 AB String", "OK"},
      {"txMem Get 0x400000-0x400003 String", "OK \\\"AB\\\""},
      {"txMem Get 0x400003-0x400000 Byte", "Ng -8 .*"},
      {"txMem Get 400000 Byte", "Ng -8 .*"},
      {"txRun stepover", "Ok StepOver"},
      {"txApp GetProductName All", "OK CompanyName \\\"[^\"]*\\\",FileVersion \\\"[^\"]*\\\",LegalCopyright \\\"[^\"]*\\\","
                                   "ProductName \\\"[^\"]*\\\",ProductVersion \\\"[^\"]*\\\""},
      {"txApp GetName", "Ng -2 .*"},
      {"txSpt a b", "OK NonSupport Notify:0x0008,NonSupport txApp:0x0000,NonSupport txBrk:0x0018,NonSupport txExt:0x0001,"
                    "NonSupport txFnc:0x0000,NonSupport txMem:0x0000,NonSupport txRun:0x0000,NonSupport txSym:0x0000,"
                    "NonSupport txTrc:0x003F"},
      {"txSym SrcList \"UNWRITABLE\"", "Ng -4 .*"},
      {"txSym SrcList \"LINKED\"", "Ng -4 .*"},
      {"txSym SrcList \"NOTES\"", "Ng -4 .*"},
      {"txSym SrcList \"EMPTY\"", "OK 2"},
      {"txBrk SetSrc main.asm 0xA", "OK 0x10001"},
      {"txBrk SetSrc main.asm 011", "OK 0x10002"},
      {"txBrk List", "OK 0x10002,0x10001"},
      {"txBrk Get 0x10002", "OK Src \"[^\"]*main.asm\" 9 /1"},
      {"txBrk Disable 0x10001", "OK 0x10001"},
      {"txBrk Del 0x10001", "OK 0x10001"},
      {"txBrk List", "OK 0x10002"},
      {"txBrk SetFnc main", "OK 0x10001"},
      {"txBrk List", "OK 0x10001,0x10002"},
      // A data break on an assembler label: the label is its address.
      {"txBrk SetDat _count DataW Long", "OK 0x20001"},
      {"txBrk Get 0x20001", "OK Dat _count DataW /1"},
      {"txBrk List", "OK 0x10001,0x10002,0x20001"},
      {"txBrk Del 0x20001", "OK 0x20001"},
      {"txBrk Get 0x20001", "Ng -8 .*"},
  };
  // Lists go only to a regular file that is empty or holds a list: not
  // through a link, not over other text.
  const fs::path target = f.dir / "target.txt", notes = f.dir / "notes.txt", empty = f.dir / "empty.txt";
  std::ofstream(target) << "kept\n";
  std::ofstream(notes) << "kept\n";
  std::ofstream{empty};
  fs::create_symlink(target, f.dir / "linked.txt");
  const std::vector<std::pair<std::string, std::string>> names = {
      {"UNWRITABLE", unwritable}, {"LINKED", (f.dir / "linked.txt").string()}, {"NOTES", notes.string()},
      {"EMPTY", empty.string()}};
  std::string script = "recv 30000\nreply 1 OK\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string request = cases[i].request;
    for (const auto& [name, path] : names)
      if (const size_t u = request.find(name); u != std::string::npos) request.replace(u, name.size(), path);
    script += "req " + std::to_string(20 + i) + " " + request + "\n";
    if (request == "txRun stepover") script += "recv 60000\n";
  }
  prepare_peer(f, log, script);
  const auto r = run_peer(f);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string got = read_file(log);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(std::regex_match(reply_of(got, static_cast<int>(20 + i)), std::regex(cases[i].reply)))
        << cases[i].request << " gave " << reply_of(got, static_cast<int>(20 + i)) << "\n" << got;
  // The step reports its start (from within the debugger's step, so before
  // the reply) and then its stop.
  const size_t ok = got.find("\n> 27 ");
  ASSERT_NE(ok, std::string::npos) << got;
  const size_t step = got.find("\n< 0 \"nfRun StepOver\"\n", ok), stop = got.find("\n< 0 \"nfRun Stop \"\n", ok);
  EXPECT_NE(step, std::string::npos) << got;
  EXPECT_NE(stop, std::string::npos) << got;
  EXPECT_LT(step, stop) << got;
  // The support reply is followed by the run state.
  EXPECT_NE(got.find("\n< 0 \"nfRun Stop\"\n", got.find("\n< 31 ")), std::string::npos) << got;
  EXPECT_FALSE(fs::exists(unwritable));
  EXPECT_EQ(read_file(target), "kept\n");
  EXPECT_EQ(read_file(notes), "kept\n");
  EXPECT_TRUE(fs::is_symlink(f.dir / "linked.txt"));
  EXPECT_NE(read_file(empty).find("main.asm\"\n"), std::string::npos) << read_file(empty);
  // A deleted break is reported.
  EXPECT_NE(got.find("\n< 0 \"nfBrk Deleted 0x10001\"\n"), std::string::npos) << got;
}

// The link's trace lines reach a trace window (an endpoint of class
// "__YiDmpWin" made before the IDE) only with the profile's Trace 1: the
// connect request sent, a request received and its reply sent.
TEST(BridgeOnSimulator, TraceLinesOnlyWithTheProfilesTrace) {
  for (const int trace : {1, 0}) {
    SCOPED_TRACE("Trace " + std::to_string(trace));
    const road::RoadFixture f = road::prepareRoad("vida-sim-trace" + std::to_string(trace));
    kzsettings::Registry reg((f.dir / "reg").string());
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, kSimAddins + "Vida", "Trace", kzsettings::Value::dword(trace)),
              kzsettings::Status::ok);
    prepare_peer(f, f.dir / "vida.log", "recv 30000\nreply 1 OK\nreq 2 txMem Get 0x400000 Long\n");
    const fs::path ready = f.dir / "trace.ready", done = f.dir / "trace.done", log = f.dir / "trace.log";
    std::ofstream(f.dir / "trace.scr") << "wait " << done.string() << " 120000\n";
    kzsys::ProcessOptions o;
    o.env = {"XDG_RUNTIME_DIR=" + f.dir.string()};
    pid_t pid = 0;
    ASSERT_TRUE(kzsys::spawn_process({kztest::aid_path("fakevida"), "--class", "__YiDmpWin", "--ready", ready.string(),
                                      "--log", log.string(), "--linger", "100", (f.dir / "trace.scr").string()},
                                     o, pid));
    // The trace window must exist before the IDE starts: its ready file says so.
    while (!fs::exists(ready)) {
      int status = 0;
      ASSERT_FALSE(kzsys::try_wait_process(pid, status)) << "fakevida ended early";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto r = run_peer(f);
    std::ofstream(done).put('\n');
    kzsys::wait_process(pid);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string got = read_file(log);
    const std::vector<std::string> lines = {"< 0 \"Send: 1 \"txIpc Connect\"\r\n\"",
                                            "< 0 \"Receive: 2 \"txMem Get 0x400000 Long\"\r\n\"",
                                            "< 0 \"Send: 2 \"OK 0x0\"\r\n\""};
    if (trace == 1) {
      size_t at = 0;
      for (const std::string& line : lines) {
        const size_t found = got.find("\n" + line + "\n", at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << got;
        if (found != std::string::npos) at = found + 1;
      }
    } else {
      EXPECT_EQ(got.find("\n< "), std::string::npos) << got;
    }
    // The link worked either way.
    EXPECT_NE(read_file(f.dir / "vida.log").find("\n< 2 \"OK 0x0\"\n"), std::string::npos);
  }
}

// Symbol requests that fail, and the folder and function lists in the real
// IDE: the project's folder first, then the debugger's source path as the
// SET PATH command gave it, each closed by a backslash unless it ends in a
// separator already.
TEST(BridgeOnSimulator, SymbolErrorsAndTheFolderAndFunctionLists) {
  const road::RoadFixture f = road::prepareRoad("vida-sim-lists");
  const fs::path log = f.dir / "vida.log", paths = f.dir / "paths.txt", funcs = f.dir / "funcs.txt";
  prepare_peer(f, log,
               "recv 30000\nreply 1 OK\n"
               "req 2 txSym Sym2Adr no_such_symbol\n"
               "req 3 txSym Sym2Adr\n"
               "req 4 txSym PathList " + paths.string() + "\n"
               "req 5 txSym FncList " + funcs.string() + "\n"
               "req 6 txSym Sym2Adr main\n");
  const auto r = road::runRoad(f, road::openedSession(f) + "cmdwin \"SET PATH src, inc\\\\\"\nmenu 3/VIDA/Emu\ncommand 40992\nipcwait 60000 " +
                                      (f.dir / "done").string() + "\ncommand 40993\n",
                               false, {"XDG_RUNTIME_DIR=" + f.dir.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string got = read_file(log);
  EXPECT_TRUE(std::regex_match(reply_of(got, 2), std::regex("Ng -8 .*"))) << got;
  EXPECT_TRUE(std::regex_match(reply_of(got, 3), std::regex("Ng -2 .*"))) << got;
  EXPECT_EQ(reply_of(got, 4), "OK 3") << got;
  EXPECT_EQ(read_file(paths), "\"" + (f.dir / "p").string() + "/\"\n\"src\\\"\n\"inc\\\"\n");
  EXPECT_TRUE(std::regex_match(reply_of(got, 5), std::regex("OK [0-9]+"))) << got;
  EXPECT_TRUE(std::regex_match(reply_of(got, 6), std::regex("0x[0-9A-F]+"))) << got;
}

// The peer's session on the module c.abs loaded in place of the project's
// program (its source main.c asked for by the load); after: steps once the
// peer is done.
kztest::RunResult run_on_module(const road::RoadFixture& f, const std::string& after) {
  return road::runRoad(f, road::openedSession(f) + "debdialog type 1152 " + (f.dir / "main.c").string() +
                              "; ok\ncmdwin \"LOAD " + (f.dir / "c.abs").string() + "\"\nmenu 3/VIDA/Emu\n"
                              "command 40992\nipcwait 60000 " + (f.dir / "done").string() + "\ncommand 40993\n" + after,
                       false, {"XDG_RUNTIME_DIR=" + f.dir.string()});
}

// A module with function records (as a C compiler writes them) loaded into
// the session: FncList names each unit's source with each of its functions.
TEST(BridgeOnSimulator, FunctionListOfAModuleWithFunctionRecords) {
  const road::RoadFixture f = road::prepareRoad("vida-sim-funcs");
  FixtureModule m;
  FixtureUnit a;
  a.name = "main";
  a.files = {"main.c"};
  a.sections = {{0x1000, 0x40}};
  a.texts = {{0, 0, std::vector<uint8_t>(16, 0x9F)}};
  a.symbols = {{0, 2, 0, 0x4, "main"}, {0, 4, 0, 0x20, "helper"}, {1, 2, 0, 0x30, "table"}};
  a.lines = {{0, 3, 0, 0x4}, {0, 9, 0, 0x20}};
  FixtureUnit b;
  b.name = "io";
  b.files = {"io.c"};
  b.sections = {{0x2000, 0x20}};
  b.texts = {{0, 0, std::vector<uint8_t>(4, 0x9F)}};
  b.symbols = {{0, 2, 0, 0, "io_put"}};
  b.lines = {{0, 10, 0, 0}};
  m.units = {a, b};
  m.entryOffset = 4;
  ASSERT_TRUE(writeFixtureModule(m, (f.dir / "c.abs").string()));
  // Its sources, for the source window the load opens at the entry (the
  // folder asked for, as they are not beside the project's).
  std::ofstream(f.dir / "main.c") << "int table[4];\n\nint main(void) {\n  return helper();\n}\n\n\n\nint helper(void) { return 0; }\n";
  std::ofstream(f.dir / "io.c") << std::string(9, '\n') << "void io_put(int c) {}\n";
  const fs::path log = f.dir / "vida.log", funcs = f.dir / "funcs.txt";
  prepare_peer(f, log, "recv 30000\nreply 1 OK\nreq 2 txSym FncList " + funcs.string() + "\n");
  const auto r = run_on_module(f, "");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string got = read_file(log);
  EXPECT_EQ(reply_of(got, 2), "OK 3") << got << r.out;
  // Units in load order, each one's functions as the debugger lists them
  // (by name); the variable is not among them.
  EXPECT_EQ(read_file(funcs), "\"main.c\", \"helper\"\n\"main.c\", \"main\"\n\"io.c\", \"io_put\"\n");
}

// Data breaks on the C variables of a module loaded into the session: set
// with and without a size word, with a compare value and a pass count,
// described, listed and deleted by their ids.
TEST(BridgeOnSimulator, DataBreaksOnVariables) {
  const road::RoadFixture f = road::prepareRoad("vida-sim-data");
  FixtureModule m;
  FixtureUnit a;
  a.name = "main";
  a.files = {"main.c"};
  a.sections = {{0x1000, 0x10}, {0x400000, 8, 1}};
  a.texts = {{0, 0, std::vector<uint8_t>(16, 0x9F)}};
  a.symbols = {{0, 2, 0, 0x4, "main"}, {1, 2, 1, 0, "count"}, {1, 2, 1, 4, "limit"}};
  a.lines = {{0, 3, 0, 0x4}};
  m.units = {a};
  m.entryOffset = 4;
  ASSERT_TRUE(writeFixtureModule(m, (f.dir / "c.abs").string()));
  std::ofstream(f.dir / "main.c") << "int count, limit;\n\nint main(void) {\n  return count;\n}\n";
  struct Case {
    const char* request;
    const char* reply;  // a regular expression over the whole reply
  };
  const std::vector<Case> cases = {
      {"txBrk SetDat count DataW Long", "OK 0x20001"},
      {"txBrk Get 0x20001", "OK Dat count DataW /1"},
      {"txBrk SetDat limit DataRW !5 /3", "OK 0x20002"},
      {"txBrk Get 0x20002", "OK Dat limit DataRW 5 /3"},
      {"txBrk List", "OK 0x2000[12],0x2000[12]"},
      {"txBrk Del 0x20002", "OK 0x20002"},
      {"txBrk List", "OK 0x20001"},
      {"txBrk SetDat no_such_name DataW Long", "Ng -8 .*"},
  };
  std::string script = "recv 30000\nreply 1 OK\n";
  for (size_t i = 0; i < cases.size(); ++i) script += "req " + std::to_string(20 + i) + " " + cases[i].request + "\n";
  const fs::path log = f.dir / "vida.log";
  prepare_peer(f, log, script);
  const auto r = run_on_module(f, "cmdwin \"SHOW DATABREAK\"\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string got = read_file(log);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_TRUE(std::regex_match(reply_of(got, static_cast<int>(20 + i)), std::regex(cases[i].reply)))
        << cases[i].request << " gave " << reply_of(got, static_cast<int>(20 + i)) << "\n" << got << r.out;
  // The debugger holds the one break left: writes of count.
  EXPECT_EQ(road::after(r.out, "cmdwin \"SHOW DATABREAK\""),
            "| no.   en/dis  address  read/write pass-count   symbol\n"
            "|     1 enable  00400000 write only     1(    0) \\count\n")
      << r.out;
}

}  // namespace
