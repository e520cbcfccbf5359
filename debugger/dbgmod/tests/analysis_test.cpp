// The analysis menu in the IDE on simlink: the trace window opened from the
// menu after a traced run shows the end of the trace, switches to the
// source display, saves its listing; the capability words and flag states
// through the probe.
#include <fstream>
#include <sstream>
#include <string>

#include "road_fixture.h"

namespace fs = std::filesystem;

namespace {

using road::after;
using road::prepareRoad;
using road::RoadFixture;
using road::runRoad;

// Forty two-byte instructions, then a loop.
std::string fortyNops() {
  std::string s = "\t.PROGRAM main\n\t.SECTION P,CODE,ALIGN=2\n\t.IMPORT _count\n\t.EXPORT main\nmain:\n";
  for (int i = 0; i < 40; ++i) s += "\tNOP\n";
  s += "loop:\tBRA loop\n\tNOP\n\t.END main\n";
  return s;
}

TEST(AnalysisWindows, TraceWindowAfterThirtySteps) {
  const std::string program = fortyNops();
  const RoadFixture f = prepareRoad("trace-steps", program.c_str());
  std::string steps;
  for (int i = 0; i < 30; ++i) steps += "cmdwin \"STEP\"\n";
  const auto r = runRoad(f, road::openedSession(f) + "cmdwin \"ENABLE TRACE\"\n" + steps +
                                "dbgcmd 35440\nanatrace\ndbgcmd 35443\nanatrace\ndbgcmd 35441\nanatrace\n"
                                "anacaps 35440 35442 35454 35458 35611 35601\nanaflags\ndebug end\n",
                         false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string opened = after(r.out, "anatrace", r.out.find("> dbgcmd 35440\n"));
  EXPECT_EQ(opened.rfind("trace mode 1 range ", 0), 0u) << opened;
  EXPECT_NE(opened.find(" filled 1 vbar "), std::string::npos) << opened;
  std::istringstream rows(opened);
  std::string line, last;
  int count = 0;
  while (std::getline(rows, line))
    if (line.rfind("| ", 0) == 0 && line.size() > 2) ++count, last = line;
  EXPECT_GE(count, 2) << opened;
  EXPECT_NE(opened.find("| frame no.  address   mnemonic"), std::string::npos) << opened;
  // The end of the trace: the last row is frame 0.
  EXPECT_EQ(last.rfind("| 000000", 0) == 0 || last.rfind("|  00000", 0) == 0, true) << opened;
  const std::string source = after(r.out, "anatrace", r.out.find("> dbgcmd 35443\n"));
  EXPECT_EQ(source.rfind("trace mode 2 ", 0), 0u) << source;
  EXPECT_NE(source.find("| frame no.  source"), std::string::npos) << source;
  EXPECT_NE(source.find("NOP"), std::string::npos) << source;
  // On the simulator: cycles and details are the emulator's; task trace
  // needs kernel support; the sequence is never enabled.
  const std::string caps = after(r.out, "anacaps 35440 35442 35454 35458 35611 35601");
  EXPECT_NE(caps.find("caps 35440 0x6 enabled 1\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35442 0x2 enabled 0\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35454 0x2 enabled 0\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35458 0x17 enabled 0\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35611 0x77 enabled 1\n"), std::string::npos) << caps;
  EXPECT_NE(caps.find("caps 35601 0x0 enabled 0\n"), std::string::npos) << caps;
  EXPECT_EQ(after(r.out, "anaflags").rfind("flags ", 0), 0u) << r.out;
}

}  // namespace
