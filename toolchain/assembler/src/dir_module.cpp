// The module directives .DEBUG (debug information on or off from here on)
// and .LIBRARY (a library the linker is to search, carried in the object's
// library list).
#include "fe_directives.h"
#include "fe_keyword.h"

#include "kzasm/fe.h"
#include "kzasm/options.h"
#include "kzasm/stmt.h"
#include "kzasm/token.h"

namespace kzasm {

void DIRdebug() {
  const int row = FEkeyword_operand(kDebugKeywords, first_operand(), 0);
  if (row < 0) {
    TOKskip_line();
    STMplaceholder(false);
    return;
  }
  const uint32_t on = (kDebugKeywords[row].mask & kKeywordOnBits) ? 1 : 0;
  AMopt_debug(on);
  TOKskip_line_warn();
  DirectiveRecord* d = STMdirective(20, 0);
  d->field[0] = on;
}

void DIRlibrary() {
  const Token* t = first_operand();
  if (t->kind == kTokEnd) {
    FEreport(567, 2, nullptr);
    STMplaceholder(false);
    return;
  }
  if (t->kind != kTokString) {
    FEreport(534, 2, TXTstr(t->text));
    TOKskip_line();
    STMplaceholder(false);
    return;
  }
  // The characters between the quotes as written: no escapes.
  TextObject name;
  TXTinit(name, 64);
  TOKstring_text(name, *t);
  AMopt_addlist(kSourceSettingTable, 13, TXTstr(name));
  TXTfree(name);
  STMdirective(28, 0);
  TOKskip_line_warn();
}

}  // namespace kzasm
