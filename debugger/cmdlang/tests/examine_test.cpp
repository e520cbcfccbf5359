// EXAMINE and SHOW MEMORY over symbol tables built in memory and the fake
// back-end's memory.
#include <deque>

#include "table_builder.h"
#include "handler_fixture.h"

namespace {

constexpr uint32_t kInt = 0x80000003u, kChar = 0x8000000Eu, kUChar = 0x80000002u;

// Both tests in the hierarchy read the same picture: symbols give each variable an address and a
// type, and the pokes put big-endian bytes there, so 0, 0, 0, 12 at 0x2000 reads as 12 for g.
// Moving a symbol or changing an offset means moving its bytes as well.
class ExamineTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    TableBuilder& t = tables_;
    t.name(0, "main");
    SymbolNode* pointTag = t.add(0, 4, 0, "point", 0, 0x10);
    TypeNode* point = point_ = t.type(0x10, 1, 8, pointTag);
    pointTag->size = 8;
    t.member(point, "x", 0, kInt);
    t.member(point, "y", 4, kInt);
    // Shares offset 4 with y, yet the expected text for b shows just x and y: the display has to
    // drop this member by name.
    t.member(point, "__vptr", 4, kInt);
    SymbolNode* boxTag = t.add(0, 4, 0, "box", 0, 0x11);
    TypeNode* box = t.type(0x11, 1, 12, boxTag);
    boxTag->size = 12;
    t.member(box, "id", 0, kInt);
    // At offset 4 in box, so b.in.y lies at 0x2010 + 4 + 4 = 0x2018, where the bytes FF FF FF FD
    // give -3.
    SymbolNode* in = t.member(box, "in", 4, 0x10, point);
    in->size = 8;
    SymbolNode* colourTag = t.add(0, 4, 0, "colour", 0, 0x12);
    TypeNode* colour = t.type(0x12, 3, 4, colourTag);
    t.member(colour, "red", 0);
    t.member(colour, "green", 1);

    t.add(0, 0, 2, "f", 0x2100, kInt);
    t.add(0, 1, 2, "g", 0x2000, kInt);
    SymbolNode* b = t.add(0, 1, 2, "b", 0x2010, 0x11);
    b->type = box;
    b->size = 12;
    t.add(0, 1, 2, "c", 0x2020, kChar)->size = 1;
    t.add(0, 1, 2, "q", 0x2021, kChar)->size = 1;
    SymbolNode* name = t.add(0, 1, 2, "name", 0x2030, kChar);
    name->size = 1;
    // Four elements of one byte, with no terminator in memory. The 'X' poked right after them must
    // not be shown, which proves that the array bound ends the text.
    name->derived = chain(array(1, 4));
    SymbolNode* a = t.add(0, 1, 2, "a", 0x2040, kInt);
    a->derived = chain(array(4, 3));
    SymbolNode* s = t.add(0, 1, 2, "s", 0x2050, kUChar);
    s->size = 1;
    // The pointer cell holds 0x2060, so EXAMINE s prints that address and then the string stored
    // there, up to its zero byte.
    s->derived = chain(pointer());
    SymbolNode* e = t.add(0, 1, 2, "e", 0x2054, 0x12);
    e->type = colour;
    t.section(0, 0x2000, 0x2FFF);
    t.install();
    t.setCurrent(0, nullptr);

    fake.Poke(0x2000, {0, 0, 0, 12});
    fake.Poke(0x2010, {0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFD});
    fake.Poke(0x2020, {7, '"'});
    fake.Poke(0x2030, {'a', 'b', 'c', 'd', 'X'});
    fake.Poke(0x2040, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3});
    fake.Poke(0x2050, {0, 0, 0x20, 0x60, 0, 0, 0, 1});
    fake.Poke(0x2060, {'h', 'i', '\n', 0});
  }
  // The stride goes into bound and the element count into a separate dimension entry. The count is
  // pushed first because the step keeps a pointer to it.
  DerivedStep* array(uint32_t stride, uint32_t n) {
    dims_.push_back(n);
    DerivedStep& s = steps_.emplace_back();
    s.bound = stride;
    s.dimensionCount = 1;
    s.dimensions = &dims_.back();
    return &s;
  }
  DerivedStep* pointer() {
    DerivedStep& s = steps_.emplace_back();
    s.attribute = 0x88;
    return &s;
  }
  DerivedChain* chain(DerivedStep* first) {
    DerivedChain& c = chains_.emplace_back();
    c.stepCount = 1;
    c.first = first;
    return &c;
  }
  TableBuilder tables_{1};
  TypeNode* point_ = nullptr;
  // Deques, because steps, chains and dimensions point at one another by address: appending to a
  // deque leaves references to existing elements valid, while a growing vector could move them.
  std::deque<DerivedStep> steps_;
  std::deque<DerivedChain> chains_;
  std::deque<uint32_t> dims_;
};

// Hexadecimal shows the raw bits and decimal the signed value, so one field gives H'FFFFFFFD and
// -D'3. With /ADDRESS, a symbol prints its address in 8 digits, but a computed 1+2 prints as a
// 16-digit value.
TEST_F(ExamineTest, ValuesByType) {
  const struct {
    const char* line;
    const char* want;
  } cases[] = {
      {"EXAMINE /DECIMAL g", "g = D'12\n"},
      {"EXAMINE g", "g = H'0000000C\n"},
      {"EXAMINE /ADDRESS g", "g = H'00002000 (Address)\n"},
      {"EXAMINE /ADDRESS f", "f = H'00002100 (Address)\n"},
      {"EXAMINE /ADDRESS 1+2", "1+2 = H'0000000000000003 (Value)\n"},
      {"EXAMINE c, q", "c = '\\x07'\nq = '\\\"'\n"},
      {"EXAMINE name", "name = \"abcd\"\n"},
      {"EXAMINE /DECIMAL a", "a[0] = D'1\na[1] = D'2\na[2] = D'3\n"},
      {"EXAMINE s", "s = H'00002060 \"hi\\n\"\n"},
      {"EXAMINE e", "e = green\n"},
      {"EXAMINE /DECIMAL b",
       "b = {\n    id = D'1\n    in = {\n        x = D'2\n        y = -D'3\n    }\n}\n"},
      {"EXAMINE b.in.y", "b.in.y = H'FFFFFFFD\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(out(c.line), c.want) << c.line;
  // Must follow the loop, which needs e to be 1 (green). No member of colour has the value 9, so
  // the number is printed instead of a name.
  fake.Poke(0x2054, {0, 0, 0, 9});
  EXPECT_EQ(out("EXAMINE /DECIMAL e"), "e = D'9\n");
  EXPECT_EQ(run("EXAMINE nosuch"), "error 17");
}

// The commands depend on their order. Without an operand, the display moves on to the next item
// and keeps the unit; "." repeats the last item, so 2004 appears twice.
TEST_F(ExamineTest, ShowMemoryAndTheCursor) {
  EXPECT_EQ(out("SHOW MEMORY /WORD 2000"), "00002000 = H'0000000C\n");
  EXPECT_EQ(out("SHOW MEMORY"), "00002004 = H'00000000\n");
  EXPECT_EQ(out("SHOW MEMORY ."), "00002004 = H'00000000\n");
  // The range end is inclusive: 2018..201B covers two halfwords, FFFF and FFFD.
  EXPECT_EQ(out("SHOW MEMORY /DECIMAL /HALFWORD 2018..201B"), "00002018 = -D'1\n0000201A = -D'3\n");
  EXPECT_EQ(out("SHOW MEMORY /STRING 2060"), "00002060 = \"hi\\n\"\n");
  EXPECT_EQ(out("SHOW MEMORY /ASCII 2020..2021"), "00002020 = '\\x07'\n00002021 = '\\\"'\n");
  EXPECT_EQ(out("SHOW MEMORY 2030, 2031"), "00002030 = H'61\n00002031 = H'62\n");
  // The number after "..+" is a count, so this shows bits 5, 6 and 7.
  EXPECT_EQ(out("SHOW MEMORY /BIT 2000:5..+3"), "00002000:5 = 0\n00002000:6 = 0\n00002000:7 = 0\n");
  // Bit 0 is the least significant: the byte at 2003 is 12, binary 00001100, so bits 2 and 3 are
  // set.
  EXPECT_EQ(out("SHOW MEMORY /BIT 2003:2"), "00002003:2 = 1\n");
  EXPECT_EQ(out("SHOW MEMORY"), "00002003:3 = 1\n");
  fake.Map(0xFFFFFF00, 0xFFFFFFFF);
  // The step after FFFFFFFC would wrap to 0 in 32 bits, so the walk has to stop at the last word.
  EXPECT_EQ(out("SHOW MEMORY /WORD FFFFFFF8..FFFFFFFF"), "FFFFFFF8 = H'00000000\nFFFFFFFC = H'00000000\n");
  // At the last bit of the address space the cursor stays, as it does for words.
  EXPECT_EQ(out("SHOW MEMORY /BIT FFFFFFFF:7"), "FFFFFFFF:7 = 0\n");
  EXPECT_EQ(out("SHOW MEMORY"), "FFFFFFFF:7 = 0\n");
  // After bit 7 comes bit 0 of the next byte.
  EXPECT_EQ(out("SHOW MEMORY /BIT FFFFFFFE:7..+2"), "FFFFFFFE:7 = 0\nFFFFFFFF:0 = 0\n");
  EXPECT_EQ(run("SHOW MEMORY 10000"), "error 267");
}

// C++ classes and anonymous parts: base-class parts the base list shows
// (a base sub-object, a base behind a virtual-base pointer), members of
// anonymous parts under the part's type name, and a pointer to a bit.
class ExamineClassTest : public ExamineTest {
 protected:
  // The base SetUp runs first, since the types added here use point_ and go into the same table;
  // the second install follows these additions.
  void SetUp() override {
    ExamineTest::SetUp();
    TableBuilder& t = tables_;
    SymbolNode* vTag = t.add(0, 4, 0, "V", 0, 0x20);
    TypeNode* v = t.type(0x20, 4, 4, vTag);
    t.member(v, "v", 0, kInt);
    SymbolNode* bTag = t.add(0, 4, 0, "B", 0, 0x21);
    TypeNode* b = t.type(0x21, 4, 4, bTag);
    t.member(b, "bx", 0, kInt);
    SymbolNode* dTag = t.add(0, 4, 0, "D", 0, 0x22);
    TypeNode* d = t.type(0x22, 4, 16, dTag);
    t.member(d, "__b_B", 0, 0x21, b);
    // Holds an address, not the base itself: the cell at 0x2074 contains 0x2090, where v is 9. The
    // display follows it and prints the part as V, in the same form as the embedded B.
    t.member(d, "__p_V", 4, 0x20, v)->derived = chain(pointer());
    t.member(d, "__b_Z", 8, kInt);  // names no base: hidden
    t.member(d, "d", 8, kInt);
    // Its bytes are poked as 0xEE, so a value from here would stand out in the output.
    t.member(d, "__vptr", 12, kInt);
    t.base(d, b, 0, 1, 0);
    t.base(d, v, 1, 1, 0);
    SymbolNode* dd = t.add(0, 1, 2, "dd", 0x2070, 0x22);
    dd->type = d;
    dd->size = 16;

    // struct { int k; union u { int i; char c; }; struct { int z; int arr[2]; struct point pt; }; }
    SymbolNode* uTag = t.add(0, 4, 0, "u", 0, 0x24);
    TypeNode* u = t.type(0x24, 2, 4, uTag);
    t.member(u, "i", 0, kInt);
    // Overlaps i: the bytes 41 42 43 44 read as 1094861636 for i, and the first of them as 'A' for
    // c.
    t.member(u, "c", 0, kChar)->size = 1;
    // Built without a tag, so its members print under their bare names (z, arr, pt), while those
    // of u get the "u." prefix.
    TypeNode* part = t.type(0x25, 1, 20, nullptr);
    t.member(part, "z", 0, kInt);
    t.member(part, "arr", 4, kInt)->derived = chain(array(4, 2));
    t.member(part, "pt", 12, 0x10, point_)->size = 8;
    SymbolNode* wTag = t.add(0, 4, 0, "w", 0, 0x23);
    TypeNode* w = t.type(0x23, 1, 28, wTag);
    t.member(w, "k", 0, kInt);
    t.member(w, "", 4, 0x24, u);
    t.member(w, "", 8, 0x25, part);
    SymbolNode* ww = t.add(0, 1, 2, "ww", 0x20A0, 0x23);
    ww->type = w;
    ww->size = 28;

    SymbolNode* bp = t.add(0, 9, 2, "bp", 0x20C0, kInt);
    // This number appears after the colon in H'00002000:3; the memory at 0x20C0 supplies just the
    // address.
    bp->size2 = 3;
    bp->derived = chain(pointer());
    t.install();
    t.setCurrent(0, nullptr);

    fake.Poke(0x2070, {0, 0, 0, 5, 0, 0, 0x20, 0x90, 0, 0, 0, 7, 0xEE, 0xEE, 0xEE, 0xEE});
    fake.Poke(0x2090, {0, 0, 0, 9});
    fake.Poke(0x20A0, {0, 0, 0, 1, 0x41, 0x42, 0x43, 0x44, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7});
    fake.Poke(0x20C0, {0, 0, 0x20, 0});
  }
};

TEST_F(ExamineClassTest, BasePartsAnonymousPartsAndBitPointers) {
  EXPECT_EQ(out("EXAMINE /DECIMAL dd"),
            "dd = {\n    B = {\n        bx = D'5\n    }\n    V = {\n        v = D'9\n    }\n    d = D'7\n}\n");
  EXPECT_EQ(out("EXAMINE /DECIMAL ww"),
            "ww = {\n    k = D'1\n    u.i = D'1094861636\n    u.c = 'A'\n    z = D'3\n    arr[0] = D'4\n"
            "    arr[1] = D'5\n    pt = {\n        x = D'6\n        y = D'7\n    }\n}\n");
  EXPECT_EQ(out("EXAMINE bp"), "bp = H'00002000:3\n");
  // A virtual-base pointer into unreadable memory ends the command with the
  // read error; the lines written before stay.
  fake.Poke(0x2074, {0x00, 0x10, 0, 0});
  // Drops the lines of the earlier commands, so that take() below returns the output of the
  // failing command alone.
  core.lines.clear();
  EXPECT_NE(run("EXAMINE /DECIMAL dd"), "");
  EXPECT_EQ(core.take(), "dd = {\n    B = {\n        bx = D'5\n    }\n    V = {\n");
}

}  // namespace
