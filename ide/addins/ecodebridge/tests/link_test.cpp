// The EasyCODE link in the real IDE on a simulator session: Start runs
// fakeecode with /AddIn=PID, its records reach the real debugger (a break
// toggled at its cursor line, set, deleted and set again; go and step
// over; a mode that runs nothing), and the debugger's stops come back as
// the shown file, the break lines and the stop line.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "road_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string log_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EasyCodeLink, RecordsReachTheDebuggerAndItsStopsComeBack) {
  const road::RoadFixture f = road::prepareRoad("ecode-sim");
  kzsettings::Registry reg((f.dir / "reg").string());
  const std::string root = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";
  const fs::path log = f.dir / "ecode.log", script = f.dir / "ecode.scr";
  auto set = [&](const std::string& key, const std::string& name, const std::string& value) {
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, root + key, name, kzsettings::Value::sz(value)),
              kzsettings::Status::ok);
  };
  set("EcodeBridge", "PathName", f.kvtool + "/bin/ecodebridge.so");
  set("EasyCODE", "DebugEditor", kztest::aid_path("fakeecode"));
  set("EasyCODE", "CommandOptions", "--log " + log.string() + " --script " + script.string());
  const std::string d = f.dir.string();
  // main.asm line 10 is the loop's store.
  std::ofstream(script) << "touch " << d << "/registered\nwait " << d << "/go\n"
                        << "send 3 0 0 " << (f.dir / "p" / "main.asm").string() << "\n"
                        << "cursor 10\n"
                        << "send 5 1 9505\nsend 6 0 0\n"    // set
                        << "send 5 1 9505\nsend 6 0 0\n"    // deleted
                        << "send 5 1 9505\n"                // set again
                        << "send 5 3 9501\n"                // mode 3: nothing
                        << "send 5 1 9501\ntouch " << d << "/went1\nwait " << d << "/stopped1\n"
                        << "send 3 0 0 *\nsend 6 0 0\n"     // no file: no lines
                        << "send 5 1 9501\ntouch " << d << "/went2\nwait " << d << "/stopped2\n"
                        << "send 5 2 9503\ntouch " << d << "/went3\nwait " << d << "/stopped3\n"
                        << "touch " << d << "/done\n";
  const std::string steps = "command 40960\nipcwait 30000 " + d + "/registered\naddin state ecodebridge link\n" +
                            "run >go.txt /usr/bin/touch " + d + "/go\n" + "ipcwait 30000 " + d + "/went1\ndebug wait\n" +
                            "run >s1.txt /usr/bin/touch " + d + "/stopped1\n" + "ipcwait 30000 " + d + "/went2\ndebug wait\n" +
                            "run >s2.txt /usr/bin/touch " + d + "/stopped2\n" + "ipcwait 30000 " + d + "/went3\ndebug wait\n" +
                            "run >s3.txt /usr/bin/touch " + d + "/stopped3\n" + "ipcwait 30000 " + d + "/done\n" +
                            "addin state ecodebridge link\n";
  const auto r = road::runRoad(f, road::openedSession(f) + steps, false, {"XDG_RUNTIME_DIR=" + d});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(road::after(r.out, "addin state ecodebridge link").find(" window 1 file \"\" cursor 0"), std::string::npos)
      << r.out;
  // What the bridge sent, in its order (its sends are one after another;
  // the peer's own lines come from another thread).
  const std::string all = log_text(log);
  std::string got;
  std::istringstream lines(all);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("< ", 0) == 0) got += l + "\n";
  size_t at = got.find("< 0x80000008");
  auto next = [&](const std::string& line) {
    const size_t found = got.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " after offset " << at << "\n" << got;
    if (found != std::string::npos) at = found + line.size();
  };
  // The stop's file as the debugger names it.
  const std::string shown = "< 0x80000002 1 0 85 \"main.asm\"\n";
  for (const char* line : {
           "< 0x80000008 0 0 0\n< 0x80000005 1 0 4 10\n",  // set at the cursor line, then the lines
           "< 0x80000005 1 0 4 10\n",                        // asked
           "< 0x80000008 0 0 0\n< 0x80000005 0 0 0\n",      // deleted
           "< 0x80000005 0 0 0\n",
           "< 0x80000008 0 0 0\n< 0x80000005 1 0 4 10\n",  // set again; mode 3 runs nothing
           "< 0x80000003 0 10 0\n",                          // a stop in the shown file: the line only
           "< 0x80000005 0 0 0\n",                           // "*": no file, no lines
       })
    next(line);
  // A stop in another file: the file and its lines first.
  next(shown + "< 0x80000005 0 0 0\n< 0x80000003 0 10 0\n");
  // Step over (mode 2): the next line.
  next(shown + "< 0x80000005 0 0 0\n< 0x80000003 0 ");
  EXPECT_NE(all.find("> 5 3 9501 = 1\n"), std::string::npos) << all;
  EXPECT_NE(road::after(r.out, "addin state ecodebridge link", r.out.find("/done")).find(" window 1 file \"\" cursor 10"),
            std::string::npos)
      << r.out;
}

}  // namespace
