// The output side of the link: -fill areas and -cs check sums, the fixup
// evaluator, the relocation walk over each input's text, and the writer of
// the load module with its merged text blocks. write_load_module runs them
// in order once allocation is done; the pieces are callable alone for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzlink {

struct LinkInput;
struct LinkModule;
struct LinkUnit;
struct UnitSection;

// ---- Fill areas and check sums --------------------------------------------------

// One -fill option.
struct FillArea {
  uint32_t start = 0, end = 0;  // inclusive
  uint32_t value = 0;
  uint8_t unit_bits = 8;        // 8, 16 or 32
  bool little_endian = false;
};

enum : uint8_t { kSum16 = 0, kSum32 = 1, kCrc16 = 2, kCrc32 = 3 };

struct CheckSumRange {
  uint32_t start, end;  // inclusive
};

// One -cs option and, after compute_check_sums, its result.
struct CheckSum {
  std::vector<CheckSumRange> ranges;
  uint8_t kind = kSum16;
  uint32_t parameter = 0;  // SUM: 0 plain, 1 one's, 2 two's complement; CRC: polynomial
  uint32_t initial = 0;
  bool reflect = false;
  uint32_t final_xor = 0;
  uint8_t fill = 0xFF;
  bool store = false;
  uint32_t address = 0;
  bool little_endian = false;
  uint32_t result = 0;
};

// Width of a check sum's result in bytes: 2 or 4.
inline uint32_t check_sum_width(const CheckSum& c) { return c.kind == kSum16 || c.kind == kCrc16 ? 2 : 4; }

// Read the value of -fill and -cs (the text after the option) into
// g_link.opt.fill_areas and g_link.opt.check_sums; option_text names the
// option in messages. False after a message (the entry is not added).
bool parse_fill_option(const char* value, const std::string& option_text);
bool parse_check_sum_option(const char* value, const std::string& option_text);

// A running check sum over bytes fed in address order.
class CheckSumEngine {
 public:
  explicit CheckSumEngine(const CheckSum& c);
  void feed(const uint8_t* bytes, size_t count);
  void end_range();       // CRC16 cuts its value to 16 bits after each range
  uint32_t result() const;

 private:
  const CheckSum& c_;
  uint32_t width_;
  uint32_t table_[256];
  uint32_t value_ = 0;
  uint32_t sum_ = 0;
};

// Produces the image bytes of [start, start + count) into out (count bytes);
// bytes that the image does not hold are 0.
using ImageReader = void (*)(void* context, uint32_t start, uint32_t count, uint8_t* out);
// Computes every check sum's result, reading the ranges through reader in
// windows of bounded size.
void compute_check_sums(std::vector<CheckSum>& sums, ImageReader reader, void* context);

// ---- Fixups ---------------------------------------------------------------------------

// What the evaluator of one text block needs to know.
struct FixupContext {
  LinkInput* input = nullptr;   // for messages
  LinkUnit* unit = nullptr;
  UnitSection* section = nullptr;  // the section of the text block
  uint32_t index_width = 4;     // 4 for format versions 2 and 3, else 2
};

// Patches text (the bytes of a text record at section offset text_offset)
// with the fixup entries of a decoded fixup record (an OmfFixupRecord).
void evaluate_fixups(const FixupContext& ctx, uint32_t text_offset, uint8_t* text, uint32_t count,
                     const void* fixup_record);

// Rewrites a generation-1 fixup expression to generation-2 form (2-byte
// index operands widened to 4). False for a byte that is neither a term
// nor an operator, or an operand cut short.
bool widen_fixup_expression(const uint8_t* expr, uint32_t length, std::vector<uint8_t>& out);

// ---- Text pieces and the merged image ------------------------------------------------

// A piece of absolute text: patched input text, or a generated block (its
// bytes produced from a pattern, so that huge fill areas take no memory).
struct TextPiece {
  uint32_t unit = 0, section = 0, source = 0;
  uint32_t sequence = 0;
  uint32_t address = 0;         // absolute, first byte
  uint32_t last = 0;            // absolute, last byte
  uint32_t section_address = 0;
  uint32_t alignment = 0;
  uint8_t attributes = 0;       // 8 R, 4 W
  std::vector<uint8_t> bytes;   // empty for a pattern piece
  bool pattern = false;         // generated: byte at x = pattern_bytes[x % 4]
  uint8_t pattern_bytes[4] = {0, 0, 0, 0};
  uint32_t block = 0;           // the merged block it went into
};

// A merged block of the absolute text: [start, end], its first piece's
// numbers, and the pieces it holds in sequence order.
struct TextBlock {
  uint32_t start = 0, end = 0;
  uint32_t unit = 0, section = 0, source = 0;
  uint32_t section_address = 0;
  std::vector<const TextPiece*> pieces;  // in sequence order
  // Stored check sums: address and bytes, laid over the pieces.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> patches;
  uint64_t length() const { return static_cast<uint64_t>(end) - start + 1; }
};

// Sorts the pieces by address, unit and section, and joins them into
// blocks; generated says whether -fill or -cs is in effect.
std::vector<TextBlock> merge_text_pieces(std::vector<TextPiece>& pieces, bool generated);
// Renders bytes [from, from + count) of a block (within it) into out: the
// pad byte, then the pieces in sequence order, then the patches.
void render_block(const TextBlock& b, uint32_t from, uint32_t count, uint8_t pad, uint8_t* out);
// Stores each stored check sum into the block that holds its field; false
// (after a message) when no single block holds one.
bool store_check_sums(std::vector<TextBlock>& blocks, const std::vector<CheckSum>& sums);

// ---- Relocation and the load module ---------------------------------------------------

// Writes the load module into g_link.load_module and sets
// g_link.load_module_complete when it is complete.
void write_load_module();

}  // namespace kzlink
