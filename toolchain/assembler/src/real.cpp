// Real constant conversion: decimal text to IEEE single, double and
// extended bytes through a 96-bit mantissa (exact powers of ten rounded
// once to 96 bits, each product and quotient rounded to nearest even), and
// the fixed-point form of the FIXED option.
#include "kzasm/real.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kzasm/cpu_options.h"
#include "kzasm/messages.h"

namespace kzasm {

namespace {

using u128 = unsigned __int128;

// Turns the text of real constants into big-endian bytes. CPUreal_to_bytes strips prefix and
// suffix, splits off the exponent and hands the parts to FLTconvert, or to FIXconvert when
// g_cpu.fixed_point is set. FLTconvert gathers the digits into an integer, scales it by powers of
// ten as a RealValue and lets finish round it to the target format. The numeric codes passed up
// inside are 0 for success, 2 for underflow, 4 for overflow and 32 for malformed text, which
// CPUreal_to_bytes maps to the kReal results.
constexpr int kMantBits = 96;
const u128 kLimit = static_cast<u128>(1) << kMantBits;

// value = m * 2^(exp - 95); a nonzero m has bit 95 set.
struct RealValue {
  u128 m = 0;
  int32_t exp = 0;
  uint32_t sign = 0;
};

int bit_length(u128 v) {
  int n = 0;
  while (v) {
    v >>= 1;
    ++n;
  }
  return n;
}

// Rounds m (bits below `shift` are dropped) to nearest even; sticky adds
// the bits lost before.
u128 round_shift(u128 m, int shift, bool sticky_in, bool& carry_bit_out) {
  // carry_bit_out tells that the value was rounded up, not that it outgrew its width; callers
  // check for that themselves. With a shift of 2, 11 (2.75) becomes 3, the tie 10 (2.5) stays at
  // the even 2 and the tie 14 (3.5) goes to 4.
  carry_bit_out = false;
  if (shift <= 0) return m << -shift;
  const u128 kept = m >> shift;
  const bool round = (m >> (shift - 1)) & 1;
  const u128 mask = (static_cast<u128>(1) << (shift - 1)) - 1;
  const bool sticky = sticky_in || (m & mask) != 0;
  u128 r = kept;
  if (round && (sticky || (kept & 1))) ++r;
  carry_bit_out = r != kept;
  return r;
}

// Renormalises after a rounding that may have carried to 2^96.
void settle(RealValue& v) {
  if (v.m == kLimit) {
    v.m >>= 1;
    ++v.exp;
  }
}

RealValue from_integer(u128 n) {
  RealValue v;
  if (n == 0) return v;
  const int len = bit_length(n);
  // n must be below 2^96, or the shift count would be negative. For 10 the length is 4, so exp is
  // 3.
  v.m = n << (kMantBits - len);
  v.exp = len - 1;
  return v;
}

RealValue multiply(const RealValue& a, const RealValue& b) {
  RealValue r;
  r.sign = a.sign ^ b.sign;
  if (a.m == 0 || b.m == 0) return r;
  uint32_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = static_cast<uint32_t>(a.m >> (32 * i));
    y[i] = static_cast<uint32_t>(b.m >> (32 * i));
  }
  uint32_t p[6] = {};
  for (int i = 0; i < 3; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 3; ++j) {
      // This cannot overflow: the largest product plus two 32-bit values of all ones is exactly
      // 2^64 - 1.
      const uint64_t t = static_cast<uint64_t>(x[i]) * y[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    p[i + 3] = static_cast<uint32_t>(carry);
  }
  const u128 hi = (static_cast<u128>(p[5]) << 64) | (static_cast<u128>(p[4]) << 32) | p[3];
  const u128 lo = (static_cast<u128>(p[2]) << 64) | (static_cast<u128>(p[1]) << 32) | p[0];
  // Both factors lie in [2^95, 2^96), so the product has its top bit at 191 or 190. In the first
  // case hi is already normalised and the exponent grows by one; in the second everything moves up
  // one bit. For 10 * 10, with exponents of 3, the second case applies and gives 6, as 64 <= 100 <
  // 128.
  if (hi >> 95) {
    const bool round = (lo >> 95) & 1;
    const bool sticky = (lo & ((static_cast<u128>(1) << 95) - 1)) != 0;
    r.m = hi;
    if (round && (sticky || (hi & 1))) ++r.m;
    r.exp = a.exp + b.exp + 1;
  } else {
    const u128 m = (hi << 1) | (lo >> 95);
    const bool round = (lo >> 94) & 1;
    const bool sticky = (lo & ((static_cast<u128>(1) << 94) - 1)) != 0;
    r.m = m;
    if (round && (sticky || (m & 1))) ++r.m;
    r.exp = a.exp + b.exp;
  }
  settle(r);
  return r;
}

RealValue divide(const RealValue& a, const RealValue& b) {
  RealValue r;
  r.sign = a.sign ^ b.sign;
  if (a.m == 0 || b.m == 0) return r;
  u128 rem = a.m;
  u128 q = 0;
  // Plain long division, one bit per step. rem stays below twice b.m, so a single subtraction is
  // enough each time. The 98 steps yield 96 result bits and at least one more to round by, with
  // the remainder as sticky.
  for (int i = 0; i < 98; ++i) {
    q <<= 1;
    if (rem >= b.m) {
      rem -= b.m;
      q |= 1;
    }
    rem <<= 1;
  }
  const bool sticky = rem != 0;
  bool carried = false;
  // The first quotient bit is set only if a.m >= b.m. Otherwise the quotient is one bit shorter
  // and the exponent one lower.
  if (q >> 97) {
    r.m = round_shift(q, 2, sticky, carried);
    r.exp = a.exp - b.exp;
  } else {
    r.m = round_shift(q, 1, sticky, carried);
    r.exp = a.exp - b.exp - 1;
  }
  settle(r);
  return r;
}

// 10^(2^k), k = 0 ... 12, exact powers rounded once to 96 bits.
const RealValue* powers() {
  // Built on the first call and kept. big holds the running power in 32-bit words, lowest first,
  // and is multiplied by ten until it has reached 10^4096.
  static RealValue table[13];
  static bool made = false;
  if (made) return table;
  std::vector<uint32_t> big{1};
  uint32_t power = 0;
  int k = 0;
  while (k < 13) {
    uint64_t carry = 0;
    for (uint32_t& w : big) {
      const uint64_t t = static_cast<uint64_t>(w) * 10 + carry;
      w = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) big.push_back(static_cast<uint32_t>(carry));
    ++power;
    // Only exponents that are powers of two are stored.
    if (power != (1u << k)) continue;
    const int len = static_cast<int>((big.size() - 1) * 32) + bit_length(big.back());
    // The top 98 bits of the number and whether any bit below them is set.
    u128 top = 0;
    bool sticky = false;
    for (int bit = len - 1; bit >= 0; --bit) {
      const bool b = (big[static_cast<size_t>(bit / 32)] >> (bit % 32)) & 1;
      if (len - 1 - bit < 98) {
        top = (top << 1) | (b ? 1 : 0);
      } else if (b) {
        sticky = true;
      }
    }
    const int taken = len < 98 ? len : 98;
    RealValue v;
    bool carried = false;
    // 10^16 needs 54 bits and is stored as it is; 10^32 needs 107 and has to be rounded.
    if (taken <= kMantBits) {
      v.m = top << (kMantBits - taken);
    } else {
      v.m = round_shift(top, taken - kMantBits, sticky, carried);
    }
    v.exp = len - 1;
    settle(v);
    table[k++] = v;
  }
  made = true;
  return table;
}

// A normal number is stored with the exponent field e + bias. The smallest field is 1 for single
// (-126 + 127) and double, but 0 for extended.
struct Format {
  int precision;  // mantissa bits with the leading one
  int bias;
  int emax;
  int emin;
  uint32_t bytes;
};

constexpr Format kSingle{24, 127, 127, -126, 4};
constexpr Format kDouble{53, 1023, 1023, -1022, 8};
constexpr Format kExtended{64, 16383, 16383, -16383, 12};

void put_be(uint8_t* out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
}

// Packs sign, exponent field and mantissa (with the leading one for the
// extended format, without it otherwise).
void pack(const Format& f, uint8_t* out, uint32_t sign, uint32_t field, uint64_t mantissa) {
  // The extended format has two zero bytes between the exponent and the mantissa, which keeps its
  // leading one.
  if (f.bytes == 12) {
    put_be(out, (static_cast<uint64_t>(sign) << 15) | field, 2);
    out[2] = out[3] = 0;
    put_be(out + 4, mantissa, 8);
    return;
  }
  const int fraction_bits = f.precision - 1;
  const int exp_bits = f.bytes == 4 ? 8 : 11;
  // The leading one is implied and masked off. For 1.0 in single the fraction is 0 and the field
  // 127, giving 0x3F800000.
  const uint64_t fraction = mantissa & ((static_cast<uint64_t>(1) << fraction_bits) - 1);
  const uint64_t bits = (static_cast<uint64_t>(sign) << (fraction_bits + exp_bits)) |
                        (static_cast<uint64_t>(field) << fraction_bits) | fraction;
  put_be(out, bits, static_cast<int>(f.bytes));
}

uint32_t all_ones(const Format& f) { return f.bytes == 4 ? 0xFF : f.bytes == 8 ? 0x7FF : 0x7FFF; }

int write_overflow(const Format& f, uint8_t* out, uint32_t sign) {
  // An exponent field of all ones with a zero mantissa is infinity; the sign is kept.
  pack(f, out, sign, all_ones(f), 0);
  return 4;
}

int write_underflow(const Format& f, uint8_t* out, const RealValue& v) {
  // Shifts the mantissa down to the fixed exponent emin to make a denormal. 2^-130 in single has a
  // shift of 4 and ends as the fraction 2^19. From a shift of 80 on nothing can survive the
  // rounding, so only sticky is set. The result is reported as underflow even if it is not zero.
  const int shift = f.emin - v.exp;
  u128 m = 0;
  bool sticky = false;
  if (v.m != 0 && shift >= 0 && shift < 80) {
    m = v.m >> shift;
    sticky = shift > 0 && (v.m & ((static_cast<u128>(1) << shift) - 1)) != 0;
  } else {
    sticky = v.m != 0;
  }
  bool carried = false;
  const u128 r = round_shift(m, kMantBits - f.precision, sticky, carried);
  const u128 lead = static_cast<u128>(1) << (f.precision - 1);
  // Rounding can lift the value to the smallest normal number. The field must then be 1, because
  // pack drops the leading bit and field 0 would turn the number into zero.
  if (f.bytes != 12 && r >= lead) {
    pack(f, out, v.sign, 1, static_cast<uint64_t>(r));
  } else {
    pack(f, out, v.sign, 0, static_cast<uint64_t>(r));
  }
  return 2;
}

int finish(const Format& f, uint8_t* out, const RealValue& v) {
  if (v.m == 0) {
    pack(f, out, v.sign, 0, 0);
    return 0;
  }
  bool carried = false;
  u128 r = round_shift(v.m, kMantBits - f.precision, false, carried);
  int32_t e = v.exp;
  // Rounding may carry into a new top bit: 16777215.5 in single rounds to 2^24, so the mantissa is
  // halved and the exponent raised. This comes before the range checks, since the carry can push
  // the exponent over emax.
  if (r == (static_cast<u128>(1) << f.precision)) {
    r >>= 1;
    ++e;
  }
  if (e > f.emax) return write_overflow(f, out, v.sign);
  // The unrounded v is passed on, not r, so that a denormal is rounded only once.
  if (e < f.emin) return write_underflow(f, out, v);
  pack(f, out, v.sign, static_cast<uint32_t>(e + f.bias), static_cast<uint64_t>(r));
  return 0;
}

const Format* format_for(uint32_t bytes) {
  switch (bytes) {
    case 4: return &kSingle;
    case 8: return &kDouble;
    case 12: return &kExtended;
    default: return nullptr;
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// buffer needs room for bytes bytes and is cleared first; with an unsupported size it is not
// touched. A null mantissa or exponent counts as empty text.
int FLTconvert(const char* mantissa, const char* exponent, uint32_t bytes, uint8_t* buffer) {
  const Format* f = format_for(bytes);
  if (!f) return 32;
  std::memset(buffer, 0, bytes);
  const char* p = mantissa ? mantissa : "";
  uint32_t sign = 0;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? 1 : 0;
  u128 acc = 0;
  int taken = 0;
  int32_t e = 0;
  bool point = false;
  bool significant = false;
  for (; *p; ++p) {
    if (*p == '.') {
      if (point) return 32;
      point = true;
      continue;
    }
    if (!is_digit(*p)) return 32;
    const int d = *p - '0';
    if (!significant && d == 0) {
      // Leading zeros use up none of the digit limit, but after the point they lower the exponent:
      // "0.0012" gives acc 12 and e -4.
      if (point) --e;
      continue;
    }
    significant = true;
    // 21 digits stay below 2^70 and fit the mantissa exactly. Later digits are dropped, and those
    // before the point raise e to keep the magnitude.
    if (taken < 21) {
      acc = acc * 10 + static_cast<u128>(d);
      ++taken;
      if (point) --e;
    } else if (!point) {
      ++e;
    }
  }
  const char* q = exponent ? exponent : "";
  bool negative_exp = false;
  if (*q == '+' || *q == '-') negative_exp = *q++ == '-';
  int32_t x = 0;
  bool range = false;
  for (; *q; ++q) {
    if (!is_digit(*q)) return 32;
    // Growth stops once x exceeds 100000, so a long exponent cannot overflow; it is out of range
    // by then anyway.
    if (x <= 100000) x = x * 10 + (*q - '0');
  }
  if (x > 6000) range = true;
  RealValue v = from_integer(acc);
  v.sign = sign;
  if (range) {
    // Zero stays zero with any exponent and is no range error.
    if (v.m == 0) {
      pack(*f, buffer, sign, 0, 0);
      return 0;
    }
    if (negative_exp) {
      pack(*f, buffer, sign, 0, 0);
      return 2;
    }
    return write_overflow(*f, buffer, sign);
  }
  e += negative_exp ? -x : x;
  if (v.m != 0) {
    const RealValue* pw = powers();
    const uint32_t mag = static_cast<uint32_t>(e < 0 ? -e : e);
    // Each set bit of the exponent selects one table entry: for 5 the value is scaled by 10^1 and
    // 10^4. Negative exponents divide by the same entries, as negative powers of ten have no
    // finite binary form.
    for (int k = 0; k < 13; ++k) {
      if (!(mag & (1u << k))) continue;
      v = e > 0 ? multiply(v, pw[k]) : divide(v, pw[k]);
      v.sign = sign;
    }
  }
  return finish(*f, buffer, v);
}

int FIXconvert(const char* mantissa, uint32_t fraction_bits, uint32_t* value) {
  const char* p = mantissa ? mantissa : "";
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t whole = 0;
  bool digits = false;
  for (; is_digit(*p); ++p) {
    // The integer part is kept modulo 2^32.
    whole = (whole * 10 + static_cast<uint64_t>(*p - '0')) & 0xFFFFFFFFull;
    digits = true;
  }
  std::vector<uint8_t> fraction;
  if (*p == '.') {
    for (++p; is_digit(*p); ++p) {
      fraction.push_back(static_cast<uint8_t>(*p - '0'));
      digits = true;
    }
  }
  // At least one digit is required on either side of the point, so "5." and ".5" pass but "." does
  // not. On failure value is not written.
  if (*p || !digits) return kRealMalformed;
  const uint32_t n = fraction_bits > 32 ? 32 : fraction_bits;
  uint32_t r = n >= 32 ? 0 : static_cast<uint32_t>(whole << n);
  // The fraction's first n binary digits: doubling the decimal fraction
  // moves its next bit into the integer place.
  uint32_t q = 0;
  for (uint32_t bit = 0; bit < n; ++bit) {
    uint32_t carry = 0;
    // Runs from the last decimal digit to the first, so the final carry is the next binary digit.
    // 0.75 gives 1.50 and then 1.0, hence the bits 11. Bits beyond n are cut off, not rounded.
    for (size_t j = fraction.size(); j-- > 0;) {
      const uint32_t t = fraction[j] * 2u + carry;
      fraction[j] = static_cast<uint8_t>(t % 10);
      carry = t / 10;
    }
    q = (q << 1) | carry;
  }
  r |= q;
  // Two's complement: "-1.5" with 16 fraction bits is 0x18000 before and 0xFFFE8000 after.
  if (negative) r = 0u - r;
  *value = r;
  return kRealOk;
}

int CPUreal_to_bytes(uint8_t* buffer, const char* text, uint32_t size_kind, uint32_t operand) {
  // A size_kind that is none of the three named kinds is taken as the byte count itself.
  uint32_t bytes = size_kind;
  if (size_kind == kRealSizeS) bytes = 4;
  if (size_kind == kRealSizeD) bytes = 8;
  if (size_kind == kRealSizeX) bytes = 12;
  std::string t = text ? text : "";
  // The two-character prefix has to go before the exponent search, which would otherwise stop at a
  // prefix letter such as D.
  if (t.size() >= 2 && (t[1] == '\'' || t[1] == 'R' || t[1] == 'r')) t.erase(0, 2);
  if (!t.empty() && std::strchr("FfLl", t.back())) t.pop_back();
  const size_t split = t.find_first_of("DdEeSsXx");
  const std::string mantissa = t.substr(0, split);
  const std::string exponent = split == std::string::npos ? "" : t.substr(split + 1);

  if (g_cpu.fixed_point) {
    if (bytes >= 8) {
      char arg[32];
      std::snprintf(arg, sizeof arg, "in operand %u", static_cast<unsigned>(operand));
      ERreport(2, 803, arg);
      // All 12 bytes are cleared whatever the size, so the buffer must always hold that many. The
      // error is already reported, so the caller gets kRealOk and a zero.
      std::memset(buffer, 0, 12);
      return kRealOk;
    }
    uint32_t v = 0;
    if (FIXconvert(mantissa.c_str(), g_cpu.fixed_fraction_bits, &v) != kRealOk) return kRealMalformed;
    put_be(buffer, v, 4);
    return kRealOk;
  }
  const int r = FLTconvert(mantissa.c_str(), exponent.c_str(), bytes, buffer);
  if (r == 0) return kRealOk;
  // On underflow and overflow the buffer still holds a usable result: a denormal, the smallest
  // normal number or zero, or else infinity.
  if (r == 2) return kRealUnderflow;
  if (r == 4) return kRealOverflow;
  return kRealMalformed;
}

}  // namespace kzasm
