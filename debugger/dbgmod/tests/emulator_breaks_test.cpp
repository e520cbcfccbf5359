// The break sheet's emulator pages over the real engine: the workspace's
// program debugged through emulinkb on emupeer (the emulator road's
// fixture); what the pages show and refuse is the engine's own, and what
// they set is what the command language lists and the emulator is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator_road.h"

namespace emuroad {
namespace {

// Each part found after the one before it; false (reported) otherwise.
void expectInOrder(const std::string& out, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing: " << part << "\n" << out;
    at = found + part.size();
  }
}

// The payloads of the peer's logged requests of one command ("50 ..." for
// 'P', a break set), in order.
std::vector<std::string> requestsOf(const EmulatorRoad& e, const std::string& code) {
  std::vector<std::string> out;
  for (const std::string& line : e.peer->Log("REQ")) {
    const std::string payload = line.substr(line.find(' ', 4) + 1);
    if (payload.rfind(code + " ", 0) == 0) out.push_back(payload);
  }
  return out;
}

// The data page: the free units; a disabled break holds none, so two more
// are set, and a third enabled one is refused (275); a change the emulator
// refuses is shown and the old break is set again, disabled as it was.
TEST(EmulatorBreaks, DataPageUnitsAndARefusedChange) {
  // The emulator refuses the second data break request (the change).
  EmulatorRoad e("emu-brk-data", "[Monitor]\nFlagA=0x04\n[Errors]\n50#2=01 42\n");
  ASSERT_TRUE(e.peer->ok());
  const auto r = e.Run(
      "debdialog page 1; text 3952; type 3950 H'400000; click 3953; brkselect 3956 0; click 3958; text 3952; "
      "brkselect 3956 0; click 3961; brkrows 3956; type 3950 H'400100; click 3953; type 3950 H'400200; click 3953; "
      "text 3952; type 3950 H'400300; click 3953; brkrows 3956; cancel\n"
      "debdialog brkstate 3988; brkstate 3989; brkstate 3990; items 3986; brkstate 3992; ok\n"
      "brk open 35563\ncmdwin \"SHOW DATABREAK\"\n");
  writeTranscript(e, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  expectInOrder(r.out, {
      "text 3952 \"2\"\n", "text 3952 \"1\"\n",
      "debdialog 2292 ", "brkstate 3988 enabled shown checked", "brkstate 3989 enabled shown checked",
      "brkstate 3990 enabled shown unchecked", "item \"Byte\" selected", "brkstate 3992 greyed",
      // Refused: shown, the old one back, disabled as it was.
      "box OK \"*** E4401S: ", "rows 3956 1\nrow 0 \"disable\" \"00400000\" \"read/write\"",
      // The page counts every break (2 less the list); the units are the engine's.
      "text 3952 \"-1\"\n", "box OK \"*** E4119S: The breakpoint cannot be set. \" -> OK\n",
      "rows 3956 3\nrow 0 \"disable\" \"00400000\" \"read/write\"", "row 1 \"enable\" \"00400100\" \"read/write\"",
      "row 2 \"enable\" \"00400200\" \"read/write\"",
  });
  EXPECT_EQ(after(r.out, "cmdwin \"SHOW DATABREAK\""),
            "| no.   en/dis  address  data      d-mask    size      access      symbol\n"
            "|     1 disable 00400000 --------  --------  byte      read/write   \\_count\n"
            "|     2 enable  00400100 --------  --------  byte      read/write   \n"
            "|     3 enable  00400200 --------  --------  byte      read/write   \n")
      << r.out;
  // The emulator was asked for 400000, the refused change, 400000 again,
  // then 400100 and 400200 on its two units; never for 400300.
  const std::vector<std::string> sets = requestsOf(e, "50");
  ASSERT_EQ(sets.size(), 5u) << r.out;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sets[i].substr(0, 23), "50 00 00 40 00 00 01 00") << sets[i];
  EXPECT_EQ(sets[3].substr(0, 23), "50 00 00 40 01 00 01 00") << sets[3];
  EXPECT_EQ(sets[4].substr(0, 23), "50 00 00 40 02 00 01 01") << sets[4];
}

}  // namespace
}  // namespace emuroad
