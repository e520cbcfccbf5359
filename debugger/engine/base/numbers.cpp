// Number syntax, value texts, 64-bit texts and remainders, byte order.
#include "base/numbers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/arch.h"
#include "base/errors.h"
#include "expr/softfloat.h"

namespace {

int g_defaultRadix = 16;

struct RadixPrefix {
  const char* text;
  int radix;
};
constexpr RadixPrefix kPrefixes[] = {{"0X", 16}, {"H'", 16}, {"D'", 10}, {"Q'", 8}, {"B'", 2}};

// Parses a number at text; the stop position, or null when it is none (no
// digit, a '-' behind the prefix, or more than 64 bits).
const char* parse(const char* text, I64Value* out, int radix, bool prefixes) {
  const char* p = text;
  if (!p || !*p) return nullptr;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (prefixes) {
    for (const RadixPrefix& rp : kPrefixes) {
      if (p[0] && p[1] && std::toupper(static_cast<unsigned char>(p[0])) == rp.text[0] &&
          std::toupper(static_cast<unsigned char>(p[1])) == rp.text[1]) {
        radix = rp.radix;
        p += 2;
        break;
      }
    }
  }
  if (*p == '-') return nullptr;
  if (static_cast<unsigned>(numDigitValue(static_cast<unsigned char>(*p))) >= static_cast<unsigned>(radix))
    return nullptr;
  unsigned __int128 v = 0;
  for (;;) {
    const unsigned d = static_cast<unsigned>(numDigitValue(static_cast<unsigned char>(*p)));
    if (d >= static_cast<unsigned>(radix)) break;
    v = v * static_cast<unsigned>(radix) + d;
    if (v >> 64) return nullptr;
    ++p;
  }
  uint64_t n = static_cast<uint64_t>(v);
  if (negative) n = ~n + 1;
  *out = I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n));
  return p;
}

}  // namespace

void numSetDefaultRadix(int radix) { g_defaultRadix = radix; }
int numGetDefaultRadix() { return g_defaultRadix; }

int numDigitValue(int c) {
  const int u = std::toupper(c & 0xFF);
  if (u <= '9') return u - '0';
  if (u < 'A') return -1;
  return u - 'A' + 10;
}

extern "C" int numParseInRadix(const char* text, I64Value* out, int radix) {
  I64Value v;
  const char* end = parse(text, &v, radix, true);
  if (!end || *end) return DBG_ERR_PARAMETER;
  *out = v;
  return 0;
}

int numParse(const char* text, I64Value* out) { return numParseInRadix(text, out, g_defaultRadix); }

const char* numParsePrefix(const char* text, I64Value* out) { return parse(text, out, g_defaultRadix, true); }

int numParseDigits(const char* text, I64Value* out, int radix) {
  I64Value v;
  const char* end = parse(text, &v, radix, false);
  if (!end || *end) return DBG_ERR_PARAMETER;
  *out = v;
  return 0;
}

extern "C" int numToDigitText(uint32_t high, uint32_t low, char* buffer, uint32_t size) {
  uint64_t v = (static_cast<uint64_t>(high) << 32) | low;
  char rev[20];
  int n = 0;
  for (; v; v /= 10) rev[n++] = static_cast<char>('0' + v % 10);
  if (size < static_cast<uint32_t>(n) + 1) return 0;
  for (int i = 0; i < n; ++i) buffer[i] = rev[n - 1 - i];
  buffer[n] = '\0';
  return n;
}

// ---- numFormatI64 --------------------------------------------------------------

void numFormatI64(char* text, I64Value v, uint32_t flags) {
  const bool upper = flags & NUM_UPPER;
  const bool zeroFill = flags & NUM_ZERO_FILL;
  const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  const bool negative = (flags & NUM_SIGNED) && (v.high & 0x80000000u);
  uint64_t n = (static_cast<uint64_t>(v.high) << 32) | v.low;
  if (negative && n != 0x8000000000000000ull) n = ~n + 1;
  char work[66];
  int len = 0;
  const uint32_t radix = flags & NUM_RADIX_MASK;
  auto emitBits = [&](int total, int bitsPer, int firstBits) {
    // Digits from the top: the first digit holds firstBits bits.
    int shift = total - firstBits;
    bool any = false;
    for (int i = 0; shift >= 0; ++i) {
      const int width = i == 0 ? firstBits : bitsPer;
      const uint32_t d = static_cast<uint32_t>((n >> shift) & ((1u << width) - 1));
      if (d || any || zeroFill) {
        work[len++] = d > 15 ? '?' : digitSet[d];
        any = true;
      }
      shift -= bitsPer;
    }
    if (len == 0) work[len++] = '0';
  };
  if (radix == NUM_RADIX_10) {
    char rev[20];
    int k = 0;
    I64Value x = I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n));
    while (k < 20 && !I64IsZero(x)) {
      I64Value q, r;
      I64DivMod(x, I64FromU32(10), &q, &r);
      rev[k++] = digitSet[r.low];
      x = q;
    }
    if (zeroFill) {
      for (int i = 0; i < 20 - k; ++i) work[len++] = '0';
    } else if (k == 0) {
      work[len++] = '0';
    }
    for (int i = k - 1; i >= 0; --i) work[len++] = rev[i];
  } else if (radix == NUM_RADIX_2) {
    emitBits(64, 1, 1);
  } else if (radix == NUM_RADIX_8) {
    emitBits(64, 3, 1);
  } else {
    emitBits(64, 4, 4);
  }
  work[len] = '\0';
  static const char* const kPrefix[4] = {"D'", "B'", "Q'", "H'"};
  static const char* const kCPrefix[4] = {"", "0b", "", "0x"};
  static const char* const kSuffix[4] = {"D", "B", "Q", "H"};
  const int r = static_cast<int>(radix >> 5);
  char* o = text;
  if (negative) *o++ = '-';
  const uint32_t affix = flags & NUM_AFFIX_MASK;
  const char* before = affix == NUM_AFFIX_PREFIX ? kPrefix[r] : affix == NUM_AFFIX_C ? kCPrefix[r] : "";
  const char* after = affix == NUM_AFFIX_SUFFIX ? kSuffix[r] : "";
  o = stpcpy(o, before);
  o = stpcpy(o, work);
  std::strcpy(o, after);
}

// ---- Remainders -------------------------------------------------------------------

I64Value i64RemU(I64Value a, I64Value b) {
  I64Value q, r;
  I64DivMod(a, b, &q, &r);
  return r;
}
I64Value i64RemUByU32(I64Value a, uint32_t b) { return i64RemU(a, I64FromU32(b)); }
I64Value i64RemU32By(uint32_t a, I64Value b) { return i64RemU(I64FromU32(a), b); }
I64Value i64RemS(I64Value a, I64Value b) {
  I64Value q, r;
  I64DivModSigned(a, b, &q, &r);
  return r;
}
I64Value i64RemSByI32(I64Value a, int32_t b) { return i64RemS(a, I64FromI32(b)); }
I64Value i64RemI32By(int32_t a, I64Value b) { return i64RemS(I64FromI32(a), b); }

// ---- numFormatValue -----------------------------------------------------------------

namespace {

const char* floatSuffix(uint32_t size) { return size == 4 ? ".S" : size == 8 ? ".D" : size == 12 ? ".X" : ""; }

char* formatFloat(char* buffer, const ExprValue* v, int radix, int withPrefix) {
  const uint32_t size = v->size <= 12 ? v->size : 12;
  uint8_t b[12] = {};
  const bool big = archIsBigEndian();
  for (uint32_t i = 0; i < size; ++i) b[i] = big ? v->value.bytes[i] : v->value.bytes[size - 1 - i];
  char* o = buffer;
  if (radix == 10) {
    if ((size == 4 || size == 8 || size == 12) && sfFloatToText(v->value.bytes, buffer, static_cast<int>(size)) == 0)
      return buffer;
    radix = 16;
  }
  static const char* const kHex = "0123456789ABCDEF";
  if (withPrefix) o = stpcpy(o, radix == 2 ? "B'" : radix == 8 ? "Q'" : "H'");
  if (radix == 2) {
    for (uint32_t i = 0; i < size; ++i)
      for (int bit = 7; bit >= 0; --bit) *o++ = (b[i] >> bit) & 1 ? '1' : '0';
  } else if (radix == 8) {
    // Groups of three bytes counted from the least significant end.
    uint32_t first = size % 3 ? size % 3 : 3;
    for (uint32_t at = 0; at < size;) {
      const uint32_t count = at == 0 ? first : 3;
      uint32_t group = 0;
      for (uint32_t i = 0; i < count; ++i) group = (group << 8) | b[at + i];
      const int digits = count == 1 ? 3 : count == 2 ? 6 : 8;
      for (int d = digits - 1; d >= 0; --d) *o++ = static_cast<char>('0' + ((group >> (3 * d)) & 7));
      at += count;
    }
  } else {
    for (uint32_t i = 0; i < size; ++i) {
      *o++ = kHex[b[i] >> 4];
      *o++ = kHex[b[i] & 15];
    }
  }
  std::strcpy(o, floatSuffix(v->size));
  return buffer;
}

}  // namespace

char* numFormatValue(char* buffer, const ExprValue* v, int radix, int withPrefix) {
  if (radix == 0) radix = g_defaultRadix;
  if (radix != 2 && radix != 8 && radix != 10 && radix != 16) return nullptr;
  if (v->kind == EXPR_KIND_FLOAT) return formatFloat(buffer, v, radix, withPrefix);
  if (v->kind != EXPR_KIND_INTEGER && v->kind != EXPR_KIND_BOOLEAN) return nullptr;

  // Width in bits.
  uint32_t n;
  I64Value x = v->value.integer;
  if (v->kind == EXPR_KIND_BOOLEAN) {
    n = 1;
    x = I64Make(0, x.low & 1);
  } else if ((v->size & 0xFF00) == 0xFF00) {
    n = v->size & 0xFF;
  } else {
    n = v->size * 8;
  }
  if (n < 1 || n > 64) n = 64;
  if (n <= 32) x = I64Make(0, x.low & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1));
  else if (n < 64) x = I64Make(x.high & ((1u << (n - 32)) - 1), x.low);

  char* d = withPrefix ? buffer + 2 : buffer;
  const uint32_t bytes = (n + 7) / 8;
  if (radix == 2) {
    if (n <= 32) {
      for (uint32_t i = 0; i < n; ++i) d[i] = (x.low >> (n - 1 - i)) & 1 ? '1' : '0';
      d[n] = '\0';
    } else {
      numFormatI64(d, x, NUM_RADIX_2 | NUM_ZERO_FILL);
    }
  } else if (radix == 8) {
    if (bytes <= 4) std::sprintf(d, "%0*o", static_cast<int>((bytes * 8 + 2) / 3), x.low);
    else numFormatI64(d, x, NUM_RADIX_8 | NUM_ZERO_FILL);
  } else if (radix == 10) {
    if (n <= 32) {
      if (v->isSigned && ((x.low >> (n - 1)) & 1)) {
        const uint32_t magnitude = n == 32 ? 0u - x.low : (1u << n) - x.low;
        std::sprintf(d, "-%u", magnitude);
      } else {
        std::sprintf(d, "%u", x.low);
      }
    } else {
      numFormatI64(d, x, v->isSigned ? NUM_SIGNED : 0u);
    }
  } else {
    if (bytes <= 4) std::sprintf(d, "%0*X", static_cast<int>(2 * bytes), x.low);
    else numFormatI64(d, x, NUM_RADIX_16 | NUM_ZERO_FILL | NUM_UPPER);
  }
  if (withPrefix) {
    if (radix == 10 && d[0] == '-') {
      std::memcpy(buffer, "-D'", 3);
      std::memmove(buffer + 3, d + 1, std::strlen(d + 1) + 1);
    } else {
      std::memcpy(buffer, radix == 2 ? "B'" : radix == 8 ? "Q'" : radix == 10 ? "D'" : "H'", 2);
    }
  }
  return buffer;
}

char* numFormatLong(char* buffer, const uint32_t* number, int radix, int withPrefix) {
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = 4;
  v.value.integer = I64FromU32(*number);
  return numFormatValue(buffer, &v, radix, withPrefix);
}

// ---- Byte order ------------------------------------------------------------------------

void ordPutHalfword(uint16_t value, uint8_t* b) {
  if (archIsBigEndian()) {
    b[0] = static_cast<uint8_t>(value >> 8);
    b[1] = static_cast<uint8_t>(value);
  } else {
    b[0] = static_cast<uint8_t>(value);
    b[1] = static_cast<uint8_t>(value >> 8);
  }
}

void ordPutWord(uint32_t value, uint8_t* b) {
  const bool big = archIsBigEndian();
  for (int i = 0; i < 4; ++i) {
    const int shift = big ? 24 - 8 * i : 8 * i;
    b[i] = static_cast<uint8_t>(value >> shift);
  }
}

void ordPutDword(I64Value value, uint8_t* b) {
  if (archIsBigEndian()) {
    ordPutWord(value.high, b);
    ordPutWord(value.low, b + 4);
  } else {
    ordPutWord(value.low, b);
    ordPutWord(value.high, b + 4);
  }
}

void ordGetHalfword(const uint8_t* b, uint16_t* out) {
  *out = archIsBigEndian() ? static_cast<uint16_t>((b[0] << 8) | b[1]) : static_cast<uint16_t>((b[1] << 8) | b[0]);
}

void ordGetWord(const uint8_t* b, uint32_t* out) {
  const bool big = archIsBigEndian();
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int shift = big ? 24 - 8 * i : 8 * i;
    v |= static_cast<uint32_t>(b[i]) << shift;
  }
  *out = v;
}

void ordGetDword(const uint8_t* b, I64Value* out) {
  uint32_t first, second;
  ordGetWord(b, &first);
  ordGetWord(b + 4, &second);
  *out = archIsBigEndian() ? I64Make(first, second) : I64Make(second, first);
}
