// The VIDA access library and the REZ link in the real IDE on a simulator
// session: the library found through the VIDA tool's registry key (the
// greatest version or the profile's choice), the REZ commands, the tool's
// notifications reaching the real debugger (ports, interrupt, timer,
// cycles, memory both ways), the port exchange through cmnmod's fan-out,
// reset and the session's end; fakevidaacs is the tool's library.
#include <fstream>
#include <sstream>
#include <thread>

#include "kzsys/process.h"

#include "road_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_log(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kAddins = "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL\\";

struct VidaSetup {
  road::RoadFixture f;
  fs::path ini, log;
};

// The fixture with the bridge in slot 5, the VIDA key holding the versions
// given (version → tool folder; "" a folder of the test's own holding a
// copy of the fake library), the profile's VIDAVer, the fake's script.
VidaSetup prepare(const std::string& name, const std::vector<std::pair<std::string, std::string>>& versions,
                  const std::string& chosen, const std::string& script) {
  VidaSetup s{road::prepareRoad(name), {}, {}};
  kzsettings::Registry reg((s.f.dir / "reg").string());
  auto set = [&](const std::string& key, const std::string& value_name, const std::string& value) {
    EXPECT_EQ(reg.set(kzsettings::Root::current_user, key, value_name, kzsettings::Value::sz(value)), kzsettings::Status::ok);
  };
  set(kAddins + "VIDA", "PathName", s.f.kvtool + "/bin/zipcbridge.so");
  if (!chosen.empty()) set("Software\\Korvane\\Veltrix\\60\\Veltrix604\\VIDA", "VIDAVer", chosen);
  for (const auto& [version, folder] : versions) {
    const std::string install = "Software\\CATS\\VIDA\\" + version + "\\Install";
    set(install, "VIDAToolBin", folder);
    set(install, "External Interface DLL", "VidaAcs.dll");
  }
  s.ini = s.f.dir / "vida.ini";
  s.log = s.f.dir / "vida.log";
  std::ofstream(s.ini) << script;
  return s;
}

kztest::RunResult run(const VidaSetup& s, const std::string& steps) {
  return road::runRoad(s.f, road::openedSession(s.f) + steps, false,
                       {"KZ_FAKEVIDA=" + s.ini.string(), "KZ_FAKEVIDA_LOG=" + s.log.string()});
}

std::string fake_folder() { return fs::path(kztest::aid_path("fakevidaacs")).string(); }

// A copy of the fake library in a folder of the test's own.
std::string copied_fake(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy_file(fake_folder() + "/VidaAcs.so", dir / "VidaAcs.so", fs::copy_options::overwrite_existing);
  return dir.string();
}

TEST(RezLink, TheGreatestVersionOrTheChosenOneIsLoaded) {
  struct Case {
    const char* chosen;
    bool take_first;  // the copy of version 1.0, else 2.5's
  };
  for (const Case& c : {Case{"", false}, Case{"1.0", true}}) {
    const std::string name = std::string("rez-version") + (c.take_first ? "10" : "25");
    const fs::path own = fs::current_path() / (name + "-tool");
    VidaSetup s = prepare(name, {{"1.0", copied_fake(own)}, {"2.5", fake_folder()}}, c.chosen, "[Support]\nVersion=1\n");
    const auto r = run(s, "addin state zipcbridge vida\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string want = c.take_first ? (own / "VidaAcs.so").string() : fake_folder() + "/VidaAcs.so";
    EXPECT_EQ(road::after(r.out, "addin state zipcbridge vida"), "vida \"" + want + "\"\n") << r.out;
    EXPECT_EQ(read_log(s.log).rfind("load " + want + "\n", 0), 0u) << read_log(s.log);
  }
}

TEST(RezLink, WithoutTheKeyTheRezItemsAreGreyAndTheEmulatorLinkStays) {
  VidaSetup s = prepare("rez-nokey", {}, "", "");
  const auto r = run(s, "addin state zipcbridge vida\nupdate 40996\nupdate 40997\nupdate 40992\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(road::after(r.out, "addin state zipcbridge vida"), "vida none\n");
  EXPECT_NE(road::after(r.out, "update 40996").find("enabled 0"), std::string::npos) << r.out;
  EXPECT_NE(road::after(r.out, "update 40997").find("enabled 0"), std::string::npos) << r.out;
  EXPECT_NE(road::after(r.out, "update 40992").find("enabled 1"), std::string::npos) << r.out;
}

TEST(RezLink, AnUntrustedLibraryIsNotLoaded) {
  const fs::path own = fs::current_path() / "rez-open-tool";
  VidaSetup s = prepare("rez-open", {{"3.0", copied_fake(own)}}, "", "");
  fs::permissions(own, fs::perms::others_write, fs::perm_options::add);
  const auto r = run(s, "addin state zipcbridge vida\n");
  fs::permissions(own, fs::perms::others_write, fs::perm_options::remove);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(road::after(r.out, "addin state zipcbridge vida"), "vida none\n");
}

// What the notifications answer, by step, and what the tool's library saw.
TEST(RezLink, NotificationsPortsMemoryAndTheSessionsEnd) {
  const std::string ini =
      "[Support]\nVersion=2\n"
      "[Ports]\nCount=4\nItem0=400010,1,4\nItem1=400020,2,2\nItem2=400030,1,8\nItem3=400040,0,4\n"
      "[Values]\nItem0=CAFE\n"
      "[Int]\nNumber=3\n"
      "[Timer]\nId1=1,1,100,2\nId2=1,0,5,0\n"
      "[Mem]\n0x400000=2,2,1122,3344\n0x400100=3,1,0\n";
  VidaSetup s = prepare("rez-main", {{"2.5", fake_folder()}}, "", ini);
  const std::string rez = "post \"VIDA-REZ INTERFACE\" ";
  const auto r = run(s, rez + "1 0\n"
                         "update 40996\ncommand 40996\nupdate 40996\nupdate 40997\n"
                         "addin state zipcbridge rez\n" +
                         rez + "4 4\naddin state zipcbridge rez\n" + rez + "4 0\naddin state zipcbridge rez\n" + rez +
                         "1 0\n" + rez + "2 0\n" + rez + "5 0\n" + rez + "15 0\n" + rez + "99 0\n" + rez + "6 0\n" + rez + "7 1\n" + rez +
                         "7 2\n" + rez + "8 0\n" + rez + "9 0\n" + rez + "10 0\n" + rez + "11 0x400000\n" + rez +
                         "12 0x400000\n" + rez + "11 0x400100\n" +
                         "call 0:YciCmnUpdateMcuPort 0x400010 1 4 out\n"
                         "call 0:YciCmnUpdateMcuPort 0x400020 2 3 out=7\n"
                         "call 0:YciCmnUpdateMcuPort 0x400020 2 2 out=7\n"
                         "call 0:YciCmnUpdateTimeout 3\n"
                         "addin notify 5 8 none\n"
                         "debug end\naddin state zipcbridge rez\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  struct Step {
    std::string step, answer;
  };
  // The first of each step's kind is looked for from the previous match on.
  const std::vector<Step> steps = {
      {rez + "1 0", "result 0\n"},  // before Start
      {"update 40996", "enabled 1"},
      {"update 40996", "enabled 0"},
      {"update 40997", "enabled 1"},
      {"addin state zipcbridge rez", "rez 1 ports 0\n"},
      {rez + "4 4", "result 1\n"},
      {"addin state zipcbridge rez",
       "rez 1 ports 4\nport 0 0 0x400010 4 1 \"400010\"\nport 1 1 0x400020 2 2 \"400020\"\nport 2 -1 0x0 0 0 \"\"\n"
       "port 3 -1 0x0 0 0 \"\"\n"},
      {rez + "4 0", "result 1\n"},
      {"addin state zipcbridge rez", "rez 1 ports 4\nport 0 0 0x400010"},  // a list of 0 keeps the table
      {rez + "1 0", "result 1\n"},
      {rez + "2 0", "result 1\n"},
      {rez + "5 0", "result 1\n"},
      {rez + "15 0", "result 0\n"},
      {rez + "99 0", "result 0\n"},
      {rez + "6 0", "result 0\n"},  // the debugger's answer for number 3 (below its first vector)
      {rez + "7 1", "result 1\n"},
      {rez + "7 2", "result 0\n"},  // not both words 1
      {rez + "8 0", "result 1\n"},
      {rez + "9 0", "result 1\n"},
      {rez + "10 0", "result 1\n"},
      {rez + "11 0x400000", "result 1\n"},
      {rez + "12 0x400000", "result 1\n"},
      {rez + "11 0x400100", "result 0\n"},  // unit 3
      {"call 0:YciCmnUpdateMcuPort 0x400010 1 4 out", "out 51966\n"},
      {"addin state zipcbridge rez", "rez 0 ports 0\n"},
  };
  size_t from = 0;
  for (const Step& st : steps) {
    const size_t at = r.out.find("> " + st.step + "\n", from);
    ASSERT_NE(at, std::string::npos) << st.step << "\n" << r.out;
    from = at + 1;
    EXPECT_NE(road::after(r.out, st.step, at).find(st.answer), std::string::npos)
        << st.step << " wants " << st.answer << "\n" << road::after(r.out, st.step, at);
  }
  const std::string log = read_log(s.log);
  size_t at = 0;
  // A line, or the start of one where it ends in a blank or "0x".
  auto next = [&](const std::string& line) {
    const bool prefix = line.back() == ' ' || line.substr(line.size() - 2) == "0x";
    const size_t found = log.find("\n" + line + (prefix ? "" : "\n"), at);
    EXPECT_NE(found, std::string::npos) << line << " after offset " << at << "\n" << log;
    if (found != std::string::npos) at = found + 1;
  };
  next("VIDA_SetIFToolSupport 0xF");
  next("VIDA_VIPConnect \"VeltrixDesk604\" 0x1");
  next("VIDA_VIPReset");
  next("VIDA_GetVIPItemInfo");
  next("VIDA_GetVIPPortData 0x3");
  next("VIDA_GetTimerInfo 0x1");
  next("VIDA_SetToolTimerMax 0x");
  at = 0;
  next("VIDA_SetNowToolTime 0x1 0x");
  next("VIDA_GetMemAry 0x400000 0x2 0x2");
  // The tool's words went into the target and come back.
  next("VIDA_SetMemAry 0x400000 0x2 0x2 0x1122 0x3344");
  next("VIDA_GetVIPValue 0x0");
  next("VIDA_SetVIPValue \"400020\" 0x2 0x7 0x2");
  next("VIDA_SetTimeOut 0x3");
  next("VIDA_VIPReset");
  next("VIDA_VIPDisconnect 0x1");
  // Size code 3 sends nothing: one value sent in all.
  size_t sent = 0;
  for (size_t p = log.find("VIDA_SetVIPValue"); p != std::string::npos; p = log.find("VIDA_SetVIPValue", p + 1)) ++sent;
  EXPECT_EQ(sent, 1u) << log;
}

TEST(RezLink, InterfaceVersionOneSupportsSeven) {
  VidaSetup s = prepare("rez-v1", {{"2.5", fake_folder()}}, "", "[Support]\nVersion=1\n");
  const auto r = run(s, "command 40996\naddin state zipcbridge rez\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(road::after(r.out, "addin state zipcbridge rez"), "rez 1 ports 0\n");
  EXPECT_NE(read_log(s.log).find("\nVIDA_SetIFToolSupport 0x7\n"), std::string::npos) << read_log(s.log);
}

}  // namespace

namespace {

// With a trace window (fakevida as "__YiDmpWin") and the profile's Trace 1,
// the loader's lines and the binding's LoadTest lines reach it, and so do
// the REZ notifications.
TEST(RezLink, TheLoaderAndTheLinkWriteTheirTraceLines) {
  VidaSetup s = prepare("rez-trace", {{"2.5", fake_folder()}}, "", "[Support]\nVersion=2\n");
  kzsettings::Registry reg((s.f.dir / "reg").string());
  ASSERT_EQ(reg.set(kzsettings::Root::current_user, kAddins + "Vida", "Trace", kzsettings::Value::dword(1)),
            kzsettings::Status::ok);
  const fs::path ready = s.f.dir / "trace.ready", done = s.f.dir / "trace.done", log = s.f.dir / "trace.log";
  std::ofstream(s.f.dir / "trace.scr") << "wait " << done.string() << " 120000\n";
  kzsys::ProcessOptions o;
  o.env = {"XDG_RUNTIME_DIR=" + s.f.dir.string()};
  pid_t pid = 0;
  ASSERT_TRUE(kzsys::spawn_process({kztest::aid_path("fakevida"), "--class", "__YiDmpWin", "--ready", ready.string(), "--log",
                                    log.string(), "--linger", "100", (s.f.dir / "trace.scr").string()},
                                   o, pid));
  // The trace window must exist before the IDE starts: its ready file says so.
  while (!fs::exists(ready)) {
    int status = 0;
    ASSERT_FALSE(kzsys::try_wait_process(pid, status)) << "fakevida ended early";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto r = road::runRoad(s.f, road::openedSession(s.f) + "command 40996\npost \"VIDA-REZ INTERFACE\" 1 0\n", false,
                               {"KZ_FAKEVIDA=" + s.ini.string(), "XDG_RUNTIME_DIR=" + s.f.dir.string()});
  std::ofstream(done).put('\n');
  kzsys::wait_process(pid);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string got = read_log(log);
  const std::string folder = fake_folder();
  for (const std::string& line :
       {std::string("\"Open: Software\\CATS\\VIDA\r\n\""), std::string("\"Open: Software\\CATS\\VIDA\\2.5\\Install\r\n\""),
        "\"DLL File: " + folder + "\\VidaAcs.dll\r\n\"", "\"Module File: " + folder + "/VidaAcs.so\r\n\"",
        std::string("\"1-1 LoadTest: m_lpfnVIDA_VIPConnect->OK(0x"),
        std::string("\"1-21 LoadTest: m_lpfnVIDA_GetMemDataInfo->OK(0x"),
        std::string("\"2-9 LoadTest: m_lpfnVIDA_SetVeltrixWorkSpaceInfo->OK(0x"),
        std::string("\"REZ Notify message = 1\r\n\"")})
    EXPECT_NE(got.find(line), std::string::npos) << line << "\n" << got;
}

}  // namespace
