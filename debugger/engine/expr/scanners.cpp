// The operand scanners of the expression parser: source-line addresses,
// type names for casts and sizeof, identifiers, literals in the debugger's
// radix notation and registers. Each answers 1 with a token, 0 when the
// text is not its kind (the position stays), or -1 with an error pushed.
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "base/services.h"
#include "base/text.h"
#include "expr/expr.h"
#include "loader/reader.h"

namespace {

// Turns the text at the parse position into one operand token. Each scanner works on a copy of the
// position and moves the caller's pointer only when it returns 1, so the next kind can be tried
// from the same place. The previous token, passed as last, settles doubtful text: type names need
// an open parenthesis or sizeof before them, and names after a dot or arrow are taken as members
// without a lookup. Names that are not symbols may still turn out to be tags or hexadecimal
// digits. Literals and registers carry their value at once, while symbols go through
// makeSymbolToken.
constexpr size_t kFloatTextMax = 2048;

// Sets only the token kind, signedness and value. Callers clear the operand beforehand, so that
// the type and location fields hold nothing stale.
void makeInteger(ExprOperand* t, uint32_t kind, uint64_t n, uint32_t size) {
  t->tokenKind = kind;
  t->isSigned = 0;
  t->value.kind = EXPR_KIND_INTEGER;
  t->value.size = size;
  t->value.isSigned = 0;
  t->value.value.integer = I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n));
}

uint32_t integerLiteralSize() { return engServices().archWord3() > 32 ? 8 : 4; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return numDigitValue(static_cast<unsigned char>(c)) >= 0 && numDigitValue(static_cast<unsigned char>(c)) < 16; }
int upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// ---- Cast types ------------------------------------------------------------------

// A chain of pointer steps shared by every cast type: n steps are the last
// n entries.
constexpr int kMaxPointers = 256;
// Static and shared by the type operands built here, so the steps must not be changed or freed
// through a symbol's firstStep.
DerivedStep g_pointerSteps[kMaxPointers];
const DerivedStep* pointerChain(int n) {
  // The chain is built on first use, and a nonzero attribute in entry 0 marks it as done. The
  // attribute 0x80 has 2 in its top two bits, the pattern pointerRead accepts as a pointer.
  if (!g_pointerSteps[0].attribute) {
    for (int i = 0; i < kMaxPointers; ++i) {
      g_pointerSteps[i].attribute = 0x80;
      g_pointerSteps[i].next = i + 1 < kMaxPointers ? &g_pointerSteps[i + 1] : nullptr;
    }
  }
  // For n = 2 this is entry 254, whose next is 255, whose next is null. n must lie between 0 and
  // kMaxPointers.
  return n == 0 ? nullptr : &g_pointerSteps[kMaxPointers - n];
}

// The order carries meaning. It matches kCastWords index by index, the entries from KW_STAR on are
// single characters rather than words, and the qualifier and tag groups must stay contiguous
// because applyKeyword computes with their distances.
enum Keyword {
  KW_SIGNED, KW_UNSIGNED, KW_CHAR, KW_SHORT, KW_INT, KW_LONG, KW_BOOL, KW_WCHAR, KW_FLOAT, KW_DOUBLE,
  KW_VOID, KW_CONST, KW_VOLATILE, KW_IO, KW_EXTERN, KW_STATIC, KW_AUTO, KW_REGISTER, KW_MUTABLE,
  KW_STRUCT, KW_UNION, KW_CLASS, KW_ENUM, KW_STAR, KW_OPEN, KW_CLOSE, KW_NONE
};
constexpr const char* kCastWords[] = {"signed", "unsigned", "char", "short", "int", "long", "bool",
                                      "wchar_t", "float", "double", "void", "const", "volatile", "__io",
                                      "extern", "static", "auto", "register", "mutable", "struct", "union",
                                      "class", "enum", "*", "[", "]"};

enum SizeWord { SZ_NONE, SZ_CHAR, SZ_SHORT, SZ_INT, SZ_SHORT_INT, SZ_LONG, SZ_LONG_INT, SZ_LONG_LONG };
enum BaseWord { BW_NONE, BW_BOOL, BW_WCHAR, BW_FLOAT, BW_DOUBLE, BW_LONG_DOUBLE, BW_VOID };

// What the words read so far add up to. applyKeyword checks each new word against it, and
// makeTypeOperand turns the final state into a token.
struct CastState {
  SizeWord size = SZ_NONE;
  int sign = 0;  // 1 signed, 2 unsigned
  BaseWord base = BW_NONE;
  // Bit 1 is const, 2 volatile and 4 __io; a repeated qualifier is counted once in qualifierCount.
  int qualifiers = 0;
  int qualifierCount = 0;
  // 0 without a tag keyword, else 1 to 4 for struct, union, class and enum.
  int tag = 0;
  int stars = 0;
  // Square brackets still open; it may not go below zero and must be back at zero at the end.
  int depth = 0;
  // Words and signs accepted so far. While it is 0 the scanner can still back out with 0 instead
  // of an error.
  int words = 0;
  bool typeWord() const { return size || sign || base || qualifiers || tag; }
};

constexpr size_t wordLength(const char* w) {
  size_t n = 0;
  while (w[n]) ++n;
  return n;
}
constexpr auto kCastWordLengths = [] {
  std::array<size_t, std::size(kCastWords)> n{};
  for (size_t k = 0; k < n.size(); ++k) n[k] = wordLength(kCastWords[k]);
  return n;
}();

// The cast words by their first character, as bit sets in table order.
constexpr auto kCastWordsByFirst = [] {
  // Indexed by an ASCII character, so matchKeyword must test for values below 128 first.
  std::array<uint32_t, 128> sets{};
  for (size_t k = 0; k < std::size(kCastWords); ++k)
    sets[static_cast<unsigned char>(kCastWords[k][0])] |= uint32_t{1} << k;
  return sets;
}();
// Each cast word owns one bit of a 32-bit set, so a longer table would need a wider type.
static_assert(std::size(kCastWords) <= 32);

// Tries only the words that share the first character, lowest bit first. For "struct" the set
// holds signed, short, static and struct, and the first three fail the comparison.
Keyword matchKeyword(const char* p, size_t wordLength) {
  const unsigned char first = static_cast<unsigned char>(*p);
  for (uint32_t set = first < 128 ? kCastWordsByFirst[first] : 0; set; set &= set - 1) {
    const int k = std::countr_zero(set);
    if (k >= KW_NONE) break;
    const size_t n = kCastWordLengths[static_cast<size_t>(k)];
    if (std::strncmp(p, kCastWords[k], n) != 0) continue;
    // A word has to match in full, so "integer" is not taken for int: 3 against 7 characters. The
    // single-character signs skip this test.
    if (k < KW_STAR && n != wordLength) continue;
    return static_cast<Keyword>(k);
  }
  return KW_NONE;
}

// Applies one keyword: 0 fine, -1 an error pushed.
int applyKeyword(CastState& s, Keyword k) {
  const bool sizeSignBase = s.size || s.sign || s.base;
  switch (k) {
    case KW_SIGNED:
    case KW_UNSIGNED:
      // A sign must come before the size: "unsigned int" passes and "int unsigned" is refused.
      // Qualifiers do not count, so "const unsigned" is fine.
      if (sizeSignBase) return dbgSetError(EXPR_ERR_OPERAND);
      s.sign = k == KW_SIGNED ? 1 : 2;
      return 0;
    case KW_CHAR:
    case KW_SHORT:
      if (s.size || s.base) return dbgSetError(EXPR_ERR_OPERAND);
      s.size = k == KW_CHAR ? SZ_CHAR : SZ_SHORT;
      return 0;
    case KW_INT:
      // Accepts int alone or after a single short or long. "long long int" and "int int" end in
      // the error branch.
      if (s.base) return dbgSetError(EXPR_ERR_OPERAND);
      if (s.size == SZ_NONE) s.size = SZ_INT;
      else if (s.size == SZ_SHORT) s.size = SZ_SHORT_INT;
      else if (s.size == SZ_LONG) s.size = SZ_LONG_INT;
      else return dbgSetError(EXPR_ERR_OPERAND);
      return 0;
    case KW_LONG:
      if (s.base) return dbgSetError(EXPR_ERR_OPERAND);
      if (s.size == SZ_NONE) s.size = SZ_LONG;
      else if (s.size == SZ_LONG) s.size = SZ_LONG_LONG;
      else return dbgSetError(EXPR_ERR_OPERAND);
      return 0;
    case KW_BOOL:
    case KW_WCHAR:
    case KW_FLOAT:
    case KW_VOID:
      if (sizeSignBase) return dbgSetError(EXPR_ERR_OPERAND);
      s.base = k == KW_BOOL ? BW_BOOL : k == KW_WCHAR ? BW_WCHAR : k == KW_FLOAT ? BW_FLOAT : BW_VOID;
      return 0;
    case KW_DOUBLE:
      // "long double" arrives as a size followed by a base, so the size is taken back and the pair
      // becomes one base word. Otherwise makeTypeOperand would see a long.
      if (!s.sign && !s.base && s.size == SZ_NONE) s.base = BW_DOUBLE;
      else if (!s.sign && !s.base && s.size == SZ_LONG) s.size = SZ_NONE, s.base = BW_LONG_DOUBLE;
      else return dbgSetError(EXPR_ERR_OPERAND);
      return 0;
    case KW_CONST:
    case KW_VOLATILE:
    case KW_IO: {
      // The distance from KW_CONST gives the bit, so __io, two places on, gets 1 << 2 = 4.
      const int bit = 1 << (k - KW_CONST);
      if (!(s.qualifiers & bit)) ++s.qualifierCount;
      s.qualifiers |= bit;
      return 0;
    }
    case KW_STRUCT:
    case KW_UNION:
    case KW_CLASS:
    case KW_ENUM:
      // A tag keyword must be the very first word, so "const struct x" is refused.
      if (s.words) return dbgSetError(EXPR_ERR_OPERAND);
      s.tag = k - KW_STRUCT + 1;
      return 0;
    default: return dbgSetError(EXPR_ERR_OPERAND);  // storage classes
  }
}

// Fills the type-name operand from the words read.
void makeTypeOperand(const CastState& s, ExprOperand* t) {
  std::memset(t, 0, sizeof *t);
  t->tokenKind = TOK_TYPE;
  SymbolRecord& r = t->typeInfo.symbol;
  r.symKind = 255;
  r.storage = 255;
  r.registerId = 255;
  // Plain char counts as unsigned and needs an explicit signed. Types with a base word, floats
  // included, are marked unsigned too.
  const bool isUnsigned = s.sign == 2 || (s.size == SZ_CHAR && s.sign != 1) || s.base != BW_NONE;
  t->isSigned = isUnsigned ? 0 : 1;
  const bool floating = s.base == BW_FLOAT || s.base == BW_DOUBLE || s.base == BW_LONG_DOUBLE;
  uint32_t size = 0;
  switch (s.size) {
    case SZ_CHAR: size = 1; break;
    case SZ_SHORT:
    case SZ_SHORT_INT: size = 2; break;
    case SZ_INT:
    case SZ_LONG:
    case SZ_LONG_INT: size = 4; break;
    case SZ_LONG_LONG: size = 8; break;
    default:
      switch (s.base) {
        case BW_FLOAT: size = 4; break;
        case BW_DOUBLE:
        case BW_LONG_DOUBLE: size = 8; break;
        case BW_BOOL: size = 1; break;
        case BW_WCHAR: size = 2; break;
        case BW_VOID: size = 0; break;
        default:
          // A lone signed or unsigned takes the address width. Without any sign, size or base,
          // exactly one distinct qualifier means 4 bytes, and several leave 0.
          if (s.sign) size = engGetAddressWidth();
          else size = s.qualifierCount == 1 ? 4 : 0;
          break;
      }
  }
  r.size = size;
  r.baseType = s.base == BW_VOID ? BT_VOID : s.size == SZ_CHAR ? BT_CHAR : floating ? BT_FLOAT : BT_INTEGER;
  r.floatClass = static_cast<int16_t>(s.base == BW_FLOAT ? 0 : s.base == BW_DOUBLE ? 1 : s.base == BW_LONG_DOUBLE ? 2 : -1);
  r.signedness = isUnsigned ? 1 : 0;
  // The star count fits eight bits because the scanner refuses 256 or more.
  r.functionStep = static_cast<uint8_t>(s.stars);
  r.firstStep = const_cast<DerivedStep*>(pointerChain(s.stars));
  r.virtualBaseOffset = -1;
  // A pointer to a floating type is itself an integer value, so the float kind is kept for the
  // type without stars.
  t->value.kind = floating && s.stars == 0 ? EXPR_KIND_FLOAT : EXPR_KIND_INTEGER;
  t->value.size = size;
  t->value.isSigned = t->isSigned;
}

// ---- Literals ---------------------------------------------------------------------

// A decimal floating literal at p: 1 with the token, 0 none, -1 error.
int scanFloatDecimal(const char** pp, uint32_t last, ExprOperand* t) {
  const char* p = *pp;
  const char* start = p;
  if (upper(p[0]) == 'F' && p[1] == '\'') p += 2;
  const char* digits = p;
  while (isDigit(*p)) ++p;
  if (*p != '.') return 0;
  ++p;
  while (isDigit(*p)) ++p;
  // The point and at least one digit make two characters: "1." and ".5" pass, a lone "." does not.
  if (p - digits < 2) return 0;
  int sizeClass = 1;
  const char* end = p;
  const int letter = upper(*p);
  if (letter == 'D' || letter == 'S') {
    if (p + 1 - digits < 3) return 0;
    sizeClass = letter == 'S' ? 0 : 1;
    end = p + 1;
    // The exponent is optional after the letter. In "1.5D+3" the token ends after the 3, but in
    // "1.5S+x" it ends after the S and "+x" stays for the parser.
    const char* q = end;
    if (*q == '+' || *q == '-') ++q;
    if (isDigit(*q)) {
      while (isDigit(*q)) ++q;
      end = q;
    }
  }
  (void)start;
  const size_t n = static_cast<size_t>(end - digits);
  // The two extra places are for a minus sign and the terminator.
  if (n + 2 > kFloatTextMax) return dbgSetError(EXPR_ERR_OPERAND);
  char text[kFloatTextMax];
  size_t at = 0;
  // A preceding unary minus is folded into the text, and the parser drops its own so that the
  // value is not negated twice. No later step here returns without a token, so the sign cannot get
  // lost.
  if (last == TOK_NEGATE) {
    text[at++] = '-';
    exprParserDropUnaryMinus();
  }
  std::memcpy(text + at, digits, n);
  text[at + n] = '\0';
  std::memset(t, 0, sizeof *t);
  t->tokenKind = TOK_CONSTANT;
  t->isSigned = 1;
  ExprFloat f{t->value.value.bytes, 0};
  const int rc = exprTextToFloat(sizeClass, text, &f);
  t->value.kind = EXPR_KIND_FLOAT;
  // Falls back to the size of the requested class when the conversion reports none.
  t->value.size = f.size ? f.size : (sizeClass == 0 ? 4 : 8);
  t->value.isSigned = 1;
  // A conversion problem is reported; the literal stands.
  if (rc) dbgSetErrorResult(rc, EXPR_ERR_FLOAT_FORMAT);
  *pp = end;
  return 1;
}

// H'digits.S or H'digits.D: the bits of a single or double.
int scanFloatBits(const char** pp, ExprOperand* t) {
  const char* p = *pp;
  if (upper(p[0]) != 'H' || p[1] != '\'') return 0;
  p += 2;
  const char* digits = p;
  uint64_t bits = 0;
  while (isHexDigit(*p)) bits = (bits << 4) | static_cast<uint64_t>(numDigitValue(static_cast<unsigned char>(*p++)));
  const size_t count = static_cast<size_t>(p - digits);
  if (count == 0 || p[0] != '.') return 0;
  const int letter = upper(p[1]);
  if (letter != 'S' && letter != 'D') return 0;
  // Another identifier character after the letter means that the letter belongs to a longer word.
  if (txtIsIdentChar(p + 2, 1)) return 0;
  const uint32_t size = letter == 'S' ? 4 : 8;
  // A single holds 8 hexadecimal digits and a double 16. The test also discards longer runs, whose
  // leading digits have already been shifted out of bits.
  if (count > size * 2) return 0;
  std::memset(t, 0, sizeof *t);
  t->tokenKind = TOK_CONSTANT;
  t->isSigned = 1;
  t->value.kind = EXPR_KIND_FLOAT;
  t->value.size = size;
  t->value.isSigned = 1;
  if (size == 4) ordPutWord(static_cast<uint32_t>(bits), t->value.value.bytes);
  else ordPutDword(I64Make(static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)), t->value.value.bytes);
  *pp = p + 2;
  return 1;
}

// One character of a character constant with the command language's
// escapes; null on a bad escape or at the end.
const char* readChar(const char* p, char* out) {
  if (!*p) return nullptr;
  if (*p != '\\') {
    *out = *p;
    return p + 1;
  }
  ++p;
  switch (*p) {
    case '"': *out = '"'; return p + 1;
    case '\'': *out = '\''; return p + 1;
    case '\\': *out = '\\'; return p + 1;
    case 'f': *out = '\f'; return p + 1;
    case 'n': *out = '\n'; return p + 1;
    case 'r': *out = '\r'; return p + 1;
    case 't': *out = '\t'; return p + 1;
    case 'x':
    case 'X': {
      // Takes every hexadecimal digit that follows and keeps the low byte, so \x141 gives 0x41,
      // the letter A.
      ++p;
      if (!isHexDigit(*p)) return nullptr;
      unsigned v = 0;
      while (isHexDigit(*p)) v = (v << 4) | static_cast<unsigned>(numDigitValue(static_cast<unsigned char>(*p++)));
      *out = static_cast<char>(v);
      return p;
    }
    default: return nullptr;
  }
}

// Identifier characters of a register name: at most 32 kept.
const char* readWord(const char* p, char* word) {
  size_t n = 0;
  while (int len = txtIsIdentChar(p, 1)) {
    for (int i = 0; i < len; ++i, ++p)
      if (n < 32) word[n++] = *p;
  }
  word[n] = '\0';
  return p;
}

// Resolves a parsed name into a symbol token: 1, 0 not found, -1 error.
int makeSymbolToken(SymbolName& name, uint32_t last, ExprOperand* t, bool* notFound);

}  // namespace

// ---- Scanners ----------------------------------------------------------------------

int exprScanLineAddress(const char** pp, uint32_t, ExprOperand* t) {
  const char* p = *pp;
  char* file = nullptr;
  if (*p != '$') {
    if (*p != '"' && !txtIsIdentChar(p, 1) && *p != '.' && *p != '\\' && *p != '/') return 0;
    // Only a word directly followed by '$' is a line address.
    const char* q = p;
    if (*q == '"') {
      ++q;
      while (*q && *q != '"') q += txtDbcsLength(q) ? 2 : 1;
      if (*q == '"' && q[1] != '$') return 0;
    } else {
      while (txtIsIdentChar(q, 1) || *q == '.' || *q == '\\' || *q == ':' || *q == '/') q += txtDbcsLength(q) ? 2 : 1;
      if (*q != '$') return 0;
    }
    // file is heap storage from here on and is released on both the no-match and the lookup path.
    p = txtReadFileWord(p, &file);
    if (!p) return -1;
  }
  // A dollar sign without a digit after it is no line number, so the text goes back untouched.
  if (*p != '$' || !isDigit(p[1])) {
    std::free(file);
    return 0;
  }
  ++p;
  uint32_t line = 0;
  while (isDigit(*p)) line = line * 10 + static_cast<uint32_t>(*p++ - '0');
  // Without a file name the line lookup takes the current source file.
  SourcePosition pos{file && *file ? file : exprCurrentSourceFile(), line & 0xFFFF};
  TargetAddress at{};
  const int found = symLineToAddress(&pos, &at, 1);
  // Freed only after the lookup, because pos points into the same storage.
  std::free(file);
  if (!found) return dbgSetError(EXPR_ERR_NO_LINE_ADDRESS);
  std::memset(t, 0, sizeof *t);
  // The value holds just the offset; the complete address goes into location.
  makeInteger(t, TOK_LINE, at.offset, 4);
  t->location = at;
  *pp = p;
  return 1;
}

// Reads the words of a cast or sizeof type up to ")" or the end of the text. As long as no word
// has been accepted, foreign text answers 0, so that "(x + 1)" can be parsed as an expression;
// after that it is mostly an error.
int exprScanTypeName(const char** pp, uint32_t last, ExprOperand* t) {
  const bool allowed = last == TOK_OPEN || last == TOK_SIZEOF;
  const char* p = *pp;
  if (!allowed) {
    // Elsewhere only a type word matters (it is an error there).
    const char* e = p;
    while (int n = txtIsIdentChar(e, 1)) e += n;
    const Keyword k = e == p ? KW_NONE : matchKeyword(p, static_cast<size_t>(e - p));
    // Signs such as "*" are left alone here, since outside a type they are operators.
    if (k == KW_NONE || k >= KW_STAR) return 0;
    // A backslash after the word makes it part of a longer name, even if it is spelled like a
    // type.
    if (*e == '\\') return 0;
    return dbgSetError(EXPR_ERR_OPERAND);
  }
  CastState s;
  SymbolRecord tag{};
  bool haveTag = false;
  for (;;) {
    p = txtSkipBlanks(p);
    if (!*p || *p == ')') break;
    const char* w = p;
    size_t length = 0;
    if (txtIsIdentChar(p, 0)) {
      while (int n = txtIsIdentChar(p, 1)) p += n;
      length = static_cast<size_t>(p - w);
      if (*p == '\\') {
        if (s.words == 0) return 0;
        return dbgSetError(EXPR_ERR_OPERAND);
      }
    } else if (*p == '*' || *p == '[' || *p == ']') {
      ++p;
      length = 1;
    } else {
      if (s.words == 0) return 0;
      break;
    }
    const Keyword k = matchKeyword(w, length);
    if (k == KW_NONE) {
      // Only the first unknown word after struct, union, class or enum is looked up as the tag. If
      // there is no such tag, the answer is 0 and not an error.
      if (s.tag && !haveTag && length) {
        if (!exprFindTag(w, length, &tag)) return 0;
        haveTag = true;
        ++s.words;
        continue;
      }
      if (s.words == 0) return 0;
      if (!allowed) return dbgSetError(EXPR_ERR_OPERAND);
      return dbgSetError(EXPR_ERR_OPERAND);
    }
    if (k == KW_STAR || k == KW_OPEN || k == KW_CLOSE) {
      // A star or bracket before any type word belongs to an expression, as in "(*p)".
      if (!s.typeWord()) return 0;
      if (k == KW_STAR) ++s.stars;
      else if (k == KW_OPEN) ++s.depth;
      else if (--s.depth < 0) return dbgSetError(EXPR_ERR_OPERAND);
      // Keeps the count within both the shared pointer chain and the eight-bit functionStep.
      if (s.stars >= kMaxPointers) return dbgSetError(EXPR_ERR_OPERAND);
      ++s.words;
      continue;
    }
    if (!allowed) return dbgSetError(EXPR_ERR_OPERAND);
    if (applyKeyword(s, k) != 0) return -1;
    ++s.words;
    // Directly after sizeof, with no parenthesis, a type is one word: "sizeof unsigned int" stops
    // after unsigned. A tag keyword goes on, because its name must follow.
    if (last == TOK_SIZEOF && !s.tag) break;
  }
  if (!s.typeWord()) return 0;
  if (!allowed) return dbgSetError(EXPR_ERR_OPERAND);
  if (s.depth != 0) return dbgSetError(EXPR_ERR_OPERAND);
  if (s.tag) {
    if (!haveTag) return 0;
    std::memset(t, 0, sizeof *t);
    t->tokenKind = TOK_TYPE;
    t->typeInfo.symbol = tag;
    // Every tag type gets the struct base type here, whichever of the four keywords was used.
    t->typeInfo.symbol.baseType = BT_STRUCT;
    t->typeInfo.symbol.functionStep = static_cast<uint8_t>(s.stars);
    t->typeInfo.symbol.firstStep = const_cast<DerivedStep*>(pointerChain(s.stars));
    t->typeInfo.symbol.virtualBaseOffset = -1;
    // With stars the operand is a pointer of 4 bytes, whatever the size of the tag.
    t->value.size = s.stars ? 4 : tag.size;
  } else {
    makeTypeOperand(s, t);
  }
  *pp = p;
  return 1;
}

int exprScanNumber(const char** pp, uint32_t last, ExprOperand* t) {
  const char* p = *pp;
  // Numbers start with a digit, a letter (digits of a radix, a prefix), a
  // decimal point or a quote.
  const unsigned char c = static_cast<unsigned char>(*p);
  const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!alnum && c != '.' && c != '\'' && c != '"') return 0;
  // The floating forms go first. They answer 0 for text without their decimal point, and only then
  // does the integer parser see it. An error of -1 is passed on as well as a token.
  if (int r = scanFloatDecimal(pp, last, t)) return r;
  if (int r = scanFloatBits(pp, t)) return r;
  if (*p == '\'') {
    char c = 0;
    const char* q = readChar(p + 1, &c);
    // Exactly one character or escape must stand between the quotes, so 'ab' is an error.
    if (!q || *q != '\'') return dbgSetError(EXPR_ERR_QUOTE);
    std::memset(t, 0, sizeof *t);
    // The character is sign-extended to 32 bits: '\xFF' gives 0xFFFFFFFF, while the size stays 1.
    const uint32_t extended = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    makeInteger(t, TOK_CONSTANT, extended, 1);
    *pp = q + 1;
    return 1;
  }
  if (*p == '"') return dbgSetError(EXPR_ERR_OPERATOR);
  I64Value v;
  const char* end = numParsePrefix(p, &v);
  // Words that are no number in any accepted notation answer 0, which leaves them to other
  // scanners.
  if (!end) return 0;
  std::memset(t, 0, sizeof *t);
  makeInteger(t, TOK_CONSTANT, (static_cast<uint64_t>(v.high) << 32) | v.low, integerLiteralSize());
  *pp = end;
  return 1;
}

// Reads the register during the scan, so the token holds the value of that moment, together with
// the id. A "%" right after a symbol is left to the parser, as two operands cannot stand side by
// side.
int exprScanRegister(const char** pp, uint32_t last, ExprOperand* t) {
  const char* p = *pp;
  if (*p != '%' || last == TOK_SYMBOL) return 0;
  char word[33];
  const char* end = readWord(p + 1, word);
  if (!word[0]) return 0;
  const uint16_t id = engServices().findRegister(word);
  if (id == 0xFFFF) return 0;
  // Tested after the name lookup, so an unknown name still answers 0 when target reads are off.
  if (!exprTargetReadsAllowed()) return dbgSetError(EXPR_ERR_OPERAND);
  uint32_t value = 0;
  if (engServices().readRegister(id, &value) != 0) return -1;
  std::memset(t, 0, sizeof *t);
  makeInteger(t, TOK_REGISTER, value, 4);
  t->registerId = id;
  *pp = end;
  return 1;
}

namespace {

// A tag name standing alone as a cast type or sizeof operand, with '*'s up
// to ')': 1, 0 no such tag, -1 error.
int scanTagName(const char** pp, ExprOperand* t) {
  const char* p = *pp;
  const char* w = p;
  while (int n = txtIsIdentChar(p, 1)) p += n;
  SymbolRecord tag{};
  if (p == w || !exprFindTag(w, static_cast<size_t>(p - w), &tag)) return 0;
  int stars = 0;
  for (;;) {
    p = txtSkipBlanks(p);
    if (*p == '*') {
      ++p;
      if (++stars >= kMaxPointers) return dbgSetError(EXPR_ERR_OPERAND);
      continue;
    }
    if (*p == ')' || !*p) break;
    return dbgSetError(EXPR_ERR_OPERAND);
  }
  std::memset(t, 0, sizeof *t);
  t->tokenKind = TOK_TYPE;
  t->typeInfo.symbol = tag;
  t->typeInfo.symbol.baseType = BT_STRUCT;
  t->typeInfo.symbol.functionStep = static_cast<uint8_t>(stars);
  t->typeInfo.symbol.firstStep = const_cast<DerivedStep*>(pointerChain(stars));
  t->typeInfo.symbol.virtualBaseOffset = -1;
  t->value.size = stars ? 4 : tag.size;
  *pp = p;
  return 1;
}

}  // namespace

// Tries the name as a symbol, then as a tag where a type may stand, and last leaves it as a
// possible hexadecimal number. A symbol therefore wins over a tag or digits spelled the same.
int exprScanIdentifier(const char** pp, uint32_t last, ExprOperand* t) {
  const char* p = *pp;
  // No name starts here (an operator, a digit, a quote): nothing to parse.
  if (!txtIsIdentChar(p, 0) && *p != '\\' && !(p[0] == ':' && p[1] == ':') && *p != ' ' && *p != '\t') {
    // An answer of 0 must leave no error pushed, or a later scanner's success would carry it
    // along.
    dbgClearErrors();
    return 0;
  }
  SymbolName name;
  const char* end = symParseName(p, &name);
  if (!end || !name.symbolName) {
    // A parse can succeed without giving a symbol name; what it did allocate still has to be
    // freed.
    if (end) exprFreeName(&name);
    dbgClearErrors();
    return 0;
  }
  // These belong to other parts of the grammar. The quote, for instance, follows a radix prefix as
  // in H'10, where H is not a name.
  if (std::strcmp(name.symbolName, "sizeof") == 0 || *end == '\'' || *end == '(' || *end == '"') {
    exprFreeName(&name);
    return 0;
  }
  bool notFound = false;
  // The name's storage passes to the token here, so it is not freed in this function afterwards.
  const int r = makeSymbolToken(name, last, t, &notFound);
  if (r != 0) {
    if (r > 0) *pp = end;
    return r;
  }
  // Not a symbol: a tag name after "(" or sizeof, then a hexadecimal number.
  if (last == TOK_OPEN || last == TOK_SIZEOF) {
    const char* q = p;
    if (int tr = scanTagName(&q, t); tr != 0) {
      if (tr > 0) *pp = q;
      return tr;
    }
  }
  // With radix 16 as default, an unknown word like FACE may be digits, so it is left to the number
  // scanner. Under another radix it is a missing symbol.
  if (numGetDefaultRadix() == 16 && upper(*p) >= 'A' && upper(*p) <= 'F') return 0;
  return dbgSetError(EXPR_ERR_NO_SYMBOL);
}

// Looks up the name with its "~" included. If no such symbol exists the answer is 0 with the
// position unmoved, so the "~" can still be read as an operator on what follows.
int exprScanDestructor(const char** pp, uint32_t last, ExprOperand* t) {
  const char* p = *pp;
  if (*p != '~' || !txtIsIdentChar(p + 1, 0)) return 0;
  const char* q = p + 1;
  while (int n = txtIsIdentChar(q, 1)) q += n;
  SymbolName name{};
  // For ~Foo the length q - p is 4 with the tilde, plus one byte for the terminator.
  name.symbolName = static_cast<char*>(std::malloc(static_cast<size_t>(q - p) + 1));
  if (!name.symbolName) return dbgSetError(DBG_ERR_MEMORY);
  std::memcpy(name.symbolName, p, static_cast<size_t>(q - p));
  name.symbolName[q - p] = '\0';
  bool notFound = false;
  const int r = makeSymbolToken(name, last, t, &notFound);
  if (r > 0) *pp = q;
  return r;
}

namespace {

// The token takes over the strings of name without copying them. When nothing is found they are
// freed along with the operand, so callers must not use or free name afterwards.
int makeSymbolToken(SymbolName& name, uint32_t last, ExprOperand* t, bool* notFound) {
  std::memset(t, 0, sizeof *t);
  t->tokenKind = TOK_SYMBOL;
  t->typeInfo.name = name;
  t->typeInfo.symbol.virtualBaseOffset = -1;
  // A member name means something only within the object to its left, so it is accepted without a
  // lookup.
  if (last == TOK_DOT || last == TOK_ARROW) return 1;  // a member name
  const int r = exprResolveIdentifier(t);
  if (r == 0) {
    *notFound = true;
    exprFreeOperand(*t);
  }
  return r;
}

}  // namespace
