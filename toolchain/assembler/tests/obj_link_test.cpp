// End to end from source to load module: objasm's objects go through
// objlink. Every object source of tests/data/obj links; a two-module
// program built with -g links with its addresses resolved, carries the
// debug records behind the linker's debug index and shows its symbols in
// the local symbol map; and objects do not depend on the run's clock,
// folder or time zone under the fixed-date option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "test_support.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::absolute(fs::path("obj_link") / name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

kzasm_test::RunResult objasm(const fs::path& dir, const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {}) {
  std::vector<std::string> a = {"-cpu", "QC44010"};
  a.insert(a.end(), args.begin(), args.end());
  return kzasm_test::run_program(kzasm_test::tool_root() + "bin/objasm", a, env, dir);
}

kzasm_test::RunResult objlink(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> a = {"-Xdof", "-XPLNK", "-.test", "-cpu", "QC44010"};
  a.insert(a.end(), args.begin(), args.end());
  return kzasm_test::run_program(kzasm_test::tool_root() + "bin/objlink", a, {}, dir);
}

struct LinkRecord {
  long offset;
  int type;
  std::vector<uint8_t> body;
};

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The records of a KvOMF file with their file offsets.
std::vector<LinkRecord> records(const fs::path& path) {
  std::vector<LinkRecord> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  omf_init(4, 0, 0, 2);  // reading generation-2 frames
  for (;;) {
    const long at = std::ftell(f);
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    if (omf_read_record(f, &body, &type, &length) != 0) break;
    out.push_back({at, type, std::vector<uint8_t>(body, body + length)});
    if (type == 0xFF) break;
  }
  omf_term();
  std::fclose(f);
  return out;
}

size_t count_type(const std::vector<LinkRecord>& recs, int type) {
  size_t n = 0;
  for (const LinkRecord& r : recs) n += r.type == type;
  return n;
}

// The text bytes of a load module, by (unit, section): the selector 0xA0
// names them, the 0xA2 records that follow carry offset and bytes.
std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> texts(const std::vector<LinkRecord>& recs) {
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> out;
  std::pair<uint32_t, uint32_t> at{0, 0};
  for (const LinkRecord& r : recs) {
    if (r.type == 0xA0) at = {be32(r.body, 0), be32(r.body, 4)};
    if (r.type != 0xA2 || r.body.size() < 8) continue;
    const uint32_t offset = be32(r.body, 0), count = be32(r.body, 4);
    std::vector<uint8_t>& bytes = out[at];
    if (bytes.size() < offset + count) bytes.resize(offset + count);
    for (uint32_t i = 0; i < count && 8 + i < r.body.size(); ++i) bytes[offset + i] = r.body[8 + i];
  }
  return out;
}

// Every source of the object golden cases that assembles links as a
// relocatable module with its debug part.
TEST(ObjLink, EveryGoldenObjectLinks) {
  const fs::path data = fs::path(kzasm_test::test_data()) / "obj";
  size_t linked = 0;
  for (const auto& e : fs::directory_iterator(data)) {
    if (e.path().extension() != ".asm") continue;
    const std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    const fs::path dir = fresh_dir("each/" + name);
    fs::copy_file(e.path(), dir / "a.asm");
    for (const auto& inc : fs::directory_iterator(data))
      if (inc.path().filename().string().rfind(name + "_", 0) == 0) fs::copy_file(inc.path(), dir / inc.path().filename());
    objasm(dir, {"-@tt", "-g", "a.asm"});
    if (!fs::exists(dir / "a.obj")) continue;  // an error case
    const kzasm_test::RunResult r = objlink(dir, {"-r", "-g", "-o", "a.rel", "a.obj"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("***"), std::string::npos) << r.out;
    const std::vector<LinkRecord> recs = records(dir / "a.rel");
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().type, 0xFF);
    ++linked;
  }
  EXPECT_GE(linked, 5u);
}

class TwoModules : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_dir("two_modules");
    const fs::path data = fs::path(kzasm_test::test_data()) / "link";
    for (const char* m : {"main", "helper"}) {
      fs::copy_file(data / (std::string(m) + ".asm"), dir_ / (std::string(m) + ".asm"));
      const kzasm_test::RunResult r = objasm(dir_, {"-@tt", "-g", std::string(m) + ".asm"});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    const kzasm_test::RunResult r =
        objlink(dir_, {"-g", "-sl", "-sc", "P=0x1000,D=0x2000,C=0x3000", "-o", "prog.abs", "main.obj", "helper.obj"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("***"), std::string::npos) << r.out;
    recs_ = records(dir_ / "prog.abs");
    ASSERT_FALSE(recs_.empty());
  }
  fs::path dir_;
  std::vector<LinkRecord> recs_;
};

TEST_F(TwoModules, ImportsResolveInTheLoadModule) {
  const auto t = texts(recs_);
  // main's P at 0x1000: CALL helper (helper's P follows at 0x1004, so the
  // displacement is (0x1004 - 0x1002) / 2), NOP; then helper's RET.
  const std::vector<uint8_t> code = {0xD0, 0x01, 0x9F, 0xA0, 0x97, 0x20};
  EXPECT_EQ(t.at({0, 0}), code);
  // main's D holds the address of helper's table at 0x3000.
  EXPECT_EQ(t.at({0, 1}), (std::vector<uint8_t>{0x00, 0x00, 0x30, 0x00}));
  EXPECT_EQ(t.at({1, 1}), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(TwoModules, DebugRecordsFollowTheDebugIndex) {
  const LinkRecord* index = nullptr;
  for (const LinkRecord& r : recs_)
    if (r.type == 0xB1) index = &r;
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(be32(index->body, 0), 2u);
  // Each unit's entry is the file offset of its own 0xB2 record.
  for (uint32_t unit = 0; unit < 2; ++unit) {
    const uint32_t at = be32(index->body, 4 + 4 * unit);
    bool found = false;
    for (const LinkRecord& r : recs_)
      if (r.offset == static_cast<long>(at)) {
        found = true;
        EXPECT_EQ(r.type, 0xB2);
        EXPECT_EQ(be32(r.body, 0), unit);
      }
    EXPECT_TRUE(found) << "unit " << unit;
  }
  // main: ptr, start and the two imports; helper: helper and table.
  EXPECT_EQ(count_type(recs_, 0xB4), 6u);
  EXPECT_EQ(count_type(recs_, 0xB3), 2u);
  EXPECT_EQ(count_type(recs_, 0xD8), 2u);
}

TEST_F(TwoModules, LocalSymbolMapListsTheSymbols) {
  const std::string map = kztest::read_file(dir_ / "prog.mps");
  ASSERT_FALSE(map.empty());
  // name, scope (g public, s local), address
  const char* expected[][3] = {{"ptr", "s", "0x00002000"},
                               {"start", "g", "0x00001000"},
                               {"table", "g", "0x00003000"},
                               {"helper", "g", "0x00001004"}};
  for (const auto& e : expected) {
    bool found = false;
    std::istringstream lines(map);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string name, kind, scope, value;
      words >> name >> kind >> scope >> value;
      if (name == e[0] && scope == e[1] && value == e[2]) found = true;
    }
    EXPECT_TRUE(found) << e[0] << " in\n" << map;
  }
}

// With the fixed-date option the object is the same whatever the day, the
// folder or the time zone of the run; without it the creation stamp is the
// real time.
TEST(ObjStamp, FixedDateObjectsAreIdentical) {
  const fs::path src = fs::path(kzasm_test::test_data()) / "obj" / "debug.asm";
  std::vector<std::string> objects;
  const char* zones[] = {"TZ=UTC", "TZ=Asia/Tokyo", "TZ=America/Los_Angeles"};
  for (int i = 0; i < 3; ++i) {
    const fs::path dir = fresh_dir("stamp/run" + std::to_string(i));
    fs::copy_file(src, dir / "a.asm");
    const kzasm_test::RunResult r = objasm(dir, {"-@tt", "-g", "a.asm"}, {zones[i]});
    ASSERT_EQ(r.status, 0) << r.out;
    objects.push_back(kztest::read_file(dir / "a.obj"));
    ASSERT_FALSE(objects.back().empty());
  }
  EXPECT_EQ(objects[0], objects[1]);
  EXPECT_EQ(objects[0], objects[2]);

  const fs::path dir = fresh_dir("stamp/clock");
  fs::copy_file(src, dir / "a.asm");
  ASSERT_EQ(objasm(dir, {"-g", "a.asm"}).status, 0);
  const std::vector<LinkRecord> recs = records(dir / "a.obj");
  ASSERT_GE(recs.size(), 3u);
  ASSERT_EQ(recs[2].type, 0x84);
  const std::string stamp(recs[2].body.begin() + 2, recs[2].body.begin() + 16);
  EXPECT_NE(stamp, "19700101090000");
  EXPECT_GE(stamp, "2020");
}

// A block directive larger than any usual text chunk stays one record.
TEST(ObjText, LargeBlockIsOneTextRecord) {
  const fs::path dir = fresh_dir("datab");
  std::ofstream(dir / "a.asm") << "\t.SECTION D,DATA,ALIGN=4\n\t.DATAB.B 5000,H'5A\n\t.END\n";
  ASSERT_EQ(objasm(dir, {"-@tt", "a.asm"}).status, 0);
  const std::vector<LinkRecord> recs = records(dir / "a.obj");
  ASSERT_EQ(count_type(recs, 0xA2), 1u);
  for (const LinkRecord& r : recs) {
    if (r.type != 0xA2) continue;
    ASSERT_EQ(be32(r.body, 4), 5000u);
    ASSERT_EQ(r.body.size(), 8u + 5000u);
    for (size_t i = 8; i < r.body.size(); ++i) ASSERT_EQ(r.body[i], 0x5A) << i;
  }
}

// Text records short enough to be written whole and ones long enough to be
// streamed, in turn across two sections: each is one record (its frame
// read back whole) with its bytes and the offset where its part of the
// section starts, behind its section selector.
TEST(ObjText, ShortAndStreamedRecordsInTurn) {
  const fs::path dir = fresh_dir("textturn");
  struct Block {
    const char* section;
    uint32_t count;
    uint8_t value;
    uint32_t offset;
  };
  const Block blocks[] = {{"D1", 3, 0x11, 0},          {"D2", 65536, 0x22, 0}, {"D1", 65537, 0x33, 3},
                          {"D2", 200000, 0x44, 65536}, {"D1", 1, 0x55, 65540}};
  {
    std::ofstream src(dir / "a.asm");
    src << "\t.SECTION D1,DATA,ALIGN=1\n\t.SECTION D2,DATA,ALIGN=1\n";
    for (const Block& b : blocks)
      src << "\t.SECTION " << b.section << "\n\t.DATAB.B " << b.count << "," << int{b.value} << "\n";
    src << "\t.END\n";
  }
  const kzasm_test::RunResult r = objasm(dir, {"-@tt", "a.asm"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LinkRecord> recs = records(dir / "a.obj");
  std::vector<const LinkRecord*> texts;
  for (size_t i = 0; i < recs.size(); ++i)
    if (recs[i].type == 0xA2) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(recs[i - 1].type, 0xA0);
      texts.push_back(&recs[i]);
    }
  ASSERT_EQ(texts.size(), std::size(blocks));
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::vector<uint8_t>& body = texts[k]->body;
    const Block& b = blocks[k];
    EXPECT_EQ(be32(body, 0), b.offset) << k;
    ASSERT_EQ(be32(body, 4), b.count) << k;
    ASSERT_EQ(body.size(), 8u + b.count) << k;
    EXPECT_EQ(std::count(body.begin() + 8, body.end(), b.value), static_cast<std::ptrdiff_t>(b.count)) << k;
  }
}

// A data line of more values than a packed record holds keeps them as a
// list (it had ended in F9901A); a packed line after it continues the same
// text record, each value at its place.
TEST(ObjText, LongDataLineKeepsEveryValue) {
  const fs::path dir = fresh_dir("longdata");
  {
    std::ofstream src(dir / "a.asm");
    src << "\t.SECTION D,DATA,ALIGN=4\n\t.DATA.B ";
    for (int i = 0; i < 17000; ++i) src << (i ? "," : "") << (i % 251);
    src << "\n\t.DATA.W H'01020304,-1\n\t.END\n";
  }
  const kzasm_test::RunResult r = objasm(dir, {"-@tt", "a.asm"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LinkRecord> recs = records(dir / "a.obj");
  ASSERT_EQ(count_type(recs, 0xA2), 1u);
  for (const LinkRecord& t : recs) {
    if (t.type != 0xA2) continue;
    ASSERT_EQ(be32(t.body, 4), 17008u);
    ASSERT_EQ(t.body.size(), 8u + 17008u);
    for (size_t i = 0; i < 17000; ++i) ASSERT_EQ(t.body[8 + i], i % 251) << i;
    EXPECT_EQ(std::vector<uint8_t>(t.body.begin() + 8 + 17000, t.body.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}));
  }
}

// .ALIGN_WITH_NOP fills its gap in code with NOPs (a zero byte first when
// the gap is odd); nothing when the location is aligned already.
TEST(ObjText, AlignWithNopFillsWithNops) {
  const fs::path dir = fresh_dir("alignnop");
  std::ofstream(dir / "a.asm") << "\t.SECTION P,CODE,ALIGN=8\n\tRET\n\t.ALIGN_WITH_NOP\t8\n\tRET\n"
                                  "\t.ALIGN_WITH_NOP\t4\n\t.ALIGN_WITH_NOP 4\n\tRET\n\t.BYTE 1\n"
                                  "\t.ALIGN_WITH_NOP 8\n\tRET\n\t.END\n";
  const kzasm_test::RunResult r = objasm(dir, {"-@tt", "a.asm"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = texts(records(dir / "a.obj"));
  ASSERT_EQ(t.size(), 1u);
  const std::vector<uint8_t> code = {0x97, 0x20, 0x9F, 0xA0, 0x9F, 0xA0, 0x9F, 0xA0, 0x97, 0x20, 0x9F, 0xA0,
                                     0x97, 0x20, 0x01, 0x00, 0x97, 0x20};
  EXPECT_EQ(t.begin()->second, code);
}

// The bytes of an S-record file, by address, and the entry address of its
// end record.
struct SrecImage {
  std::map<uint32_t, uint8_t> bytes;
  uint32_t entry = 0;
};

SrecImage read_srec(const fs::path& path) {
  SrecImage image;
  std::istringstream in(kztest::read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 4 || line[0] != 'S') continue;
    const char kind = line[1];
    const int width = kind == '1' || kind == '9' ? 2 : kind == '2' || kind == '8' ? 3 : kind == '3' || kind == '7' ? 4 : 0;
    if (!width) continue;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(std::stoul(line.substr(2 + 2 * k, 2), nullptr, 16)); };
    const size_t count = byte(0);
    uint32_t address = 0;
    for (int k = 0; k < width; ++k) address = address << 8 | byte(1 + k);
    if (kind >= '7') {
      image.entry = address;
      continue;
    }
    for (size_t k = 1 + width; k < count; ++k) image.bytes[address++] = byte(k);
  }
  return image;
}

std::string hex_at(const SrecImage& image, uint32_t address, uint32_t count) {
  std::string out;
  for (uint32_t k = 0; k < count; ++k) {
    const auto it = image.bytes.find(address + k);
    char b[3] = "--";
    if (it != image.bytes.end()) std::snprintf(b, sizeof b, "%02X", it->second);
    out += b;
  }
  return out;
}

// Absolute sections beside a relocatable one: each section's bytes reach its
// address in the load module, the S-records and the absolute list, with a
// fixup inside an absolute section, an .ORG in one and the entry in one.
TEST(ObjAbsolute, SectionsLandAtTheirAddresses) {
  const fs::path dir = fresh_dir("absolute");
  fs::copy_file(fs::path(kzasm_test::test_data()) / "chain" / "absolute.asm", dir / "absolute.asm");
  ASSERT_EQ(objasm(dir, {"-@tt", "-l", "absolute.asm"}).status, 0);
  const kzasm_test::RunResult r = objlink(dir, {"-sc", "P=0x1000", "-als", "absolute.obj"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const kzasm_test::RunResult c =
      kzasm_test::run_program(kzasm_test::tool_root() + "bin/objtosrec", {"absolute.abs"}, {}, dir);
  ASSERT_EQ(c.status, 0) << c.out << c.err;
  const SrecImage image = read_srec(dir / "absolute.mhx");
  EXPECT_EQ(hex_at(image, 0x1000, 8), "0000300000003004");  // kc, ptr from P
  EXPECT_EQ(hex_at(image, 0x3000, 12), "123456780000300400001000");  // the fixup to rel
  EXPECT_EQ(hex_at(image, 0x300C, 8), "--------CAFEBABE");  // after .ORG 0x3010
  EXPECT_EQ(hex_at(image, 0x4000, 4), "9FA0E0FF");
  EXPECT_EQ(image.entry, 0x4002u);
  EXPECT_EQ(image.bytes.size(), 8u + 12u + 4u + 4u);  // nothing elsewhere (at 0x6000 ...)
  const std::string als = kztest::read_file(dir / "ABSOLUTE.ALS");
  for (const char* line : {"P  00001000 00003000 ", "KC 00003008 00001000 ", "KC 00003010 CAFEBABE ",
                           "KC 00004002 E0FF "})
    EXPECT_NE(als.find(line), std::string::npos) << line << "\n" << als;
}

}  // namespace
