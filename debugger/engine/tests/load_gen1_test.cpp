// Loading a generation-1 load module (the older KV-OMF form: 2-byte
// lengths, inline names, records that may come in fragments). The KV-OMF
// writers write generation 2 only, so the module is built here byte by
// byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/errors.h"
#include "fake_services.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"
#include "symbols/units.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A body of a generation-1 record: big-endian numbers, inline names.
struct Body {
  Bytes b;
  Body& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Body& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Body& u32(uint32_t v) { return u16(v >> 16).u16(v); }
  Body& name(const std::string& s) {
    u8(static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Body& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// Frames a record as pieces of the body: every fragment carries the type
// with bit 7 clear, the last one with bit 7 set.
void frame(Bytes& out, int type, const Body& body, std::vector<size_t> cuts = {}) {
  cuts.push_back(body.b.size());
  size_t from = 0;
  for (size_t i = 0; i < cuts.size(); ++i) {
    const size_t to = cuts[i];
    const bool last = i + 1 == cuts.size();
    Bytes r;
    r.push_back(static_cast<uint8_t>(last ? type | 0x80 : type & 0x7F));
    const uint32_t total = static_cast<uint32_t>(to - from + 4);
    r.push_back(static_cast<uint8_t>(total >> 8));
    r.push_back(static_cast<uint8_t>(total));
    r.insert(r.end(), body.b.begin() + static_cast<std::ptrdiff_t>(from), body.b.begin() + static_cast<std::ptrdiff_t>(to));
    uint8_t sum = 0;
    for (uint8_t c : r) sum = static_cast<uint8_t>(sum + c);
    r.push_back(static_cast<uint8_t>(~sum));
    out.insert(out.end(), r.begin(), r.end());
    from = to;
  }
}

const char kStamp[] = "20260101120000";

Body unitHeader(const std::string& name, uint32_t sections, uint32_t extrefs, uint32_t extdefs,
                const std::vector<std::string>& files) {
  Body h;
  h.u8(0).u16(sections).u16(extrefs).u16(extdefs).name(name).name("C_VA20").text(kStamp);
  h.u8(0).u8(0).u8(0).u16(static_cast<uint32_t>(files.size()));
  for (const auto& f : files) h.name(f);
  return h;
}

Body section(uint32_t address, uint32_t size, uint8_t type, const std::string& name) {
  Body s;
  // Absolute, fixed size, alignment 4; read, write and execute rights.
  s.u8(0).u32(address).u8(0).u32(size).u32(4).u8(type << 4).u8(0x54).name(name);
  return s;
}

// A variable or function symbol at section offset: kind, type, name,
// storage 2, section, address, second name (and the function flag).
Body symbol(uint8_t kind, uint32_t type, const std::string& name, uint32_t sectionIndex, uint32_t offset) {
  Body s;
  s.u8(kind).u16(type).name(name).u8(2).u16(sectionIndex).u32(offset).name(name);
  if (kind == 0) s.u8(0);
  return s;
}

// Two C units. main: code at 0x1000 (two text records that continue each
// other, the first in three fragments), a function main with a frame and a
// local, a global counter in data, lines of main.c. io: code at 0x2000,
// one external definition and one reference, no debug information.
Bytes gen1Module(uint8_t moduleKind = 0) {
  Bytes m;
  frame(m, 0x80, Body().text("KZGEN1"));
  Body h;
  h.u8(moduleKind).u8(0).text(kStamp).u16(2).text("01").text("02");
  h.name("info").u8(0);
  // Parameters: family 8, no banks, 4-byte addresses, 32 bits, big-endian.
  h.u8(8).u8(0).u8(4).u8(32).u8(0).u8(0).u8(1).u8(0).u8(0);
  h.u8(1).u16(0).u16(0).u32(4);  // entry: unit 0, section 0, offset 4
  h.u8(0).name("prog").name("VA20");
  frame(m, 0x04, h);

  frame(m, 0x10, unitHeader("main", 2, 0, 1, {"src/main.c"}));
  frame(m, 0x12, section(0x1000, 0x40, 0, "P"));
  frame(m, 0x12, section(0x8000, 0x10, 1, "D"));
  frame(m, 0x16, Body().u8(0).u16(0).u32(4).name("_main"));
  frame(m, 0x10, unitHeader("io", 1, 1, 1, {"io.c"}));
  frame(m, 0x12, section(0x2000, 0x20, 0, "P"));
  frame(m, 0x14, Body().u8(0xFF).name("_main"));
  frame(m, 0x16, Body().u8(0).u16(0).u32(0).name("_io_put"));

  // Code: selector {unit, section, source} and text {address, count, bytes}.
  frame(m, 0x20, Body().u16(0).u16(0).u16(0));
  Body t1;
  t1.u32(0).u8(12);
  for (int i = 0; i < 12; ++i) t1.u8(0xA0 + i);
  frame(m, 0x22, t1, {3, 9});
  Body t2;
  t2.u32(12).u8(4).u8(0xB0).u8(0xB1).u8(0xB2).u8(0xB3);
  frame(m, 0x22, t2);
  frame(m, 0x24, Body().u8(0x00).u32(0).u16(0).u16(1).u8(1).u8(0xFF));
  frame(m, 0x20, Body().u16(1).u16(0).u16(0));
  frame(m, 0x22, Body().u32(0).u8(2).u8(0xCC).u8(0xDD));

  frame(m, 0x30, Body());
  frame(m, 0x32, Body().u16(0));
  frame(m, 0x42, Body().u8(4).u8(4));  // base type 4 (int) is 4 bytes
  // struct S (type 16, 8 bytes) with a member x of form 1 at offset 4.
  frame(m, 0x43, Body().u8(0).u16(16).u32(8).u8(1));
  frame(m, 0x34, Body().u8(5).u16(4).name("x").u8(1).u32(4).u32(4));
  frame(m, 0x43, Body().u8(1));
  frame(m, 0x34, Body().u8(4).u16(16).name("S").u8(0));
  frame(m, 0x34, symbol(0, 4, "main", 0, 4));
  frame(m, 0x50, Body().u8(0).u8(0).u8(0));
  frame(m, 0x50, Body().u8(1));
  // Frame of main: section 0, from offset 4, no code addresses, 0x1C bytes;
  // frame registers R14 and R15, 8 bytes.
  frame(m, 0x52, Body().u8(0).u8(1).u16(0).u32(4).u8(0).u8(0).u32(0x1C));
  frame(m, 0x54, Body().name("R14").name("R15").u32(8));
  // A local at frame offset -4.
  frame(m, 0x34, Body().u8(1).u16(4).name("local").u8(6).u32(0xFFFFFFFCu));
  frame(m, 0x52, Body().u8(1));
  frame(m, 0x34, symbol(1, 4, "counter", 1, 8));
  frame(m, 0x34, symbol(1, 16, "s", 1, 0));
  // Lines of main.c: 3 at 0x1004, 5 at 0x1008, 6 at 0x100C.
  Body lines;
  lines.u16(3).u16(0).u16(3);
  lines.u16(5).u16(0).u32(8).u16(3).u16(0).u32(4).u16(6).u16(0).u32(12);
  frame(m, 0x58, lines);
  frame(m, 0x7F, Body());
  return m;
}

class Gen1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dbgClearErrors();
    path_ = ::testing::TempDir() + "/gen1_test_" + std::to_string(getpid()) + ".abs";
  }
  void TearDown() override {
    symResetTables();
    std::remove(path_.c_str());
    dbgClearErrors();
  }
  int load(const Bytes& bytes, int mode) {
    std::FILE* f = std::fopen(path_.c_str(), "w+b");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const int rc = symLoadModule(f, path_.c_str(), mode);
    std::fclose(f);
    return rc;
  }
  static TargetAddress at(uint32_t a) { return TargetAddress{a, 0, 0}; }
  FakeServices fake_;
  std::string path_;
};

TEST_F(Gen1Test, LoadsUnitsCodeSymbolsAndLines) {
  ASSERT_EQ(load(gen1Module(), 0), 0) << dbgGetErrorCode(0);
  const LoadModule* lm = g_loadModule;
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->formatVersion, 0x0100);
  ASSERT_EQ(symGetUnitTotal(), 2);
  EXPECT_STREQ(lm->units[0].name, "main");
  EXPECT_STREQ(lm->units[1].name, "io");
  EXPECT_STREQ(lm->units[0].sources[0].fileName, "main.c");
  // Address map sorted by start: 0x1000, 0x2000, 0x8000.
  ASSERT_EQ(lm->codeSectionCount, 3u);
  EXPECT_EQ(lm->codeSectionMap[0].section->start, 0x1000u);
  EXPECT_EQ(lm->codeSectionMap[1].section->start, 0x2000u);
  EXPECT_EQ(lm->codeSectionMap[2].section->end, 0x800Fu);
  EXPECT_EQ(symGetEntryAddress().offset, 0x1004u);

  // The fragmented record and the one that continues it give one write.
  ASSERT_EQ(fake_.target.writes.size(), 2u);
  EXPECT_EQ(fake_.target.writes[0].first, 0x1000u);
  ASSERT_EQ(fake_.target.writes[0].second.size(), 16u);
  EXPECT_EQ(fake_.target.writes[0].second[11], 0xABu);
  EXPECT_EQ(fake_.target.writes[0].second[15], 0xB3u);
  EXPECT_EQ(fake_.target.writes[1].first, 0x2000u);
  EXPECT_EQ(fake_.target.registers[23], 0x1004u);

  // Symbols: base type 4 sizes them; the local lives in main's scope.
  const SymbolNode* counter = symFindSymbol("main", nullptr, "counter", 0);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->value, 0x8008u);
  EXPECT_EQ(counter->size, 4u);
  // A structure variable takes its type's size; a member's form 1 is
  // form 0 in this generation.
  const SymbolNode* s = symFindSymbol("main", nullptr, "s", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->type, nullptr);
  EXPECT_EQ(s->size, 8u);
  ASSERT_NE(s->type->firstMemberSymbol, nullptr);
  EXPECT_STREQ(s->type->firstMemberSymbol->name, "x");
  EXPECT_EQ(s->type->firstMemberSymbol->storage, 0);
  EXPECT_EQ(s->type->firstMemberSymbol->value, 4u);
  const SymbolNode* local = symFindSymbol("main", "main", "local", 0);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->value, 0xFFFFFFFCu);
  TargetAddress pc = at(0x1010);
  const FunctionScope* f = symFindFunctionOfAddress(&pc);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->start, 0x1004u);
  EXPECT_EQ(f->last, 0x101Fu);

  // Lines: exact and nearest, and back.
  SourcePosition p{};
  TargetAddress a = at(0x1008);
  ASSERT_EQ(symFindLineOfAddress(&p, &a, 0), 1);
  EXPECT_EQ(p.line, 5u);
  a = at(0x100E);
  EXPECT_EQ(symFindLineOfAddress(&p, &a, 0), 0);
  ASSERT_EQ(symFindLineOfAddress(&p, &a, 1), 1);
  EXPECT_EQ(p.line, 6u);
  const SourcePosition line3{"main.c", 3};
  TargetAddress out{};
  ASSERT_EQ(symLineToAddress(&line3, &out, 1), 1);
  EXPECT_EQ(out.offset, 0x1004u);
  a = at(0x2001);
  EXPECT_EQ(symGetUnitIndex(symFindUnitByAddress(&a)), 1);
}

TEST_F(Gen1Test, OnDemandAsksFirstAndLoadsEverything) {
  fake_.target.askAnswer = 1;
  ASSERT_EQ(load(gen1Module(), 2 + 128), 0) << dbgGetErrorCode(0);
  EXPECT_EQ(fake_.target.asked, 1);
  EXPECT_EQ(symIsOnDemand(), 0);
  EXPECT_NE(symFindSymbol("main", nullptr, "counter", 0), nullptr);
}

// The module header's kind must be 0: an object module of generation 1
// (as the KV-OMF corpus seed is) is refused after its file header.
TEST_F(Gen1Test, AnObjectModuleIsRefused) {
  for (const std::string& file : {std::string(), std::string("fuzz/seed-gen1.bin")}) {
    SCOPED_TRACE(file);
    Bytes bytes = gen1Module(2);
    if (!file.empty()) {
      const char* data = std::getenv("KZ_TEST_DATA");
      ASSERT_NE(data, nullptr);
      std::FILE* f = std::fopen((std::string(data) + "/" + file).c_str(), "rb");
      ASSERT_NE(f, nullptr);
      bytes.assign(4096, 0);
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
      std::fclose(f);
      ASSERT_EQ(bytes[3 + 6 + 1 + 3], 2);  // the module header's kind byte
    }
    dbgClearErrors();
    EXPECT_EQ(load(bytes, 2), -1);
    EXPECT_EQ(dbgGetErrorCode(0), 520);
    EXPECT_FALSE(symIsLoaded());
  }
}

}  // namespace
