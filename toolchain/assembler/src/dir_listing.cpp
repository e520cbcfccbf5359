// The listing directives of the front end: .TITLE, .HEADING, .SUBHEADING,
// .FORM, .LIST, .PAGE and .SPACE. They set the source settings the listing
// reads and leave the directive records (21 to 27) whose values the
// statement pass settles and the listing walk applies again in source order.
#include <cstring>
#include <string>

#include "fe_keyword.h"
#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/options.h"
#include "kzasm/stmt.h"
#include "kzasm/text.h"
#include "kzasm/token.h"
#include "lst_internal.h"

namespace kzasm {

namespace {

constexpr size_t kTitleMax = 60;

// The tokens to the end of the line joined into one text: a string gives
// its characters with escapes processed, any other token its text; leading
// blanks and the blanks that end the line are dropped. Cut at 60 characters
// (the rest of the line is skipped).
std::string joined_text() {
  TOKset_skip_blanks(false);
  std::string text;
  for (const Token* t = TOKnext(); t->kind != kTokEnd; t = TOKnext()) {
    if (t->kind == kTokString) {
      const uint32_t n = TOKstring_copy(nullptr, 0, *t);
      const char* s = TXTstr(t->text);
      std::string bytes(n + 1, '\0');
      bytes.resize(TOKunescape(bytes.data(), s + 1, n));
      text += bytes;
    } else if (t->kind == kTokBlank) {
      if (!text.empty()) text += ' ';
    } else {
      text += TXTstr(t->text);
    }
    if (text.size() > kTitleMax) {
      // A cut text keeps its 60 characters, a blank at the cut included.
      text.resize(kTitleMax);
      TOKskip_line();
      TOKset_skip_blanks(true);
      return text;
    }
  }
  TOKset_skip_blanks(true);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Parser message of a failed expression (or one that uses SIZEOF).
bool expression(ExprRecord** e, uint32_t flags) {
  const int rc = FEoperand_value(e, flags);
  if (rc == 0 && EXPRcheck_sizeof() == 0) return true;
  FEreport(EXPRmessage_for(rc != 0 ? rc : kExprErrSizeofAbs), 2, EXPRtext());
  EXPRfree(*e);
  *e = nullptr;
  return false;
}

// After a keyword operand that failed: on silently to the next comma
// (an empty item already stands on it).
void skip_failed_item() {
  const uint32_t k = TOKcurrent()->kind;
  if (k != ',' && k != kTokEnd) TOKskip_to_comma();
}

}  // namespace

void DIRtitle() {
  const uint8_t code = FEdirective_code();
  if (code == kRowTitle && g_src[kSrcTitle].specified) {
    FEreport(536, 2, ".TITLE");
    STMplaceholder(false);
    TOKskip_line();
    return;
  }
  const std::string text = joined_text();
  if (code == kRowTitle) {
    AMopt_setstr(kSourceSettingTable, kSrcTitle, text.c_str());
    STMdirective(22, 0);
    return;
  }
  DirectiveRecord* d = STMdirective(code == kRowHeading ? 23 : 24, 0);
  STMset_directive_text(d, text.c_str());
}

void DIRform() {
  ExprRecord* value[2] = {nullptr, nullptr};
  uint32_t given = 0;
  bool accepted = false;
  const Token* t = first_operand();
  for (;;) {
    const int row = FEkeyword_operand(kFormKeywords, t, given);
    if (row < 0) {
      skip_failed_item();
    } else {
      given |= kFormKeywords[row].mask;
      // The reader stands on the "="; the expression leaves it on the
      // comma or the end of the line.
      ExprRecord* e = nullptr;
      if (expression(&e, 0x11)) {
        const uint32_t slot = (kFormKeywords[row].item & 0xFF) == kSrcFormLines ? 0 : 1;
        EXPRfree(value[slot]);
        value[slot] = e;
        accepted = true;
      }
    }
    if (TOKcurrent()->kind != ',') break;
    t = TOKnext();
  }
  if (!accepted) {
    STMplaceholder(false);
    return;
  }
  DirectiveRecord* d = STMdirective(21, 0);
  d->field[0] = reinterpret_cast<uintptr_t>(value[0]);
  d->field[1] = reinterpret_cast<uintptr_t>(value[1]);
}

void DIRlist() {
  uint32_t mask = 0;
  bool accepted = false;
  const Token* t = first_operand();
  for (;;) {
    const int row = FEkeyword_operand(kListKeywords, t, mask);
    if (row < 0) {
      skip_failed_item();
    } else {
      const FeKeyword& k = kListKeywords[row];
      OptionSlot& s = g_src[k.item & 0xFF];
      s.specified = 1;
      s.value = (k.mask & kKeywordOnBits) ? 1 : 0;
      mask |= k.mask;
      accepted = true;
      TOKskip_to_comma_warn();
    }
    if (TOKcurrent()->kind != ',') break;
    t = TOKnext();
  }
  if (!accepted) {
    STMplaceholder(false);
    return;
  }
  DirectiveRecord* d = STMdirective(25, 0);
  d->field[0] = mask;
}

void DIRpage() {
  if (TOKcurrent()->kind != kTokEnd) TOKskip_line_warn();
  STMdirective(26, 0);
}

void DIRspace() {
  TOKrewind(10);
  ExprRecord* e = nullptr;
  if (!expression(&e, 0x22)) {
    STMplaceholder(false);
    return;
  }
  DirectiveRecord* d = STMdirective(27, 0);
  d->field[0] = reinterpret_cast<uintptr_t>(e);
}

}  // namespace kzasm
