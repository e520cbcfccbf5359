// Tests of the fixup evaluator: terms, operators, the stack, bit-field
// patching with its range check and the messages of bad expressions, on a
// hand-made unit whose sections and symbols have known addresses.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzlink/output.h"
#include "kzobjbuild/objbuild.h"
#include "link_fixture.h"

namespace kzlink::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins encoded pieces in the order given, which is the order of evaluation: operands first, then
// their operator.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes op(uint8_t code) { return {code}; }
Bytes c(int32_t v) { return kzobj::expr_constant(v); }
// The byte after the code is 0 here and 1 in the signed constant of inline_; the 4 is the length,
// and the value follows with its highest byte first.
Bytes uc(uint32_t v) {  // an unsigned 4-byte constant
  return {OMF_FX_CONSTANT, 0, 4, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
// Must stay above kCases, which copies it: objects of one source file are initialised in the order
// of their definitions.
const Bytes kEnd = kzobj::expr_end();

// Counted in bits from the highest bit of the first byte. {0, 4} and {12, 12} together form a
// 16-bit field: storing 0x1234 puts 1 in the top half of byte 0 and 0x234 in the low half of byte
// 1 and in byte 2, leaving bits 4 to 11 alone.
struct Part {
  uint8_t offset, width;
};

struct FixupCase {
  const char* name;
  // Holds the addend too: the old content of the field is added to the value of the expression, as
  // in 0x1234 + 1 giving 0x1235.
  Bytes text;
  std::vector<Part> parts;
  Bytes expression;
  // With 0, shifting the unsigned 0x80000000 right by 4 gives 0x08000000; with 1 the same
  // expression is taken as signed and gives 0xF8000000.
  uint8_t check_mode;
  Bytes expected;
  // Compared whole, so the number of messages counts as well: an underflow is expected to report
  // the same line twice.
  std::string messages;
};

class FixupEval : public LinkTest, public ::testing::WithParamInterface<FixupCase> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    input_.path = "t.obj";
    // This unit: section 0 at 0x1000 (size 0x40) in output section P at
    // 0x0F00 (size 0x200); its references: _x (defined in another unit at
    // 0x2000 + 0x10), _c (a signed constant -2) and _u (undefined).
    LinkUnit& u = unit_;
    // The addresses differ between section and output section so that a mix-up shows: the output
    // section's address plus size is 0x1100, the section's address minus size 0xFC0.
    UnitSection& s = u.sections.emplace_back();
    s.run.address = 0x1000;
    s.size = 0x40;
    s.output = &out_;
    out_.run.address = 0x0F00;
    out_.size = 0x200;
    LinkUnit& other = module_.units.emplace_back();
    other.sections.emplace_back().run.address = 0x2000;
    defs_[0] = LinkSymbol{};
    defs_[0].kind = 0;
    defs_[0].flags = kSymbolDefinition;
    defs_[0].value = 0x10;
    defs_[0].module = &module_;
    defs_[0].name = "_x";
    defs_[1] = LinkSymbol{};
    // The value of this symbol comes from inline_ rather than from a section address. An addend of
    // 5 therefore ends up as 3.
    defs_[1].kind = 3;
    defs_[1].flags = kSymbolDefinition;
    defs_[1].inline_bytes = inline_;
    defs_[1].name = "_c";
    const char* names[] = {"_x", "_c", "_u"};
    for (int i = 0; i < 3; ++i) {
      refs_[i] = LinkSymbol{};
      refs_[i].name = names[i];
      // The position in refs is the number used by expr_extref: 0 is _x, 1 is _c, 2 is _u. The
      // null link is what makes _u undefined, and 9 lies outside the list.
      refs_[i].link = i < 2 ? &defs_[i] : nullptr;
      u.refs.push_back(&refs_[i]);
    }
  }

  // Runs one fixup over text (at section offset 0).
  std::string run(Bytes& text, const std::vector<Part>& parts, const Bytes& expr, uint8_t check_mode) {
    // A deque keeps its elements in place when it grows at the end. The terms point to each other,
    // so a vector that reallocates would leave dangling links.
    std::deque<OmfFixupTerm> terms;
    OmfFixupTerm* first = nullptr;
    // Points at the slot to fill next, first the head and then the next field of the last term, so
    // the terms keep the order of parts. With no parts the head stays null.
    OmfFixupTerm** link = &first;
    for (const Part& p : parts) {
      terms.push_back({nullptr, p.offset, p.width});
      *link = &terms.back();
      link = &terms.back().next;
    }
    OmfFixup fx{};
    fx.check_mode = check_mode;
    fx.terms = first;
    fx.line = 7;
    // Only the pointer is stored, so expr has to outlive the evaluation, as the caller's reference
    // does.
    fx.expr = expr.data();
    fx.expr_length = static_cast<uint32_t>(expr.size());
    OmfFixupRecord rec{1, &fx, nullptr};
    FixupContext ctx{&input_, &unit_, &unit_.sections[0], 4};
    // Patches text in place; the caller compares it afterwards.
    evaluate_fixups(ctx, 0, text.data(), static_cast<uint32_t>(text.size()), &rec);
    return messages();
  }

  LinkInput input_{};
  LinkModule module_;
  LinkUnit unit_;
  OutputSection out_;
  LinkSymbol defs_[2], refs_[3];
  // Signed constant of four bytes, 0xFFFFFFFE, that is -2.
  uint8_t inline_[6] = {1, 4, 0xFF, 0xFF, 0xFF, 0xFE};
};

TEST_P(FixupEval, PatchesTheField) {
  const FixupCase& fc = GetParam();
  // Works on a copy, since the parameter is const and the evaluation overwrites the bytes.
  Bytes text = fc.text;
  // Has to come before the comparison of the bytes, because this call does the patching.
  EXPECT_EQ(run(text, fc.parts, fc.expression, fc.check_mode), fc.messages);
  EXPECT_EQ(text, fc.expected);
}

// 0xFFF0 + 0x20 is 0x10010, or 65552. The field still receives the low 16 bits, 0x0010, along with
// the message.
const std::string k122 = "*** E0122L: Relocated value does not fit its field (65552)\n";

// A 16-bit field takes both -1 and 0xFFFF, while 32 bits wrap without a message. The 5-bit field
// holds 31 as its unsigned addend, so adding 0x20 reports 63. A failed division adds nothing and
// leaves the addend 7. Bit offset 0x13 from 0x0100 is byte 0x0102, bit 3. One unsigned operand
// makes a comparison unsigned, so -1 > 1 holds. A field outside the text leaves the bytes as they
// were.
const FixupCase kCases[] = {
    // Fields and the range check.
    {"overflow_16_bits", {0xFF, 0xF0}, {{0, 16}}, cat({c(0x20), kEnd}), 0, {0x00, 0x10}, k122},
    {"signed_minus_one_fits", {0, 0}, {{0, 16}}, cat({c(-1), kEnd}), 0, {0xFF, 0xFF}, ""},
    {"unsigned_top_fits", {0, 0}, {{0, 16}}, cat({uc(0xFFFF), kEnd}), 0, {0xFF, 0xFF}, ""},
    {"unsigned_minus_one_overflows", {0}, {{0, 8}}, cat({uc(0xFFFFFF00), kEnd}), 0, {0x00},
     "*** E0122L: Relocated value does not fit its field (-256)\n"},
    {"split_field_keeps_other_bits", {0x05, 0xA0, 0x00}, {{0, 4}, {12, 12}}, cat({c(0x1234), kEnd}), 0,
     {0x15, 0xA2, 0x34}, ""},
    {"addend_from_split_field", {0x15, 0xA2, 0x34}, {{0, 4}, {12, 12}}, cat({c(1), kEnd}), 0, {0x15, 0xA2, 0x35}, ""},
    {"thirty_two_bits_wrap", {0xFF, 0xFF, 0xFF, 0xFF}, {{0, 32}}, cat({c(2), kEnd}), 0, {0, 0, 0, 1}, ""},
    {"odd_bit_field", {0xFF, 0xFF}, {{3, 5}}, cat({c(0x20), kEnd}), 0, {0xFF, 0xFF},
     "*** E0122L: Relocated value does not fit its field (63)\n"},
    // Terms.
    {"section_plus_constant", {0, 0, 0, 4}, {{0, 32}}, cat({kzobj::expr_section(0), kEnd}), 0, {0, 0, 0x10, 0x04}, ""},
    {"output_section_address_and_size", {0, 0, 0, 0}, {{0, 32}},
     cat({{OMF_FX_OUT_SECTION_ADDR, 0, 0, 0, 0}, {OMF_FX_OUT_SECTION_SIZE, 0, 0, 0, 0}, op(OMF_FX_ADD), kEnd}), 0,
     {0, 0, 0x11, 0x00}, ""},
    {"current_section", {0, 0, 0, 0}, {{0, 32}},
     cat({op(OMF_FX_CUR_SECTION_ADDR), op(OMF_FX_CUR_SECTION_SIZE), op(OMF_FX_SUB), kEnd}), 0, {0, 0, 0x0F, 0xC0}, ""},
    {"no_group_size_is_zero", {0, 0}, {{0, 16}}, cat({op(OMF_FX_GROUP_SIZE), kEnd}), 0, {0, 0}, ""},
    {"no_group_address", {0, 0}, {{0, 16}}, cat({op(OMF_FX_GROUP_ADDR), kEnd}), 0, {0, 0},
     "*** E0214L: Illegal relocation information (t.obj)\n"},
    {"defined_symbol", {0, 0, 0, 0}, {{0, 32}}, cat({kzobj::expr_extref(0), kEnd}), 0, {0, 0, 0x20, 0x10}, ""},
    {"constant_symbol_is_signed", {0, 5}, {{0, 16}}, cat({kzobj::expr_extref(1), kEnd}), 0, {0, 3}, ""},
    {"undefined_symbol", {0, 0}, {{0, 16}}, cat({kzobj::expr_extref(2), kEnd}), 0, {0, 0},
     "*** E0105L: Undefined symbol (_u)\n"},
    {"reference_out_of_range", {0, 0}, {{0, 16}}, cat({kzobj::expr_extref(9), kEnd}), 0, {0, 0},
     "*** E0214L: Illegal relocation information (t.obj)\n"},
    {"bit_address", {0, 0}, {{0, 16}},
     cat({{OMF_FX_BIT_ADDR, 2, 0x01, 0x00, 1, 0x13}, op(OMF_FX_BIT_NUMBER), kEnd}), 0, {0, 3}, ""},
    {"bit_address_value", {0, 0}, {{0, 16}}, cat({{OMF_FX_BIT_ADDR, 2, 0x01, 0x00, 1, 0x13}, kEnd}), 0, {0x01, 0x02},
     ""},
    {"field_address", {0, 0}, {{0, 16}}, cat({op(OMF_FX_FIELD_ADDR), kEnd}), 0, {0, 0}, ""},
    // Operators.
    {"division_by_zero_keeps_addend", {0, 0, 0, 7}, {{0, 32}}, cat({c(5), c(0), op(OMF_FX_DIV), kEnd}), 0,
     {0, 0, 0, 7}, "*** E0250L: Division by zero in relocation\n"},
    {"remainder_by_zero", {0, 0, 0, 7}, {{0, 32}}, cat({c(5), c(0), op(OMF_FX_REM), kEnd}), 0, {0, 0, 0, 7},
     "*** E0250L: Division by zero in relocation\n"},
    {"signed_division", {0, 0, 0, 0}, {{0, 32}}, cat({c(-12), c(4), op(OMF_FX_DIV), kEnd}), 0,
     {0xFF, 0xFF, 0xFF, 0xFD}, ""},
    {"unsigned_division", {0, 0, 0, 0}, {{0, 32}}, cat({uc(0xFFFFFFF4), uc(4), op(OMF_FX_DIV), kEnd}), 0,
     {0x3F, 0xFF, 0xFF, 0xFD}, ""},
    {"arithmetic_right_shift", {0, 0, 0, 0}, {{0, 32}}, cat({c(-16), uc(2), op(OMF_FX_SHR), kEnd}), 0,
     {0xFF, 0xFF, 0xFF, 0xFC}, ""},
    {"logical_right_shift", {0, 0, 0, 0}, {{0, 32}}, cat({uc(0x80000000), uc(4), op(OMF_FX_SHR), kEnd}), 0,
     {0x08, 0, 0, 0}, ""},
    {"logical_shift_by_32_is_zero", {0, 0, 0, 0}, {{0, 32}}, cat({uc(0x80000000), uc(32), op(OMF_FX_SHR), kEnd}), 0,
     {0, 0, 0, 0}, ""},
    {"negative_count_shifts_the_other_way", {0, 0}, {{0, 16}}, cat({uc(0x10), c(-4), op(OMF_FX_SHL), kEnd}), 0,
     {0, 1}, ""},
    {"entry_signed_shift_is_arithmetic", {0, 0, 0, 0}, {{0, 32}}, cat({uc(0x80000000), uc(4), op(OMF_FX_SHR), kEnd}),
     1, {0xF8, 0, 0, 0}, ""},
    {"negate_is_signed", {0, 0}, {{0, 16}}, cat({uc(3), op(OMF_FX_NEG), kEnd}), 0, {0xFF, 0xFD}, ""},
    {"comparisons_unsigned", {0, 0}, {{0, 16}},
     cat({c(-1), uc(1), op(OMF_FX_GT), uc(2), uc(2), op(OMF_FX_LE), op(OMF_FX_ADD), kEnd}), 0, {0, 2}, ""},
    {"logic_and_bits", {0, 0}, {{0, 16}},
     cat({uc(0xF0F0), uc(0x0FF0), op(OMF_FX_AND), uc(0x0001), op(OMF_FX_OR), uc(0x0101), op(OMF_FX_XOR), kEnd}), 0,
     {0x01, 0xF0}, ""},
    {"high_and_low_bits", {0, 0, 0, 0}, {{0, 32}},
     cat({uc(0x12345678), {OMF_FX_HIGH_BITS, 16}, uc(0x12345678), {OMF_FX_LOW_BITS, 8}, op(OMF_FX_ADD), kEnd}), 0,
     {0, 0, 0x12, 0xAC}, ""},
    {"byte_selectors", {0, 0}, {{0, 16}},
     cat({uc(0x1234), op(OMF_FX_BYTE1), uc(0x1234), op(OMF_FX_BYTE0), op(OMF_FX_SUB), kEnd}), 0, {0xFF, 0xDE}, ""},
    {"not_and_logical_not", {0, 0}, {{0, 16}}, cat({uc(0xFFFF0000), op(OMF_FX_NOT), uc(0), op(OMF_FX_LNOT), op(OMF_FX_ADD), kEnd}),
     0, {0, 0}, "*** E0122L: Relocated value does not fit its field (65536)\n"},
    // Bad expressions.
    {"stack_underflow", {0, 0}, {{0, 16}}, cat({op(OMF_FX_ADD), kEnd}), 0, {0, 0},
     "*** E0138L: Illegal file format (t.obj)\n*** E0138L: Illegal file format (t.obj)\n"},
    {"unknown_term", {0, 0}, {{0, 16}}, cat({op(0x0B), c(1), kEnd}), 0, {0, 1},
     "*** E0214L: Illegal relocation information (t.obj)\n"},
    {"unknown_operator", {0, 0}, {{0, 16}}, cat({c(1), op(0x60), kEnd}), 0, {0, 1},
     "*** E0214L: Illegal relocation information (t.obj)\n"},
    {"bytes_after_end", {0, 0}, {{0, 16}}, cat({c(1), kEnd, c(2)}), 0, {0, 1},
     "*** E0138L: Illegal file format (t.obj)\n"},
    {"truncated_constant", {0, 0}, {{0, 16}}, Bytes{OMF_FX_CONSTANT, 0, 4, 1}, 0, {0, 0},
     "*** E0138L: Illegal file format (t.obj)\n*** E0138L: Illegal file format (t.obj)\n"},
    {"field_outside_text", {0, 0}, {{8, 16}}, cat({c(1), kEnd}), 0, {0, 0},
     "*** E0138L: Illegal file format (t.obj)\n"},
};

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Terms, FixupEval, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FixupCase>& i) { return std::string(i.param.name); });

// Section and external numbers grow from two bytes to four: 00 00 02 becomes 00 00 00 00 02.
// Constants, the bit address, the operator with its count byte and the plain operators are copied
// unchanged.
TEST(FixupExpression, GenerationOneOperandsAreWidened) {
  const Bytes in = {0x00, 0x00, 0x02,                  // section 2
                    0x02, 0x01, 0x00,                  // external 256
                    0x03, 0x01, 0x02, 0xFF, 0xFE,      // constant -2
                    0x0A, 1, 0x10, 1, 0x03,            // bit address
                    0x40, 16, 0x20, 0x01, 0x07, 0xFF};
  const Bytes want = {0x00, 0, 0, 0x00, 0x02, 0x02, 0, 0, 0x01, 0x00, 0x03, 0x01, 0x02, 0xFF, 0xFE,
                      0x0A, 1,    0x10, 1,    0x03, 0x40, 16, 0x20, 0x01, 0x07, 0xFF};
  std::vector<uint8_t> out;
  ASSERT_TRUE(widen_fixup_expression(in.data(), static_cast<uint32_t>(in.size()), out));
  EXPECT_EQ(out, want);
  const Bytes bad = {0x01, 0x60, 0xFF};
  EXPECT_FALSE(widen_fixup_expression(bad.data(), static_cast<uint32_t>(bad.size()), out));
  // A section code with one of its two operand bytes, which must be refused rather than read past
  // the end.
  const Bytes cut = {0x00, 0x01};
  EXPECT_FALSE(widen_fixup_expression(cut.data(), static_cast<uint32_t>(cut.size()), out));
}

}  // namespace
}  // namespace kzlink::testing
