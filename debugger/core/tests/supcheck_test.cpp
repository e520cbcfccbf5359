// The supcheck aid from outside: the reading order of a debug start over
// setup files, the connection and its block lengths, refused back-ends,
// the save and bad use.
#include <cstdio>
#include <filesystem>
#include <string>

#include "setup_fixture.h"

namespace {

AidRun supcheck(const std::string& args) { return runAid("supcheck", args); }

std::string debugType(int type, const std::string& library) {
  return "[Debug Type]\r\nType=" + std::to_string(type) + "\r\nVirtual CPU File=" + library +
         "\r\nMonitor Load=0\r\nPassword Flag=Enable\r\nPassword=C0FFEE\r\n";
}

class SupCheck : public SetupTest {};

TEST_F(SupCheck, ReadingOrder) {
  struct Case {
    const char* name;
    std::string text;
    int status;
    const char* out;
  } cases[] = {
      {"usb", debugType(0, "emulinka.dll") + "[Device]\r\nCommunication=USB\r\n[Communication]\r\nSend=5000\r\n", 0,
       "debug type: 0\ntarget library: emulinka.so\nconnection: 2\nsend: 5000 receive: 32000\n"},
      {"rs", debugType(2, "MONLINK.SO") + "[Device]\r\nCommunication=RS COM1 9600\r\n[Communication]\r\nSend=5000\r\n",
       0, "debug type: 2\ntarget library: monlink.so\nconnection: 0\nsend: 1000 receive: 800\n"},
      {"lan", debugType(0, "emulinkb.so") + "[Device]\r\nCommunication=LAN\r\n", 1,
       "debug type: 0\ntarget library: emulinkb.so\nconnection: 1\nerror 8706\n"},
      {"lan defaults", debugType(0, "emulinkb.so") + "[Device]\r\nCommunication=LAN host\r\n", 0,
       "debug type: 0\ntarget library: emulinkb.so\nconnection: 1\nsend: 8000 receive: 4000\n"},
      {"no connection", debugType(0, "emulinka.so"), 1,
       "debug type: 0\ntarget library: emulinka.so\nconnection: -1\nerror 8706\n"},
      {"simulator", debugType(1, "simlink.so"), 0, "debug type: 1\ntarget library: simlink.so\nconnection: -1\n"},
      {"path", debugType(1, "../bin/simlink.so"), 1, "debug type: 1\ntarget library: \nconnection: -1\nerror 8706\n"},
      {"unknown", debugType(1, "mylink.so"), 1, "debug type: 1\ntarget library: \nconnection: -1\nerror 8706\n"},
      {"choice", debugType(0, "emulinka.so") + "[Device]\r\nCommunication=USB\r\n[IceMonitor Environment]\r\nMode=0\r\n",
       1, "debug type: 0\ntarget library: emulinka.so\nconnection: 2\nsend: 64000 receive: 32000\nerror 9224\n"},
      // A read never writes, not even the flags a debug start consumes.
      {"change flag", debugType(1, "simlink.so") + "ChangeFlag=Enable\r\n", 0,
       "debug type: 1\ntarget library: simlink.so\nconnection: -1\n"},
      // A phase that fails without an engine error names the setup file's.
      {"no monitor load", "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nChangeFlag=Enable\r\n", 1,
       "debug type: 1\ntarget library: simlink.so\nconnection: -1\nerror 8706\n"},
      // Counts are checked before anything is allocated.
      {"count 7FFFFFFF", debugType(0, "emulinka.so") + "Monitor Select Count=7FFFFFFF\r\n[Device]\r\nCommunication=USB\r\n", 1,
       "debug type: 0\ntarget library: emulinka.so\nconnection: 2\nsend: 64000 receive: 32000\nerror 8706\n"},
      {"count 10000000", debugType(0, "emulinka.so") + "Monitor Select Count=989680\r\n[Device]\r\nCommunication=USB\r\n", 1,
       "debug type: 0\ntarget library: emulinka.so\nconnection: 2\nsend: 64000 receive: 32000\nerror 8706\n"},
      {"count 2", debugType(0, "emulinka.so") + "Monitor Select Count=2\r\n[Device]\r\nCommunication=USB\r\n", 0,
       "debug type: 0\ntarget library: emulinka.so\nconnection: 2\nsend: 64000 receive: 32000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(sup, c.text);
    const AidRun r = supcheck(sup);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.out.find("C0FFEE"), std::string::npos);
    EXPECT_EQ(readText(sup), c.text);  // read only
  }
}

TEST_F(SupCheck, SaveAndBadUse) {
  // The debug type's change flag goes with the block lengths it resets;
  // the save writes the environment back into the same file.
  writeText(sup, debugType(0, "emulinka.so") + "ChangeFlag=Enable\r\n[Device]\r\nCommunication=USB\r\n"
                 "[Communication]\r\nSend=100\r\nReceive=200\r\n");
  AidRun r = supcheck("-save " + sup);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "debug type: 0\ntarget library: emulinka.so\nconnection: 2\nsend: 64000 receive: 32000\n");
  const std::string saved = readText(sup);
  EXPECT_EQ(saved.find("\nChangeFlag"), std::string::npos);
  EXPECT_NE(saved.find("[Exec Environment]"), std::string::npos);
  EXPECT_NE(saved.find("Password=C0FFEE"), std::string::npos);  // kept as the format has it

  for (const std::string& args : {std::string(""), std::string("-save"), std::string("a b"), dir + "/none.sup"}) {
    SCOPED_TRACE(args);
    r = supcheck(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("supcheck: ", 0), 0u);
  }
}

}  // namespace
