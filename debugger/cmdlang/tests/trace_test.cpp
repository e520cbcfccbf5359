// The trace commands on the engine's fake back-end: the data trace area's
// checks and texts, and SHOW TRACE/FILE into the session's base folder.
#include <cstring>
#include <string>

#include "base/pqdi_table.h"
#include "handler_fixture.h"

namespace {

class TraceCommands : public HandlerTest {
 protected:
  void Emulator(uint32_t monitor, uint32_t runMode = 0) {
    fake.debugType = 0;
    fake.monitorId = monitor;
    fake.chip = monitor;
    fake.runMode = runMode;
    core.kind = CMD_KIND_EMULATOR;
  }
};

TEST_F(TraceCommands, DataTraceAreaChecksAndTexts) {
  // Refused off the monitors that have it and in run mode 2.
  struct Refusal {
    uint32_t monitor, runMode;
    const char* line;
    const char* result;
  };
  const Refusal refusals[] = {
      {99, 0, "SHOW DATATRACEAREA", "error 1"},
      {100, 2, "SET DATATRACEAREA 200", "error 1"},
      {100, 0, "SET DATATRACEAREA/CODE 200", "error 2"},
      {100, 3, "SET DATATRACEAREA 200", "error 1"},
  };
  for (const Refusal& r : refusals) {
    Emulator(r.monitor, r.runMode);
    EXPECT_EQ(run(r.line), r.result) << r.line << " on " << r.monitor;
  }
  EXPECT_TRUE(fake.Calls("PqdiKZTrcSetDataArea").empty());

  Emulator(100);
  EXPECT_EQ(out("SHOW DATATRACEAREA"), "address  mask     access\nnone\n");
  // Read and write by default; the omitted mask is all ones.
  EXPECT_EQ(run("SET DATATRACEAREA 200 &= FF00"), "");
  EXPECT_EQ(out("SHOW DATATRACEAREA"), "address  mask     access\n00000200 0000FF00 read/write\n");
  EXPECT_EQ(run("SET DATATRACEAREA/WRITE 300"), "");
  EXPECT_EQ(out("SHOW DATATRACEAREA"), "address  mask     access\n00000300 FFFFFFFF write\n");
  // Cancelling returns to the whole range with every access kind.
  EXPECT_EQ(run("CANCEL DATATRACEAREA"), "");
  EXPECT_EQ(out("SHOW DATATRACEAREA"), "address  mask     access\n00000000 FFFFFFFF read/write/code\n");
}

// A trace of three frames at 0x1000, 0x1002, 0x1004 (newest last).
TEST_F(TraceCommands, FileGoesToTheBaseFolderWithAllFrames) {
  PqdiEntries t = engPqdi();
  t.PqdiKZTrcReadStatus = [](uint32_t* w, uint32_t*) {
    w[1] = 1;
    w[7] = 2;
    w[8] = 0;
    return 0;
  };
  t.PqdiKZTrcRead = [](uint16_t* index, uint16_t* count, void* records) {
    uint32_t* r = static_cast<uint32_t*>(records);
    std::memset(r, 0, *count * 33 * sizeof(uint32_t));
    const uint32_t n = *index < 3 ? 1 : 0;
    for (uint32_t i = 0; i < n; ++i) {
      r[0] = 0x1000 + 2u * *index;
      r[14] = 1;
      uint8_t* code = reinterpret_cast<uint8_t*>(r + 5);
      code[0] = 0x9F;  // NOP
      code[1] = 0xA0;
    }
    *count = uint16_t(n);
    return 0;
  };
  engSetPqdi(&t);
  EXPECT_EQ(run("SHOW TRACE/FILE run"), "");
  const std::string text = read("run.log");
  EXPECT_EQ(text.substr(0, text.find('\n')), "frame no.  address   mnemonic (-00002 .. 00000)");
  EXPECT_NE(text.find("-00002:  00001000  "), std::string::npos) << text;
  EXPECT_NE(text.find("-00001:  00001002  "), std::string::npos) << text;
  EXPECT_NE(text.find(" 00000:  00001004  "), std::string::npos) << text;
  // Appending adds the listing again.
  EXPECT_EQ(run("SHOW TRACE/FILE/APPEND run"), "");
  EXPECT_EQ(read("run.log"), text + text);
  // The position moves a page at a time; a single frame shows one page.
  EXPECT_EQ(out("SHOW TRACE -1").substr(0, 10), "frame no. ");
  EXPECT_EQ(run("SHOW TRACE 0..-1"), "error 25");
}

}  // namespace
