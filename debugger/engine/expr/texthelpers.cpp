// Expression text helpers: text to address, bit address, value and 32-bit
// number (with a temporary radix), file-name words, scoped symbol names,
// and the glue between expression values and the software floating point.
#include <cstdlib>
#include <cstring>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/text.h"
#include "expr/expr.h"
#include "expr/softfloat.h"

namespace {

// Sets the default radix for one evaluation and restores it on every path.
class RadixScope {
 public:
  // A radix of 0 keeps the current default: set_ stays false and neither the constructor nor the
  // destructor writes it. With 16 over a default of 10, the default is 16 while the object lives
  // and 10 again afterwards.
  explicit RadixScope(int radix) : saved_(numGetDefaultRadix()), set_(radix != 0) {
    if (set_) numSetDefaultRadix(radix);
  }
  ~RadixScope() {
    if (set_) numSetDefaultRadix(saved_);
  }
  // A copy would restore the saved radix a second time, perhaps while the first scope is still in
  // use.
  RadixScope(const RadixScope&) = delete;
  RadixScope& operator=(const RadixScope&) = delete;

 private:
  int saved_;
  bool set_;
};

// Copies the half-open range [from, to) into a malloc block that the caller frees. An empty range
// gives an allocated "", so null means out of memory and nothing else.
char* copyRange(const char* from, const char* to) {
  const size_t n = static_cast<size_t>(to - from);
  char* text = static_cast<char*>(std::malloc(n + 1));
  if (!text) return nullptr;
  std::memcpy(text, from, n);
  text[n] = '\0';
  return text;
}

// The end of one name part: identifier characters with "::" (also before
// a '~') inside.
const char* partEnd(const char* p) {
  // An empty part returns p itself, which symParseName recognises by start and end being equal.
  if (!txtIsIdentChar(p, 0)) return p;
  for (;;) {
    if (int n = txtIsIdentChar(p, 1)) {
      p += n;
      continue;
    }
    // The colons belong to the part only when a name follows them: "A::B" steps 2, "A::~B" steps 3
    // to land on B, and a trailing "A::" ends after A.
    if (p[0] == ':' && p[1] == ':' && (txtIsIdentChar(p + 2, 0) || (p[2] == '~' && txtIsIdentChar(p + 3, 0)))) {
      p += p[2] == '~' ? 3 : 2;
      continue;
    }
    return p;
  }
}

// Class 1 is 8 bytes, class 2 is 12, and any other class is 4.
int sizeOfClass(int sizeClass) { return sizeClass == 1 ? 8 : sizeClass == 2 ? 12 : 4; }

// The soft float's result flags as the helpers report them.
int floatResult(int flags) {
  // Bad text outranks the two warnings, since no usable number came out of it.
  if (flags & SF_BAD_TEXT) return EXPR_ERR_FLOAT_FORMAT;
  if (flags & SF_UNDERFLOW) return EXPR_WARN_UNDERFLOW;
  if (flags & SF_OVERFLOW) return EXPR_WARN_OVERFLOW;
  return 0;
}

}  // namespace

int txtHasScopeOperator(const char* text) { return text && std::strstr(text, "::") ? 1 : 0; }

// Returns the position after the name, or null with the error set. Text left over after the name
// is no error here; exprTextToSymbolName is the one that rejects it.
const char* symParseName(const char* text, SymbolName* out) {
  std::memset(out, 0, sizeof *out);
  const char* p = txtSkipBlanks(text);
  bool global = false;
  if (*p == '\\') {
    global = true;
    ++p;
  } else if (p[0] == ':' && p[1] == ':') {
    global = true;
    p += 2;
  }
  const char* starts[3];
  const char* ends[3];
  int parts = 0;
  for (;;) {
    // A '\' where a part should begin means an empty part before it, as in "a\\\\b" with two
    // separators in a row.
    if (*p == '\\') {
      dbgSetError(DBG_ERR_SYNTAX);
      return nullptr;
    }
    starts[parts] = p;
    p = partEnd(p);
    ends[parts] = p;
    ++parts;
    // Splitting ends at the third part, so a further '\' is left at the returned position and the
    // arrays are never overrun.
    if (parts == 3 || *p != '\\') break;
    ++p;
  }
  if (global && parts == 3) {
    dbgSetError(DBG_ERR_SYNTAX);
    return nullptr;
  }
  // -1 marks a part that was not given. One part alone is the symbol.
  int module = -1, function = -1, symbol = parts - 1;
  if (parts == 3) {
    module = 0;
    function = 1;
  } else if (parts == 2) {
    // With two parts the prefix decides: "\f\x" is function f and symbol x, and isGlobal is
    // dropped because a function is named; "m\x" is module m and symbol x.
    if (global) {
      function = 0;
      global = false;
    } else {
      module = 0;
    }
  }
  auto hasScope = [&](int i) {
    for (const char* q = starts[i]; q + 1 < ends[i]; ++q)
      if (q[0] == ':' && q[1] == ':') return true;
    return false;
  };
  // A module name can't hold "::", and the function and the symbol can't both hold it.
  if ((module >= 0 && hasScope(module)) || (function >= 0 && hasScope(function) && hasScope(symbol))) {
    dbgSetError(DBG_ERR_SYNTAX);
    return nullptr;
  }
  out->isGlobal = global ? 1 : 0;
  if (hasScope(symbol)) out->isQualified = 1;
  if (function >= 0 && hasScope(function)) out->isQualified = out->isQualifiedFunction = 1;
  struct Cell {
    int part;
    char** text;
  } cells[3] = {{module, &out->moduleName}, {function, &out->functionName}, {symbol, &out->symbolName}};
  // Empty parts stay null. If a copy fails, exprFreeName releases those already made.
  for (const Cell& c : cells) {
    if (c.part < 0 || starts[c.part] == ends[c.part]) continue;
    *c.text = copyRange(starts[c.part], ends[c.part]);
    if (!*c.text) {
      exprFreeName(out);
      dbgSetError(DBG_ERR_MEMORY);
      return nullptr;
    }
  }
  return p;
}

const char* txtReadFileWord(const char* text, char** out) {
  *out = nullptr;
  const char* p = text;
  const char* start;
  const char* end;
  // Inside quotes a double-byte character is stepped over whole, so its second byte is not tested
  // as a quote.
  if (*p == '"') {
    start = ++p;
    while (*p && *p != '"') p += txtDbcsLength(p) ? 2 : 1;
    if (*p != '"') {
      dbgSetError(DBG_ERR_SYNTAX);
      return nullptr;
    }
    // end stays on the closing quote, which keeps it out of the copy, while p moves past it.
    end = p++;
  } else {
    start = p;
    for (;;) {
      if (int n = txtIsIdentChar(p, p != start)) p += n;
      else if (*p == '.' || *p == '\\' || *p == ':' || *p == '/') ++p;
      else break;
    }
    end = p;
  }
  *out = copyRange(start, end);
  if (!*out) {
    dbgSetError(DBG_ERR_MEMORY);
    return nullptr;
  }
  return p;
}

int exprEvalText(const char* text, ExprItem* item) { return exprParseItem(text, item); }

int exprTextToValue(const char* text, ExprValue* out, int radix) {
  RadixScope scope(radix);
  return exprEvaluateText(txtSkipBlanks(text), out);
}

int exprTextToName(const char* text, char** out) {
  const char* end = txtReadFileWord(txtSkipBlanks(text), out);
  if (!end) return -1;
  // The whole text must be one word; otherwise the copy is freed and the pointer nulled, leaving
  // the caller nothing to free.
  if (*txtSkipBlanks(end)) {
    std::free(*out);
    *out = nullptr;
    return dbgSetError(DBG_ERR_SYNTAX);
  }
  return 0;
}

int exprTextToSymbolName(const char* text, SymbolName* out) {
  const char* end = symParseName(text, out);
  if (!end) return -1;
  if (*txtSkipBlanks(end)) {
    exprFreeName(out);
    return dbgSetError(DBG_ERR_SYNTAX);
  }
  return 0;
}

int exprTextToFloat(int sizeClass, const char* text, ExprFloat* out) {
  char buffer[2048];
  const size_t n = std::strlen(text);
  // At most 2047 characters fit with the terminator. Longer text is refused before out is touched.
  if (n >= sizeof buffer) return EXPR_ERR_FLOAT_FORMAT;
  std::memcpy(buffer, text, n + 1);
  int size = 0;
  const int flags = sfTextToFloat(buffer, out->bytes, &size, sizeOfClass(sizeClass));
  out->size = static_cast<uint32_t>(size);
  return floatResult(flags);
}

int exprFloatToText(const ExprFloat* value, char* text) {
  if (sfFloatToText(value->bytes, text, static_cast<int>(value->size)) & (SF_SOURCE_INFINITY | SF_SOURCE_NAN | SF_BAD_TEXT))
    return EXPR_ERR_FLOAT_FORMAT;
  return 0;
}

int exprConvertFloat(ExprFloat* value, int sizeClass) {
  const int size = sizeOfClass(sizeClass);
  // Equal sizes need no conversion and so raise no warning.
  if (static_cast<int>(value->size) == size) return 0;
  const int flags = sfConvert(value->bytes, value->bytes, static_cast<int>(value->size), size);
  value->size = static_cast<uint32_t>(size);
  if (flags & SF_UNDERFLOW) return EXPR_WARN_UNDERFLOW;
  if (flags & SF_OVERFLOW) return EXPR_WARN_OVERFLOW;
  return 0;
}

int exprConvertFloatValue(ExprValue* value, uint32_t size) {
  // f refers to the value's own bytes, so the conversion works in place and only the new size has
  // to be copied back.
  ExprFloat f{value->value.bytes, value->size};
  const int rc = exprConvertFloat(&f, size == 8 ? 1 : size == 12 ? 2 : 0);
  value->size = f.size;
  return dbgSetErrorResult(rc, EXPR_ERR_FLOAT_FORMAT);
}

extern "C" {

int exprTextToAddress(const char* text, TargetAddress* out) {
  return exprEvaluateToAddress(txtSkipBlanks(text), out);
}

// The last ':' separates address and bit, so "1000:5" is bit 5 of address 1000. Text with no colon
// is evaluated as a plain address.
int exprTextToBitAddress(const char* text, TargetAddress* out) {
  text = txtSkipBlanks(text);
  const char* colon = std::strrchr(text, ':');
  if (!colon) return exprEvaluateToAddress(text, out);
  TargetAddress a{};
  char* head = copyRange(text, colon);
  if (!head) return dbgSetError(DBG_ERR_MEMORY);
  int rc = 0;
  // A blank head keeps the zeroed address, so ":5" is bit 5 of address 0.
  if (*txtSkipBlanks(head)) rc = exprEvaluateToAddress(head, &a);
  std::free(head);
  if (rc) return rc;
  uint32_t bit = 0;
  if (int r = exprEvaluateU32(txtSkipBlanks(colon + 1), &bit)) return r;
  if (bit > 31) return dbgSetError(EXPR_ERR_BIT_OFFSET);
  // The result is assembled in a and stored last, so a failure in either half leaves out as it was
  // in the colon form.
  a.isBit = 1;
  a.bit = static_cast<uint16_t>(bit);
  *out = a;
  return 0;
}

int exprEvalWithRadix(const char* text, uint32_t* out, int radix) {
  // The scope outlives the evaluation in the return statement, so the radix is put back only after
  // the number has been read.
  RadixScope scope(radix);
  return exprEvaluateU32(txtSkipBlanks(text), out);
}

}  // extern "C"
