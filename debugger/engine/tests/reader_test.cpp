// The debugger's reader of load modules: the first record, checksum and
// index errors as 520, names that outlive their record, the state of a
// failed load not carried over, and the fuzz corpus.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kvomf/omf.h"
#include "kzsys/files.h"
#include "kztest/tool_run.h"
#include "loader/reader.h"
#include "reader_fuzz_entry.h"

namespace {

std::string dataPath(const char* name) {
  const char* root = std::getenv("KZ_TEST_DATA");
  return std::string(root ? root : ".") + "/" + name;
}

std::vector<uint8_t> sample() {
  std::string content;
  EXPECT_TRUE(kzsys::read_file(dataPath("main.abs"), content));
  return std::vector<uint8_t>(content.begin(), content.end());
}

// Offsets of the records of the sample module (generation 2).
std::vector<size_t> recordOffsets(const std::vector<uint8_t>& d) {
  std::vector<size_t> at;
  size_t p = 0;
  while (p < d.size()) {
    at.push_back(p);
    const int t = d[p];
    const size_t width = (t == 0x80 || t == 0x81 || t == 0xE0) ? 2 : 4;
    size_t total = 0;
    for (size_t i = 0; i < width; ++i) total = (total << 8) | d[p + 1 + i];
    p += total;
  }
  return at;
}

void fixChecksum(std::vector<uint8_t>& d, size_t at, size_t width = 4) {
  size_t total = 0;
  for (size_t i = 0; i < width; ++i) total = (total << 8) | d[at + 1 + i];
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < total; ++i) sum = static_cast<uint8_t>(sum + d[at + i]);
  d[at + total - 1] = static_cast<uint8_t>(~sum);
}

// Reads the bytes to the end; the reader's result of the failing step, 1
// at the end of the module.
int readAll(const std::vector<uint8_t>& d, std::vector<int>* types = nullptr) {
  std::FILE* f = fmemopen(const_cast<uint8_t*>(d.data()), d.size(), "rb");
  ModuleReader reader;
  int rc = reader.open(f, "main.abs");
  while (rc == 0) {
    int type = 0;
    void* rec = nullptr;
    rc = reader.next(&type, &rec);
    if (rc == 0 && types) types->push_back(type);
  }
  return rc;
}

class Reader : public ::testing::Test {
 protected:
  void SetUp() override { dbgClearErrors(); }
  void TearDown() override { dbgClearErrors(); }
};

TEST_F(Reader, ReadsTheWholeModule) {
  std::vector<int> types;
  EXPECT_EQ(readAll(sample(), &types), 1);
  EXPECT_EQ(types, (std::vector<int>{0x82, 0x84, 0x90, 0x92, 0xA0, 0xA2, 0xB0, 0xB2, 0xB3, 0xB4, 0xD8}));
  EXPECT_EQ(dbgGetErrorCount(), 0);
  EXPECT_EQ(ldrFoldType(0x90), 0x10);
  EXPECT_EQ(ldrFoldType(0xB3), 0xB3);
  EXPECT_EQ(ldrFoldType(0xFF), 0x7F);
}

TEST_F(Reader, NamesOutliveTheirRecord) {
  ModuleReader reader;
  ASSERT_EQ(reader.open(dataPath("main.abs").c_str()), 0);
  EXPECT_EQ(reader.generation(), 2);
  int type = 0;
  void* rec = nullptr;
  ASSERT_EQ(reader.next(&type, &rec), 0);  // name area
  ASSERT_EQ(reader.next(&type, &rec), 0);
  ASSERT_EQ(type, 0x84);
  const auto* h = static_cast<const OmfModuleHeader*>(rec);
  const char* module = h->module_name;
  const char* cpu = h->cpu_name;
  EXPECT_EQ(engGetAddressWidth(), 4u);
  EXPECT_EQ(reader.unitCount(), 1u);
  ASSERT_EQ(reader.next(&type, &rec), 0);  // the module header is freed now
  const char* unitName = static_cast<const OmfUnitHeader*>(rec)->unit_name;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(reader.next(&type, &rec), 0);
  EXPECT_STREQ(module, "main");
  EXPECT_STREQ(cpu, "VA20");
  EXPECT_STREQ(unitName, "main");
  EXPECT_GT(reader.bytesRead(), 0u);
  reader.finish();
  EXPECT_STREQ(module, "main");
  reader.release();
}

TEST_F(Reader, AFirstRecordOtherThanAFileHeaderIsRefused) {
  std::vector<uint8_t> d = sample();
  d[0] = 0x84;
  fixChecksum(d, 0, 2);
  EXPECT_EQ(readAll(d), -1);
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 520);
  EXPECT_STREQ(dbgGetErrorEntry(0)->text, "main.abs");
}

TEST_F(Reader, AChecksumErrorAnywhereIs520AndTheNextLoadStartsAfresh) {
  std::vector<uint8_t> good = sample();
  for (size_t at : recordOffsets(good)) {
    std::vector<uint8_t> d = good;
    d[at + 3] ^= 0x40;  // inside the length or body: the frame no longer checks
    dbgClearErrors();
    EXPECT_EQ(readAll(d), -1) << at;
    EXPECT_EQ(dbgGetErrorCode(0), 520) << at;
  }
  dbgClearErrors();
  EXPECT_EQ(readAll(good), 1);
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

TEST_F(Reader, IndexesBeyondTheModuleAre520) {
  std::vector<uint8_t> good = sample();
  std::vector<size_t> at = recordOffsets(good);
  // Record 5 is the section selector (unit 0, section 0, source 0); record
  // 11 the line table. Point them at a unit, a section and a file that do
  // not exist.
  const struct {
    size_t record;
    size_t byte;
    uint8_t value;
  } cases[] = {
      {5, 5 + 3, 1},    // unit 1 of 1
      {5, 5 + 7, 9},    // section 9 of 1
      {3, 6, 0x7F},     // a unit header announcing 0x7F000001 sections
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> d = good;
    d[at[c.record] + c.byte] = c.value;
    fixChecksum(d, at[c.record]);
    dbgClearErrors();
    EXPECT_EQ(readAll(d), -1) << c.record << " " << c.byte;
    EXPECT_EQ(dbgGetErrorCode(0), 520);
  }
}

TEST_F(Reader, MissingFileIs515) {
  ModuleReader reader;
  EXPECT_EQ(reader.open("no-such.abs"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 515);
}

// The fixture module is the one the OMF writers make: omfsample --debug
// writes it byte for byte, in a folder of its own with nothing left beside it.
TEST(ReaderFixture, IsWhatTheWritersMake) {
  std::string tmpl = ::testing::TempDir() + "readerXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir(tmpl);
  kztest::RunOptions o;
  o.cwd = dir;
  const kztest::RunResult r = kztest::run({kztest::aid_path("omfsample"), "--debug", "main.abs"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string written;
  EXPECT_TRUE(kzsys::read_file((dir / "main.abs").string(), written));
  const std::vector<uint8_t> fixture = sample();
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), fixture);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}

TEST(ReaderFuzzCorpus, EveryFileReadsSafely) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dataPath("fuzz"))) {
    std::string content;
    ASSERT_TRUE(kzsys::read_file(e.path().string(), content)) << e.path();
    dbgReaderFuzzOne(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    ++files;
  }
  EXPECT_GE(files, 3);
}

}  // namespace
