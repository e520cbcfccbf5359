// Hex loads through LOAD: the srec_cat fixtures give their data's memory
// image in few coalesced writes; malformed records are refused; the load
// notices go out in every case; an Intel start address sets the PC.
#include <cstdlib>

#include "handler_fixture.h"

namespace {

class HexTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    const char* data = std::getenv("KZ_TEST_DATA");
    ASSERT_NE(data, nullptr);
    source = std::filesystem::path(data) / "hex";
    for (const char* f : {"image.mhx", "image.ihx"}) std::filesystem::copy_file(source / f, dir / f);
    fake.sendLength = 64 + 32;
    fake.reg[23] = 0x500;
    urRefreshRegisters();
  }
  std::vector<uint8_t> fixture(const char* name) {
    std::ifstream f(source / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  uint32_t pc() {
    urRefreshRegisters();
    uint32_t v = 0;
    urReadRegister(23, &v);
    return v;
  }
  std::filesystem::path source;
};

TEST_F(HexTest, SRecordsGiveTheImageInCoalescedWrites) {
  EXPECT_EQ(run("LOAD image.mhx"), "");
  EXPECT_EQ(fake.Peek(0x1000, 200), fixture("low.bin"));
  EXPECT_EQ(fake.Peek(0x3000, 40), fixture("high.bin"));
  // 16-byte records combine into writes of the send length less 32.
  EXPECT_EQ(fake.Calls("PqdiMemWrite"),
            (std::vector<std::string>{"PqdiMemWrite 00001000 0 64", "PqdiMemWrite 00001040 0 64",
                                      "PqdiMemWrite 00001080 0 64",
                                      "PqdiMemWrite 000010C0 0 8", "PqdiMemWrite 00003000 0 40"}));
  EXPECT_EQ(fake.Calls("PqdiEnvSendCommand 3"),
            (std::vector<std::string>{"PqdiEnvSendCommand 3 4 3 0", "PqdiEnvSendCommand 3 5"}));
  // The end record's address is not the start.
  EXPECT_EQ(pc(), 0x500u);
}

TEST_F(HexTest, IntelHexWithLinearBaseAndStart) {
  fake.Map(0x20000, 0x2FFFF);
  EXPECT_EQ(run("LOAD image.ihx"), "");
  EXPECT_EQ(fake.Peek(0x1000, 200), fixture("low.bin"));
  EXPECT_EQ(fake.Peek(0x23000, 40), fixture("high.bin"));
  EXPECT_EQ(fake.Calls("PqdiMemWrite").size(), 5u);
  EXPECT_EQ(pc(), 0x1004u);
}

TEST_F(HexTest, MalformedRecordsAreRefused) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"sum.mhx", "S1051000AABB00\n"},
      {"empty.mhx", "S1051000AABB85\n\nS1051002CCDD3F\n"},
      {"header.mhx", "S1051000AABB85\nS00600004844521B\n"},
      {"digit.mhx", "S1051000AABX85\n"},
      {"count.mhx", "S1061000AABB85\n"},
      {"odd.mhx", "S1051000AABB8\n"},
      {"mark.mhx", "X1051000AABB85\n"},
      {"after.mhx", "S9031000EC\nS1051000AABB85\n"},
      {"sum.ihx", ":02100000AABB00\n"},
      {"count.ihx", ":03100000AABB89\n"},
      {"short.ihx", ":0210\n"},
      {"digit.ihx", ":02100000AAGB89\n"},
      {"empty.ihx", ":02100000AABB89\n\n"},
      {"base.ihx", ":03000004000000F9\n"},
  };
  for (const auto& c : cases) {
    write(c.name, c.text);
    fake.ClearLog();
    EXPECT_EQ(run(std::string("LOAD ") + c.name), "error 520") << c.name;
    EXPECT_EQ(fake.Calls("PqdiEnvSendCommand 3 5").size(), 1u) << c.name;
  }
  // What was read before the bad record is in memory.
  EXPECT_EQ(fake.Peek(0x1000, 2), (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST_F(HexTest, TheNoticesGoOutWhenTheFileIsMissing) {
  EXPECT_EQ(run("LOAD missing.mhx"), "error 515");
  EXPECT_EQ(fake.Calls("PqdiEnvSendCommand 3"),
            (std::vector<std::string>{"PqdiEnvSendCommand 3 4 3 0", "PqdiEnvSendCommand 3 5"}));
}

TEST_F(HexTest, ANameWithoutExtensionTakesTheKindsLowerCaseDefault) {
  write("both.mhx", "S1041000AA41\n");
  write("both.MHX", "S1041000BB30\n");
  write("plain.ihx", ":011000000CE3\n");
  EXPECT_EQ(fileLoadHex((dir / "both").c_str(), 0), 0);
  EXPECT_EQ(fake.Peek(0x1000, 1), std::vector<uint8_t>{0xAA});
  EXPECT_EQ(fileLoadHex((dir / "plain").c_str(), 1), 0);
  EXPECT_EQ(fake.Peek(0x1000, 1), std::vector<uint8_t>{0x0C});
  const struct {
    int kind;
    const char* file;
  } missing[] = {{0, "gone.mhx"}, {1, "gone.ihx"}, {2, "gone.ehx"}, {3, "gone.hex"}};
  for (const auto& m : missing) {
    dbgClearErrors();
    EXPECT_NE(fileLoadHex((dir / "gone").c_str(), m.kind), 0);
    ASSERT_EQ(dbgGetErrorCode(0), 515);
    EXPECT_EQ(std::filesystem::path(dbgGetErrorEntry(0)->text).filename(), m.file);
  }
}

TEST_F(HexTest, IntelBasesAndTheEndOfTheAddressSpace) {
  // Only the latest of the segment and linear bases applies; records after
  // the end record still load.
  write("bases.ihx",
        ":020000020100FB\n"      // segment base 0x1000
        ":020000040000FA\n"      // linear base 0
        ":02200000AABB79\n"      // at 0x2000
        ":00000001FF\n"
        ":020000040000FA\n"
        ":020000020100FB\n"      // segment base 0x1000 again
        ":02200200CCDD33\n");    // at 0x3002
  EXPECT_EQ(run("LOAD bases.ihx"), "");
  EXPECT_EQ(fake.Peek(0x2000, 2), (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(fake.Peek(0x3002, 2), (std::vector<uint8_t>{0xCC, 0xDD}));
  // A record across 0xFFFFFFFF goes on at 0.
  fake.Map(0xFFFFFF00, 0xFFFFFFFF);
  fake.ClearLog();
  write("wrap.ihx", ":02000004FFFFFC\n:04FFFE001122334455\n");
  EXPECT_EQ(run("LOAD wrap.ihx"), "");
  EXPECT_EQ(fake.Peek(0xFFFFFFFE, 2), (std::vector<uint8_t>{0x11, 0x22}));
  EXPECT_EQ(fake.Peek(0, 2), (std::vector<uint8_t>{0x33, 0x44}));
  EXPECT_EQ(fake.Calls("PqdiMemWrite"),
            (std::vector<std::string>{"PqdiMemWrite FFFFFFFE 0 2", "PqdiMemWrite 00000000 0 2"}));
}

}  // namespace
