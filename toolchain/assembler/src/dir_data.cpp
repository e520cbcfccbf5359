// The data directives (.DATA family, .DATAB, .SDATA/.ASCII, .SDATAB) and
// the module and listing directives (.PROGRAM, titles, .FORM, .LIST,
// .PAGE, .SPACE, .DEBUG, .LIBRARY).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "fe_directives.h"
#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/options.h"
#include "kzasm/real.h"
#include "kzasm/runtime.h"
#include "kzasm/stmt.h"
#include "kzasm/token.h"

namespace kzasm {

namespace {

ExprRecord* value_or_zero(uint32_t flags, uint32_t operand) {
  ExprRecord* e = nullptr;
  const int rc = FEoperand_value(&e, flags);
  if (rc != 0) {
    FEreport_operand(EXPRmessage_for(rc), 2, operand);
    EXPRfree(e);
    e = nullptr;
    EXPRmake_value(&e, 0);
  }
  return e;
}

FeValue* new_value() { return new (MEMpool_alloc(sizeof(FeValue))) FeValue{}; }

// A string operand: its bytes after escape processing; the reader stops at
// the comma or the end of the line.
FeValue* string_operand(uint32_t operand) {
  FeValue* v = new_value();
  const Token* t = TOKnext();
  if (t->kind == kTokString) {
    TextObject text;
    TXTinit(text, 64);
    TOKstring_text(text, *t);
    const char* s = TXTstr(text);
    const uint32_t n = static_cast<uint32_t>(std::strlen(s));
    v->bytes = static_cast<uint8_t*>(MEMpool_alloc(n + 1));
    v->length = TOKunescape(reinterpret_cast<char*>(v->bytes), s, n);
    TXTfree(text);
    t = TOKnext();
    if (t->kind != ',' && t->kind != kTokEnd) TOKskip_to_comma_warn();
  } else {
    FEreport_operand(534, 2, operand);
    if (t->kind != ',' && t->kind != kTokEnd) TOKskip_to_comma();
  }
  return v;
}

// The count of a repeat directive; null after a reported failure.
ExprRecord* repeat_count() {
  ExprRecord* e = nullptr;
  const int rc = EXPRparse(&e, 0);
  if (rc != 0) {
    FEreport_operand(EXPRmessage_for(rc), 2, 1);
    EXPRfree(e);
    TOKskip_line();
    return nullptr;
  }
  if (EXPRcheck_sizeof() != 0) {
    FEreport_operand(EXPRmessage_for(kExprErrSizeofAbs), 2, 1);
    EXPRfree(e);
    TOKskip_line();
    return nullptr;
  }
  // A 64-bit count (read as such where the unit is longer than 4 bytes)
  // stands for its low word.
  if (e && e->items && e->items[0].last && e->items[0].kind == kItemConst64) {
    if (e->items[0].w[2] != 0) {
      FEreport_operand(541, 2, 1);
      EXPRfree(e);
      TOKskip_line();
      return nullptr;
    }
    const uint32_t low = e->items[0].w[1];
    EXPRfree(e);
    e = nullptr;
    EXPRmake_value(&e, low);
  }
  const Token* t = TOKcurrent();
  if (t->kind != ',' && t->kind != kTokEnd) t = TOKskip_to_comma_warn();
  if (t->kind != ',') {
    FEreport(567, 2, nullptr);
    EXPRfree(e);
    return nullptr;
  }
  return e;
}

// A floating operand in the size kind: its bytes (4, 8 or 12); the reader
// stops at the comma or the end of the line.
FeValue* float_operand(uint32_t size_kind, uint32_t operand) {
  FeValue* v = new_value();
  const uint32_t n = FEsize_bytes(size_kind);
  v->bytes = static_cast<uint8_t*>(MEMpool_alloc(16));
  std::memset(v->bytes, 0, 16);
  v->length = n;
  // A hexadecimal image of a unit longer than 4 bytes is read as a 64-bit
  // constant (a floating literal never is).
  const char* line = TOKline();
  uint32_t col = std::min<uint32_t>(TOKcolumn(), static_cast<uint32_t>(std::strlen(line)));
  while (line[col] == ' ' || line[col] == '\t') ++col;
  const bool image = (std::toupper(static_cast<unsigned char>(line[col])) == 'H' && line[col + 1] == '\'') ||
                     (line[col] == '0' && std::toupper(static_cast<unsigned char>(line[col + 1])) == 'X');
  TOKset_long_context(image && n > 4);
  TOKset_real_context(true);
  const Token* t = TOKnext();
  TOKset_real_context(false);
  TOKset_long_context(false);
  const std::string text = TXTstr(t->text);
  auto convert = [&](const char* from) {
    const int rc = CPUreal_to_bytes(v->bytes, from, size_kind, operand);
    if (rc == kRealUnderflow) FEreport_operand(561, 2, operand);
    if (rc == kRealOverflow) FEreport_operand(562, 2, operand);
    if (rc == kRealMalformed) ERfatal(902, "KDV(F')");
  };
  const uint32_t want = size_kind == kSizeS ? 1 : size_kind == kSizeD ? 2 : 4;
  if (t->kind == kTokReal) {
    if (t->value && !(t->value & want)) FEreport_operand(559, 2, operand);
    convert(text.c_str());
  } else if ((t->kind == kTokInteger || t->kind == kTokLong) &&
             ((!text.empty() && (text[0] == 'h' || text[0] == 'H')) ||
              (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')))) {
    // A hexadecimal image of the value, two digits a byte.
    size_t i = 2;
    uint32_t digits = 0;
    for (; i < text.size() && digits < n * 2; ++i, ++digits) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
      if (c == 'U' || c == 'L' || !std::isxdigit(static_cast<unsigned char>(c))) break;
      const uint8_t d = static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
      v->bytes[digits / 2] |= static_cast<uint8_t>(digits % 2 ? d : d << 4);
    }
    if (digits < n * 2) FEreport_operand(651, 2, operand);
    else if (i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) != 'U' &&
             std::toupper(static_cast<unsigned char>(text[i])) != 'L')
      FEreport_operand(652, 2, operand);
  } else if (t->kind == kTokOther) {
    convert("0");
  } else {
    FEreport_operand(534, 2, operand);
    convert("0");
    if (t->kind != ',' && t->kind != kTokEnd) TOKskip_to_comma();
    return v;
  }
  if (t->kind != ',' && t->kind != kTokEnd) {
    t = TOKnext();
    if (t->kind != ',' && t->kind != kTokEnd) TOKskip_to_comma_warn();
  }
  return v;
}

}  // namespace

void DIRfdata() {
  TOKrewind(10);
  FeValue* head = nullptr;
  FeValue** tail = &head;
  uint32_t count = 0;
  for (uint32_t operand = 1;; ++operand) {
    FeValue* v = float_operand(FEsize_kind(), operand);
    *tail = v;
    tail = &v->next;
    ++count;
    if (TOKcurrent()->kind != ',') break;
  }
  DirectiveRecord* d = STMdirective(14, 1);
  d->field[0] = FEsize_kind();
  d->field[1] = FEsize_bytes(FEsize_kind());
  d->field[2] = reinterpret_cast<uintptr_t>(head);
  d->size_bytes = count * static_cast<uint32_t>(d->field[1]);
}

// The most values a data line keeps packed.
constexpr uint32_t kPackedMax = 4096;

// A value that is a constant by itself: one 32-bit item, no symbol.
bool plain_constant(const ExprRecord* e) {
  return e && !e->symbolic && e->items && e->items[0].last && e->items[0].kind == kItemConst;
}

void DIRdata() {
  TOKrewind(10);
  // The values are read first; when all are plain constants outside a
  // structure, the record keeps their values and the expressions go.
  static std::vector<ExprRecord*> exprs;
  exprs.clear();
  bool packed = !DIRstruct_open();
  for (uint32_t operand = 1;; ++operand) {
    exprs.push_back(value_or_zero(0x11, operand));
    packed = packed && plain_constant(exprs.back());
    if (TOKcurrent()->kind != ',') break;
  }
  const uint32_t count = static_cast<uint32_t>(exprs.size());
  // A line of very many values keeps its list (the record must fit a pool
  // block).
  if (count > kPackedMax) packed = false;
  DirectiveRecord* d = STMdirective(12, 1, packed ? FEpacked_record_size(count) : sizeof(DirectiveRecord));
  d->field[0] = FEsize_kind();
  d->field[1] = FEsize_bytes(FEsize_kind());
  d->size_bytes = count * static_cast<uint32_t>(d->field[1]);
  if (packed) {
    uint32_t* p = FEpacked_slots(d);
    for (uint32_t i = 0; i < count; ++i) {
      std::memcpy(p + i, &exprs[i]->items[0].w[0], sizeof(uint32_t));
      EXPRfree(exprs[i]);
    }
    d->field[1] |= FEpacked_mark(count);
  } else {
    FeValue* head = nullptr;
    FeValue** tail = &head;
    for (ExprRecord* e : exprs) {
      FeValue* v = new_value();
      v->expr = e;
      *tail = v;
      tail = &v->next;
    }
    d->field[2] = reinterpret_cast<uintptr_t>(head);
  }
  exprs.clear();
}

void DIRdatab() {
  TOKrewind(10);
  const bool floating = FEdirective_code() == 16;
  TOKset_long_context(floating && FEsize_bytes(FEsize_kind()) > 4);
  ExprRecord* count = repeat_count();
  TOKset_long_context(false);
  if (!count) {
    STMplaceholder(false);
    return;
  }
  if (floating) {
    FeValue* value = float_operand(FEsize_kind(), 2);
    TOKskip_line_warn();
    DirectiveRecord* d = STMdirective(15, 1);
    d->field[0] = FEsize_kind();
    d->field[1] = FEsize_bytes(FEsize_kind());
    d->field[2] = reinterpret_cast<uintptr_t>(count);
    d->field[3] = reinterpret_cast<uintptr_t>(value);
    return;
  }
  if (FEdirective_code() == 20) {
    FeValue* s = string_operand(2);
    TOKskip_line_warn();
    DirectiveRecord* d = STMdirective(19, 1);
    d->field[0] = reinterpret_cast<uintptr_t>(count);
    d->field[1] = reinterpret_cast<uintptr_t>(s);
    return;
  }
  ExprRecord* value = value_or_zero(0x22, 2);
  DirectiveRecord* d = STMdirective(13, 1);
  d->field[0] = FEsize_kind();
  d->field[1] = FEsize_bytes(FEsize_kind());
  d->field[2] = reinterpret_cast<uintptr_t>(count);
  d->field[3] = reinterpret_cast<uintptr_t>(value);
}

void DIRsdata() {
  FeValue* head = nullptr;
  FeValue** tail = &head;
  uint32_t total = 0;
  TOKrewind(10);
  for (uint32_t operand = 1;; ++operand) {
    FeValue* v = string_operand(operand);
    total += v->length;
    *tail = v;
    tail = &v->next;
    if (TOKcurrent()->kind != ',') break;
  }
  DirectiveRecord* d = STMdirective(18, 1);
  d->field[0] = reinterpret_cast<uintptr_t>(head);
  d->size_bytes = total;
}

void DIRprogram() {
  const Token* t = TOKnext();
  if (t->kind == kTokName) {
    AMopt_set(1, 2, &t->text);
    g_src[1].has_text = true;
    TOKskip_line_warn();
  } else if (t->kind == kTokEnd) {
    FEreport(567, 2, nullptr);
  } else {
    FEreport(534, 2, TXTstr(t->text));
    TOKskip_line();
  }
  STMdirective(2, 0);
}

void DIRlisting() {
  // Listing settings only shape the list file; their records keep the code.
  static const uint8_t kRecord[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    20, 21, 22, 23, 24, 25, 26, 27, 28};
  const uint8_t code = FEdirective_code();
  const uint8_t record = code < sizeof kRecord ? kRecord[code] : 0;
  TOKskip_line();
  if (record)
    STMdirective(record, 0);
  else
    STMplaceholder(false);
}

}  // namespace kzasm
