// Keyword operands of the listing-control directives (.DEBUG, .FORM,
// .LIST): the keyword tables and the shared reader that checks one keyword
// against a table and against the keywords the statement gave before it.
#pragma once

#include <cstdint>

#include "kzasm/token.h"

namespace kzasm {

// The first operand token after the directive name.
inline const Token* first_operand() {
  const Token* t = TOKcurrent();
  if (t->kind == kTokBlank) t = TOKnext();
  return t;
}

// A keyword row. The mask's low byte holds the keyword's group bit
// (keywords of one group exclude each other), bits 16-23 hold it when the
// keyword turns something on and bits 24-31 when it turns something off.
// The item's low byte is the source setting item; kKeywordNeedsValue says
// that the keyword must be followed by "=" and a value.
struct FeKeyword {
  const char* name;  // upper case; null ends a table
  uint32_t mask;
  uint32_t item;
};
inline constexpr uint32_t kKeywordNeedsValue = 0x100;
inline constexpr uint32_t kKeywordOnBits = 0x00FF0000;
inline constexpr uint32_t kKeywordOffBits = 0xFF000000;

// The tables of .DEBUG (ON, OFF), .FORM (LIN, COL) and .LIST.
extern const FeKeyword kDebugKeywords[];
extern const FeKeyword kFormKeywords[];
extern const FeKeyword kListKeywords[];

// Checks the keyword operand at token against table: the row index, or -1
// after reporting 548 (end of line or comma), 534 (not a name), 542
// (unknown keyword), 554 (a keyword sharing a mask bit with given) or 553
// ("=" missing after a keyword that needs a value). On success the current
// token is the keyword, or the "=" after a keyword that needs a value; on
// failure the caller skips to the next comma.
int FEkeyword_operand(const FeKeyword* table, const Token* token, uint32_t given);

}  // namespace kzasm
