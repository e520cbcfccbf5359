// Declaration, location and storage-class texts of symbol records.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "fake_services.h"
#include "symbols/declare.h"

namespace {

// Everything not set here stays zero, while floatClass, registerId and virtualBaseOffset get
// non-zero defaults, so a test has to set them itself when it wants a real value. The name is
// borrowed, not copied, and must outlive the record; the callers pass literals.
SymbolRecord record(const char* name, uint16_t kind, uint16_t storage, uint16_t base, uint32_t size,
                    uint16_t signedness = 0) {
  SymbolRecord r{};
  r.name = const_cast<char*>(name);
  r.symKind = kind;
  r.storage = storage;
  r.baseType = base;
  r.size = size;
  r.signedness = signedness;
  r.floatClass = -1;
  r.registerId = 0xFFFF;
  r.virtualBaseOffset = -1;
  return r;
}

// The length handed to the formatter is separate from the real buffer, so a test can ask for a
// shorter text. It must not exceed the 256 bytes of the buffer.
std::string declaration(const SymbolRecord& r, uint32_t length = 256) {
  char buffer[256];
  EXPECT_EQ(symFormatDeclaration(&r, buffer, length), 0);
  return buffer;
}

std::string location(const SymbolRecord& r) {
  char buffer[64];
  EXPECT_EQ(symFormatLocation(&r, nullptr, buffer, sizeof buffer), 0);
  return buffer;
}

std::string storageClass(const SymbolRecord& r) {
  char buffer[64];
  EXPECT_EQ(symFormatStorageClass(&r, buffer, sizeof buffer), 0);
  return buffer;
}

TEST(DeclareTest, Declarations) {
  // These share base type 3; the size picks the word (2 short, 4 long, 8 long long) and signedness
  // 1 puts "unsigned" in front.
  EXPECT_EQ(declaration(record("count", 1, 2, 3, 4, 1)), "unsigned long count");
  EXPECT_EQ(declaration(record("n", 1, 6, 3, 2)), "short n");
  EXPECT_EQ(declaration(record("big", 1, 2, 3, 8)), "long long big");
  SymbolRecord d = record("ratio", 1, 2, 4, 8);
  d.floatClass = 1;
  EXPECT_EQ(declaration(d), "double ratio");

  // long (*p)[3]: a pointer step, then an array step of three.
  uint32_t three = 3;
  // The chain runs outward from the name, so the pointer comes first and links to the array. That
  // order is what calls for the parentheses; the reverse chain further down prints "*a[3]" without
  // them.
  DerivedStep array{0x00, 4, 1, &three, nullptr};
  DerivedStep pointer{0x80, 0, 0, nullptr, &array};
  SymbolRecord p = record("p", 1, 2, 3, 4);
  // In these records functionStep equals the number of chained steps: two for p and a, one for
  // buf.
  p.functionStep = 2;
  p.firstStep = &pointer;
  EXPECT_EQ(declaration(p), "long (*p)[3]");

  uint32_t sixteen = 16, zero = 0;
  DerivedStep buf16{0x00, 1, 1, &sixteen, nullptr};
  SymbolRecord buf = record("buf", 1, 2, 2, 1);
  buf.functionStep = 1;
  buf.firstStep = &buf16;
  EXPECT_EQ(declaration(buf), "char buf[16]");
  // A dimension of zero prints as empty brackets, not as "[0]".
  DerivedStep buf0{0x00, 1, 1, &zero, nullptr};
  buf.firstStep = &buf0;
  EXPECT_EQ(declaration(buf), "char buf[]");

  // An array of pointers: long *a[3].
  DerivedStep toInt{0x80, 0, 0, nullptr, nullptr};
  DerivedStep ofThree{0x00, 4, 1, &three, &toInt};
  SymbolRecord a = record("a", 1, 2, 3, 4);
  a.functionStep = 2;
  a.firstStep = &ofThree;
  EXPECT_EQ(declaration(a), "long *a[3]");

  SymbolRecord f = record("f", 5, 6, 3, 4);
  EXPECT_EQ(declaration(f), "virtual long f() = 0;");
  SymbolRecord fn = record("main", 0, 2, 3, 4);
  EXPECT_EQ(declaration(fn), "long main()");

  // The width (size2) belongs to the declaration and the bit position to the location, hence ":3"
  // in one text and ":5" in the other.
  SymbolRecord bits = record("flags", 5, 2, 13, 4, 1);
  bits.size2 = 3;
  bits.bitOffset = 5;
  EXPECT_EQ(declaration(bits), "unsigned long flags:3");
  EXPECT_EQ(location(bits), "+H'00000000:5");

  SymbolRecord label = record("start", 2, 2, 255, 0);
  EXPECT_EQ(declaration(label), "start:");
  SymbolRecord tag = record("point", 4, 0, 11, 8);
  EXPECT_EQ(declaration(tag), "struct point");

  // A struct variable shows its type's tag; an anonymous struct none.
  SymbolNode tagNode{};
  tagNode.name = const_cast<char*>("point");
  TypeNode type{};
  type.tag = &tagNode;
  SymbolRecord s = record("origin", 1, 2, 9, 8);
  s.type = &type;
  EXPECT_EQ(declaration(s), "struct point origin");
  // A type node without a tag must not be followed through its null pointer; only the keyword is
  // printed.
  TypeNode anonymous{};
  s.type = &anonymous;
  EXPECT_EQ(declaration(s), "struct origin");

  // The buffer length bounds the text.
  EXPECT_EQ(declaration(record("count", 1, 2, 3, 4, 1), 9), "unsigned");
}

TEST(DeclareTest, LocationsAndStorageClasses) {
  FakeServices fake;
  fake.installed.getRegisterName = [](uint16_t id) -> const char* { return id == 5 ? "R5" : nullptr; };
  engSetServices(&fake.installed);
  SymbolRecord frame = record("i", 1, 6, 3, 4);
  frame.value = 8;
  EXPECT_EQ(location(frame), "+H'00000008");
  // The value is read as a signed displacement: 0xFFFFFFF8 prints as a minus sign and 8.
  frame.value = static_cast<uint32_t>(-8);
  EXPECT_EQ(location(frame), "-H'00000008");
  EXPECT_EQ(storageClass(frame), "auto");
  SymbolRecord reg = record("r", 1, 1, 3, 4);
  reg.registerId = 5;
  EXPECT_EQ(location(reg), "R5");
  EXPECT_EQ(storageClass(reg), "register");
  SymbolRecord global = record("g", 1, 2, 3, 4);
  global.value = 0x1234;
  EXPECT_EQ(storageClass(global), "global");
  EXPECT_EQ(storageClass(record("s", 1, 4, 3, 4)), "static");
  EXPECT_EQ(storageClass(record("m", 5, 0, 3, 4)), "");
  SymbolRecord member = record("y", 5, 0, 3, 4);
  member.memberOffset = 4;
  EXPECT_EQ(location(member), "+H'00000004");
  // A static member whose name does not evaluate: nothing, no error left.
  dbgClearErrors();
  // The helper also expects result 0 here, so the failed lookup counts as success with an empty
  // text.
  EXPECT_EQ(location(record("nosuch", 5, 3, 3, 4)), "");
  EXPECT_EQ(dbgGetErrorCount(), 0);
}

}  // namespace
