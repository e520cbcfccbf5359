// Software floating point of the engine: the target's single (4 bytes),
// double (8) and extended (12) formats in its own byte order, converted
// through a 73-bit internal value (unit bit 88 of a 96-bit mantissa, bit 16
// the sticky bit of right shifts). Host floating point is never used, so a
// value shows and enters the same on every host.
//
// The conversions share one work value and a saved copy of it (the value
// before rounding, used again for denormals), like the rest of the engine
// they are entered by one thread at a time.
#include "expr/softfloat.h"

#include <cstring>
#include <utility>

#include "base/arch.h"
#include "kzdbg/engine.h"

namespace {

using u128 = unsigned __int128;

constexpr int32_t kExpSpecial = 0x7FFFFFFF;            // infinity, not-a-number
constexpr int32_t kExpZero = static_cast<int32_t>(0x80000000);  // zero after normalising
constexpr u128 kMask96 = (static_cast<u128>(1) << 96) - 1;
constexpr u128 kUnit = static_cast<u128>(1) << 88;
constexpr u128 kSticky = static_cast<u128>(1) << 16;

struct SoftFloat {
  u128 mant = 0;  // 96 bits used
  int32_t exp = 0;
  uint32_t sign = 0;
};

enum Format { kSingle = 0, kDouble = 1, kExtended = 2 };

struct FormatInfo {
  int32_t maxExp, minExp;
  uint32_t fieldMask, bias;
  int digits;
  char letter;
  int keptBits;  // mantissa bits kept from bit 88 down
  int bytes;
};
constexpr FormatInfo kFormats[3] = {
    {127, -126, 255, 127, 7, 'S', 24, 4},
    {1023, -1022, 2047, 1023, 16, 'D', 53, 8},
    {16383, -16383, 32767, 16383, 19, 'X', 64, 12},
};

Format formatOfSize(int size) { return size == 4 ? kSingle : size == 8 ? kDouble : kExtended; }

// Powers of ten 10^(2^k): exponent and mantissa bits 95..16 (bytes 11..2).
// From 10^32 on these are not the nearest 73-bit values; they are the ones
// the conversions have always used, so results stay as they were.
struct PowerRow {
  int32_t exp;
  uint16_t top;      // bits 95..80
  uint64_t low;      // bits 79..16
};
constexpr PowerRow kPowerRows[13] = {
    {3, 0x0140, 0x0000000000000000ull},     {6, 0x0190, 0x0000000000000000ull},
    {13, 0x0138, 0x8000000000000000ull},    {26, 0x017D, 0x7840000000000000ull},
    {53, 0x011C, 0x37937E0800000000ull},    {106, 0x013B, 0x8B5B5056E16B3BE1ull},
    {212, 0x0184, 0xF03E93FF9F4DAA7Bull},   {425, 0x0127, 0x748F9301D319BF8Full},
    {850, 0x0154, 0xFDD7F73BF3BD1BC1ull},   {1700, 0x01C6, 0x33415D4C1D238DA7ull},
    {3401, 0x0192, 0xECEB0D02EA182EE3ull},  {6803, 0x013D, 0x1676BB8A7ABBC975ull},
    {13606, 0x0188, 0xC0A40514412F35F1ull},
};
// Binary-exponent thresholds of the scaling loops: the table's exponents,
// then the largest one any value can reach.
constexpr int32_t kThresholds[14] = {3, 6, 13, 26, 53, 106, 212, 425, 850, 1700, 3401, 6803, 13606, 32766};

SoftFloat power(int k) {
  SoftFloat p;
  p.mant = ((static_cast<u128>(kPowerRows[k].top) << 64) | kPowerRows[k].low) << 16;
  p.exp = kPowerRows[k].exp;
  return p;
}

// The work value and its saved copy.
SoftFloat g_work;
SoftFloat g_saved;

bool isZero(const SoftFloat& v) { return v.mant == 0; }

// Right shift; every bit that falls below bit 16 is or-ed into bit 16.
void shiftRight(SoftFloat& v, uint32_t n) {
  if (n == 0) return;
  bool lost;
  if (n >= 96) {
    lost = v.mant != 0;
    v.mant = 0;
  } else {
    lost = (v.mant & ((static_cast<u128>(1) << (n + 16)) - 1)) != 0;
    v.mant >>= n;
  }
  v.mant &= ~static_cast<u128>(0xFFFF);
  if (lost) v.mant |= kSticky;
}

void shiftLeft(SoftFloat& v, uint32_t n) { v.mant = n >= 96 ? 0 : (v.mant << n) & kMask96; }

int highestBit(u128 m) {
  uint64_t hi = static_cast<uint64_t>(m >> 64);
  if (hi) return 127 - __builtin_clzll(hi);
  uint64_t lo = static_cast<uint64_t>(m);
  return lo ? 63 - __builtin_clzll(lo) : -1;
}

void normalise(SoftFloat& v) {
  if ((v.mant >> 88) == 1) return;
  if ((v.mant >> 16) == 0) {
    v.mant = 0;
    v.exp = kExpZero;
    return;
  }
  int top = highestBit(v.mant);
  if (top > 88) {
    shiftRight(v, static_cast<uint32_t>(top - 88));
    v.exp += top - 88;
  } else {
    shiftLeft(v, static_cast<uint32_t>(88 - top));
    v.exp -= 88 - top;
  }
}

// The product of the 73-bit mantissas, with unit bit 88, the rest sticky.
SoftFloat multiply(const SoftFloat& a, const SoftFloat& b) {
  SoftFloat r;
  r.sign = a.sign ^ b.sign;
  if (isZero(a) || isZero(b)) {
    r.exp = kExpZero;
    return r;
  }
  const u128 x = a.mant >> 16, y = b.mant >> 16;  // 80 bits each
  const u128 m64 = (static_cast<u128>(1) << 64) - 1;
  const u128 xl = x & m64, xh = x >> 64, yl = y & m64, yh = y >> 64;
  // 192-bit product in three 64-bit limbs.
  u128 ll = xl * yl;
  u128 mid = xl * yh + xh * yl + (ll >> 64);
  u128 hh = xh * yh + (mid >> 64);
  uint64_t p0 = static_cast<uint64_t>(ll), p1 = static_cast<uint64_t>(mid), p2 = static_cast<uint64_t>(hh);
  // (x * 2^16)(y * 2^16) / 2^88 = x * y / 2^56.
  u128 low128 = (static_cast<u128>(p1) << 64) | p0;
  u128 m = (low128 >> 56) | (static_cast<u128>(p2) << 72);
  bool lost = (low128 & ((static_cast<u128>(1) << 56) - 1)) != 0 || (m & 0xFFFF) != 0;
  r.mant = m & ~static_cast<u128>(0xFFFF);
  if (lost) r.mant |= kSticky;
  r.exp = a.exp + b.exp;
  normalise(r);
  return r;
}

SoftFloat divide(const SoftFloat& a, const SoftFloat& b) {
  SoftFloat r;
  r.sign = a.sign ^ b.sign;
  if (isZero(a) || isZero(b)) {
    r.exp = kExpZero;
    return r;
  }
  // The quotient's bits 88..16 are floor(A * 2^72 / B) of the 73-bit
  // mantissas A and B (bit 16 up); the rest sticky. In two steps of 36
  // bits, so that every dividend fits 128 bits.
  const u128 x = a.mant >> 16, y = b.mant >> 16;
  const u128 n1 = x << 36;
  const u128 q1 = n1 / y, n2 = (n1 % y) << 36;
  const u128 q2 = n2 / y, rem = n2 % y;
  r.mant = ((q1 << 36) | q2) << 16;
  if (rem != 0) r.mant |= kSticky;
  r.exp = a.exp - b.exp;
  normalise(r);
  return r;
}

// Rounds to the format's kept bits, nearest with ties to even. Returns 1
// when a discarded bit was set.
int roundTo(SoftFloat& v, Format f) {
  const int kept = kFormats[f].keptBits;
  const int guardBit = 88 - kept;
  const u128 guard = static_cast<u128>(1) << guardBit;
  const bool g = (v.mant & guard) != 0;
  const bool s = (v.mant & (guard - 1) & ~static_cast<u128>(0xFFFF)) != 0;
  const bool last = (v.mant & (guard << 1)) != 0;
  v.mant &= ~((guard << 1) - 1);
  if (g && (s || last)) {
    v.mant += guard << 1;
    if (v.mant >> 89) {
      v.mant = kUnit;
      ++v.exp;
    }
  }
  return g || s ? 1 : 0;
}

// The value's bits as a number of the format's width, most significant
// first in bytes[0..width-1].
void pack(const SoftFloat& v, Format f, uint8_t* out) {
  const FormatInfo& fi = kFormats[f];
  uint32_t field;
  if (v.exp == kExpSpecial || v.exp > fi.maxExp) {
    field = fi.fieldMask;
  } else if (isZero(v) || v.exp == kExpZero || v.exp < fi.minExp) {
    field = 0;
  } else {
    field = static_cast<uint32_t>(v.exp + static_cast<int32_t>(fi.bias)) & fi.fieldMask;
  }
  std::memset(out, 0, 12);
  if (f == kSingle) {
    uint32_t frac = static_cast<uint32_t>(v.mant >> 65) & 0x7FFFFF;
    uint32_t w = (v.sign << 31) | (field << 23) | frac;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(w >> (24 - 8 * i));
  } else if (f == kDouble) {
    uint64_t frac = static_cast<uint64_t>(v.mant >> 36) & ((1ull << 52) - 1);
    uint64_t w = (static_cast<uint64_t>(v.sign) << 63) | (static_cast<uint64_t>(field) << 52) | frac;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(w >> (56 - 8 * i));
  } else {
    uint32_t head = (v.sign << 15) | field;
    out[0] = static_cast<uint8_t>(head >> 8);
    out[1] = static_cast<uint8_t>(head);
    uint64_t m = static_cast<uint64_t>(v.mant >> 25);
    for (int i = 0; i < 8; ++i) out[4 + i] = static_cast<uint8_t>(m >> (56 - 8 * i));
  }
}

// Target bytes <-> the number most significant first.
void fromTarget(const uint8_t* bytes, int width, uint8_t* msbFirst) {
  if (archIsBigEndian()) {
    std::memcpy(msbFirst, bytes, static_cast<size_t>(width));
  } else {
    for (int i = 0; i < width; ++i) msbFirst[i] = bytes[width - 1 - i];
  }
}
void toTarget(const uint8_t* msbFirst, int width, uint8_t* bytes) {
  uint8_t tmp[12];
  std::memcpy(tmp, msbFirst, static_cast<size_t>(width));
  if (archIsBigEndian()) {
    std::memcpy(bytes, tmp, static_cast<size_t>(width));
  } else {
    for (int i = 0; i < width; ++i) bytes[i] = tmp[width - 1 - i];
  }
}

// Unpacks into the work value; 8 for an infinity, 16 for not-a-number.
int unpack(const uint8_t* bytes, Format f) {
  const FormatInfo& fi = kFormats[f];
  uint8_t b[12];
  fromTarget(bytes, fi.bytes, b);
  SoftFloat& v = g_work;
  uint32_t field;
  u128 frac;
  if (f == kSingle) {
    uint32_t w = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    v.sign = w >> 31;
    field = (w >> 23) & 0xFF;
    frac = static_cast<u128>(w & 0x7FFFFF) << 65;
  } else if (f == kDouble) {
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | b[i];
    v.sign = static_cast<uint32_t>(w >> 63);
    field = static_cast<uint32_t>(w >> 52) & 0x7FF;
    frac = static_cast<u128>(w & ((1ull << 52) - 1)) << 36;
  } else {
    uint32_t head = (uint32_t{b[0]} << 8) | b[1];
    v.sign = head >> 15;
    field = head & 0x7FFF;
    uint64_t m = 0;
    for (int i = 0; i < 8; ++i) m = (m << 8) | b[4 + i];
    frac = static_cast<u128>(m) << 25;
  }
  v.mant = frac;
  if (field == fi.fieldMask) {
    v.exp = kExpSpecial;
    u128 fracOnly = f == kExtended ? (frac & (kUnit - 1)) : frac;
    if (fracOnly != 0) {
      if (f != kExtended) v.mant |= kUnit;
      return 16;
    }
    v.mant = 0;
    return 8;
  }
  if (field == 0) {
    if (frac == 0) {
      v.exp = 0;
      return 0;
    }
    v.exp = f == kExtended ? -static_cast<int32_t>(fi.bias) : 1 - static_cast<int32_t>(fi.bias);
  } else {
    v.exp = static_cast<int32_t>(field) - static_cast<int32_t>(fi.bias);
    if (f != kExtended) v.mant |= kUnit;
  }
  normalise(v);
  return 0;
}

// Denormalises the saved value for the format (underflow): 2, or 3 when
// the rounding was inexact.
int denormalise(Format f, uint8_t* out) {
  const FormatInfo& fi = kFormats[f];
  SoftFloat v = g_saved;
  int64_t shift = static_cast<int64_t>(fi.minExp) - v.exp;
  shiftRight(v, shift > 200 ? 200u : static_cast<uint32_t>(shift));
  int inexact = roundTo(v, f);
  // A rounding that carried back to the unit bit gives the smallest normal
  // single or double; everything else packs with the zero field.
  v.exp = (v.mant >> 88) == 1 && f != kExtended ? fi.minExp : fi.minExp - 1;
  pack(v, f, out);
  g_work = v;
  return 2 | inexact;
}

void packInfinity(Format f, uint32_t sign, uint8_t* out) {
  SoftFloat v;
  v.exp = kExpSpecial;
  v.sign = sign;
  g_work = v;
  pack(v, f, out);
}

// Rounds and packs the work value for the format: 0 or 1 (inexact),
// 2/3 underflow, 4 overflow.
int finish(Format f, uint8_t* msbFirst) {
  const FormatInfo& fi = kFormats[f];
  g_saved = g_work;
  SoftFloat& v = g_work;
  int inexact = roundTo(v, f);
  if (isZero(v) || v.exp == kExpZero) {
    v.exp = kExpZero;
    pack(v, f, msbFirst);
    return inexact;
  }
  if (v.exp > fi.maxExp) {
    packInfinity(f, g_saved.sign, msbFirst);
    return 4;
  }
  if (v.exp < fi.minExp) return denormalise(f, msbFirst) | inexact;
  pack(v, f, msbFirst);
  return inexact;
}

}  // namespace

int sfConvert(const uint8_t* source, uint8_t* destination, int sourceSize, int destinationSize) {
  const Format from = formatOfSize(sourceSize), to = formatOfSize(destinationSize);
  uint8_t out[12];
  int r = unpack(source, from);
  if (r == 8) {
    packInfinity(to, g_work.sign, out);
  } else if (r == 16) {
    pack(g_work, to, out);
    // A payload that lies wholly in the dropped bits would turn the value
    // into an infinity; keep it a not-a-number.
    SoftFloat probe;
    const u128 keptFrac = g_work.mant & (kUnit - 1) & ~((static_cast<u128>(1) << (89 - kFormats[to].keptBits)) - 1);
    if (keptFrac == 0) {
      probe = g_work;
      probe.mant |= kUnit >> 1;
      pack(probe, to, out);
    }
  } else {
    r = finish(to, out);
  }
  toTarget(out, kFormats[to].bytes, destination);
  return r;
}

int sfTextToFloat(char* text, uint8_t* bytes, int* size, int defaultSize) {
  const char* p = text;
  uint32_t sign = 0;
  if (*p == '+' || *p == '-') sign = *p++ == '-';
  // Syntax check and the extent of the mantissa part.
  const char* mantStart = p;
  int dots = 0, digits = 0;
  while ((*p >= '0' && *p <= '9') || *p == '.') {
    if (*p == '.') ++dots;
    else ++digits;
    ++p;
  }
  if (dots > 1 || digits == 0) return 32;
  const char* mantEnd = p;
  int letterSize = 0;
  bool expNegative = false, expOverflow = false;
  int64_t exponent = 0;
  if (*p != '\0') {
    switch (*p) {
      case 'S': case 's': letterSize = 4; break;
      case 'D': case 'd': letterSize = 8; break;
      case 'X': case 'x': letterSize = 12; break;
      default: return 32;
    }
    ++p;
    if (*p == '+' || *p == '-') expNegative = *p++ == '-';
    if (*p < '0' || *p > '9') {
      if (*p != '\0' || p[-1] == '+' || p[-1] == '-') return 32;
    }
    while (*p >= '0' && *p <= '9') {
      if (exponent <= 6000) exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (*p != '\0') return 32;
    if (exponent > 6000) expOverflow = true;
  }
  const int dsize = letterSize ? letterSize : (defaultSize == 4 || defaultSize == 8 ? defaultSize : 12);
  if (size) *size = dsize;
  const Format f = formatOfSize(dsize);

  // Decimal digits into the work value: the first 21 significant digits
  // as an integer (below 10^21 < 2^70, so exact in the 73-bit mantissa,
  // as ten times the value plus the digit is at every step).
  SoftFloat& v = g_work;
  v = SoftFloat{};
  int64_t dexp = 0;
  bool afterDot = false, significant = false;
  int taken = 0;
  u128 digitsValue = 0;
  for (const char* q = mantStart; q < mantEnd; ++q) {
    if (*q == '.') {
      afterDot = true;
      continue;
    }
    const int d = *q - '0';
    if (!significant && d == 0) {
      if (afterDot) --dexp;
      continue;
    }
    significant = true;
    if (taken < 21) {
      digitsValue = digitsValue * 10 + static_cast<unsigned>(d);
      ++taken;
      if (afterDot) --dexp;
    } else if (!afterDot) {
      ++dexp;
    }
  }
  if (significant) {
    const int top = highestBit(digitsValue);
    v.mant = digitsValue << (88 - top);
    v.exp = top;
  }
  uint8_t out[12];
  int result = 0;
  if (!significant) {
    v = SoftFloat{};
    v.exp = kExpZero;
    v.sign = sign;
    pack(v, f, out);
    toTarget(out, kFormats[f].bytes, bytes);
    return 0;
  }
  v.sign = sign;
  dexp += expNegative ? -exponent : exponent;
  const int64_t mag = dexp < 0 ? -dexp : dexp;
  if (expOverflow || mag >= 8192) {
    if (dexp < 0) {
      v.mant = 0;
      v.exp = kExpZero;
      pack(v, f, out);
      result = 2;
    } else {
      packInfinity(f, sign, out);
      result = 4;
    }
    toTarget(out, kFormats[f].bytes, bytes);
    return result;
  }
  for (int k = 0; k <= 12; ++k) {
    if (!(mag & (int64_t{1} << k))) continue;
    v = dexp < 0 ? divide(v, power(k)) : multiply(v, power(k));
    v.sign = sign;
  }
  result = finish(f, out) & ~1;
  toTarget(out, kFormats[f].bytes, bytes);
  return result;
}

int sfFloatToText(const uint8_t* bytes, char* text, int size) {
  const Format f = formatOfSize(size);
  const FormatInfo& fi = kFormats[f];
  if (unpack(bytes, f) != 0) return 32;
  SoftFloat v = g_work;
  char* o = text;
  *o++ = v.sign ? '-' : ' ';
  if (isZero(v) || v.exp == kExpZero) {
    std::memcpy(o, "0.0", 3);
    o += 3;
    *o++ = fi.letter;
    std::memcpy(o, "+0", 3);
    return 0;
  }
  v.sign = 0;
  // Scale into [1/8, 2) with a decimal exponent.
  int32_t e = 0;
  while (v.exp <= -4) {
    int k = 0;
    while (k < 12 && kThresholds[k + 1] + 1 <= -static_cast<int64_t>(v.exp)) ++k;
    v = multiply(v, power(k));
    e -= 1 << k;
  }
  while (v.exp >= 3) {
    int k = 0;
    while (k < 12 && kThresholds[k + 1] <= v.exp) ++k;
    v = divide(v, power(k));
    e += 1 << k;
  }
  if (v.exp == 1 || v.exp == 2) {
    v = divide(v, power(0));
    e += 1;
  }
  // Fixed-point fraction with its unit at bit 88.
  u128 x = v.mant;
  if (v.exp < 0) x >>= -v.exp;
  int n = fi.digits;
  int d[24] = {};
  const u128 below88 = kUnit - 1;
  for (int i = 0; i <= n; ++i) {
    u128 y = x + (x >> 2);
    d[i] = static_cast<int>(y >> 85);
    x = (y << 3) & below88;
    if (i == 0 && d[0] >= 10) --n;
  }
  // Round half up on the last digit.
  d[n] += 5;
  for (int i = n; i > 0 && d[i] >= 10; --i) {
    d[i] -= 10;
    d[i - 1] += 1;
  }
  char digits[24];
  int count = 0;
  if (d[0] >= 10) {
    if (d[0] >= 20) {
      *o++ = '2';
      d[0] -= 20;
    } else {
      *o++ = '1';
      d[0] -= 10;
    }
    ++e;
    for (int i = 0; i < n; ++i) digits[count++] = static_cast<char>('0' + d[i]);
  } else {
    *o++ = static_cast<char>('0' + d[0]);
    for (int i = 1; i < n; ++i) digits[count++] = static_cast<char>('0' + d[i]);
  }
  *o++ = '.';
  while (count > 1 && digits[count - 1] == '0') --count;
  if (count == 0) digits[count++] = '0';
  std::memcpy(o, digits, static_cast<size_t>(count));
  o += count;
  *o++ = fi.letter;
  int32_t shown = e - 1;
  *o++ = shown < 0 ? '-' : '+';
  uint32_t mag = shown < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(shown)) : static_cast<uint32_t>(shown);
  char rev[12];
  int r = 0;
  do {
    rev[r++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag);
  while (r) *o++ = rev[--r];
  *o = '\0';
  return 0;
}

int sfToInteger(const uint8_t* bytes, int size, int isSigned, I64Value* out) {
  *out = I64Value{};
  const int r = unpack(bytes, formatOfSize(size));
  if (r == 8 || r == 16) return r;
  const SoftFloat& v = g_work;
  if (isZero(v) || v.exp == kExpZero || v.exp < 0) return 0;
  // Unit bit 88: the integer part is the mantissa shifted by 88 - exp.
  if (v.exp > 63) return SF_OVERFLOW;
  const uint64_t magnitude = static_cast<uint64_t>(v.mant >> (88 - v.exp));
  if (isSigned && !v.sign && magnitude > 0x7FFFFFFFFFFFFFFFull) return SF_OVERFLOW;
  if (isSigned && v.sign && magnitude > 0x8000000000000000ull) return SF_OVERFLOW;
  const uint64_t n = v.sign ? ~magnitude + 1 : magnitude;
  *out = I64Make(static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(n));
  return 0;
}

int sfFromInteger(I64Value value, int isSigned, uint8_t* bytes, int size) {
  uint64_t n = (static_cast<uint64_t>(value.high) << 32) | value.low;
  SoftFloat& v = g_work;
  v = SoftFloat{};
  if (isSigned && (n >> 63)) {
    v.sign = 1;
    n = ~n + 1;
  }
  // The number's bits from bit 32 up, so that normalising loses none.
  v.mant = static_cast<u128>(n) << 32;
  v.exp = 56;
  normalise(v);
  const Format f = formatOfSize(size);
  uint8_t out[12];
  const int r = finish(f, out);
  toTarget(out, kFormats[f].bytes, bytes);
  return r;
}
