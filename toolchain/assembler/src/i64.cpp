// The assembler's 64-bit integer library: every operation works on the two
// halves as one unsigned 64-bit word and reports what it found in the status.
#include "kzasm/i64.h"

#include <string>

namespace kzasm {

namespace {

using u64 = uint64_t;
using i64 = int64_t;

constexpr u64 kTopBit = u64{1} << 63;

bool is_negative(u64 v) { return (v & kTopBit) != 0; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

std::string_view skip_leading_zeros(std::string_view d) {
  size_t i = 0;
  while (i < d.size() && d[i] == '0') ++i;
  return d.substr(i);
}

// Digits of a power-of-two radix: only the last max_digits significant
// digits are kept (status 2 when there were more).
I64Value read_pow2(std::string_view digits, int bits_per_digit, size_t max_digits) {
  const int radix = 1 << bits_per_digit;
  for (char c : digits)
    if (digit_value(c) >= radix) return I64from_bits(0, kI64Invalid);
  std::string_view sig = skip_leading_zeros(digits);
  uint32_t status = kI64Ok;
  if (sig.size() > max_digits) {
    sig = sig.substr(sig.size() - max_digits);
    status = kI64Overflow;
  }
  u64 v = 0;
  for (char c : sig) v = (v << bits_per_digit) | static_cast<u64>(digit_value(c));
  return I64from_bits(v, status);
}

I64Value read_hex(std::string_view digits) { return read_pow2(digits, 4, 16); }

// Octal digits become hexadecimal digits, four octal digits giving three
// hexadecimal ones, and are then read as hexadecimal.
I64Value read_octal(std::string_view digits) {
  for (char c : digits)
    if (c < '0' || c > '7') return I64from_bits(0, kI64Invalid);
  std::string_view sig = skip_leading_zeros(digits);
  uint32_t status = kI64Ok;
  if (sig.size() > 24) {
    sig = sig.substr(sig.size() - 24);
    status = kI64Overflow;
  }
  std::string padded(24 - sig.size(), '0');
  padded += sig;
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t g = 0; g < 24; g += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v * 8 + static_cast<uint32_t>(padded[g + k] - '0');
    hex += kHex[v >> 8 & 15];
    hex += kHex[v >> 4 & 15];
    hex += kHex[v & 15];
  }
  I64Value r = read_hex(hex);
  if (r.status == kI64Ok) r.status = status;
  return r;
}

// Decimal digits: at most 20 significant digits are used (the last ones);
// a magnitude beyond 64 bits has status 2 and keeps its low 64 bits.
I64Value read_decimal(std::string_view digits, bool negative) {
  for (char c : digits)
    if (c < '0' || c > '9') return I64from_bits(0, kI64Invalid);
  std::string_view sig = skip_leading_zeros(digits);
  uint32_t status = kI64Ok;
  if (sig.size() > 20) {
    sig = sig.substr(sig.size() - 20);
    status = kI64Overflow;
  }
  unsigned __int128 v = 0;
  for (char c : sig) v = v * 10 + static_cast<unsigned>(c - '0');
  if (v >> 64) status = kI64Overflow;
  if (negative && v > static_cast<unsigned __int128>(kTopBit)) status = kI64Overflow;
  return I64from_bits(static_cast<u64>(v), status);
}

bool is_radix_letter(char c) {
  switch (c) {
    case 'B': case 'b': case 'D': case 'd': case 'H': case 'h': case 'Q': case 'q':
      return true;
    default:
      return false;
  }
}

I64Value read_in_radix(char letter, std::string_view digits, bool negative) {
  switch (letter) {
    case 'B': case 'b': return read_pow2(digits, 1, 64);
    case 'H': case 'h': return read_hex(digits);
    case 'Q': case 'q': return read_octal(digits);
    default: return read_decimal(digits, negative);
  }
}

}  // namespace

I64Value I64from_bits(uint64_t bits, uint32_t status) {
  return {status, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}
uint64_t I64bits(I64Value v) { return static_cast<u64>(v.high) << 32 | v.low; }

I64Value I64from_u32(uint32_t v) { return I64from_bits(v); }
I64Value I64from_s32(int32_t v) { return I64from_bits(static_cast<u64>(static_cast<i64>(v))); }

I64Value I64or(I64Value a, I64Value b) { return I64from_bits(I64bits(a) | I64bits(b)); }
I64Value I64xor(I64Value a, I64Value b) { return I64from_bits(I64bits(a) ^ I64bits(b)); }
I64Value I64and(I64Value a, I64Value b) { return I64from_bits(I64bits(a) & I64bits(b)); }
I64Value I64or_u32(I64Value a, uint32_t b) { return {kI64Ok, a.low | b, a.high}; }
I64Value I64xor_u32(I64Value a, uint32_t b) { return {kI64Ok, a.low ^ b, a.high}; }
I64Value I64and_u32(I64Value a, uint32_t b) { return {kI64Ok, a.low & b, 0}; }
I64Value I64not(I64Value a) { return I64from_bits(~I64bits(a)); }
I64Value I64neg(I64Value a) { return I64add_signed(I64not(a), I64from_u32(1)); }

I64Value I64shl(I64Value a, int32_t count) {
  if (count < 0) return I64shr(a, -static_cast<int64_t>(count) > 64 ? 64 : -count);
  const u64 v = count >= 64 ? 0 : I64bits(a) << count;
  return I64from_bits(v, a.status);
}

I64Value I64shr(I64Value a, int32_t count) {
  if (count < 0) return I64shl(a, -static_cast<int64_t>(count) > 64 ? 64 : -count);
  const u64 v = count >= 64 ? 0 : I64bits(a) >> count;
  return I64from_bits(v, a.status);
}

I64Value I64sar(I64Value a, int32_t count) {
  if (count < 0) return I64shl(a, -static_cast<int64_t>(count) > 64 ? 64 : -count);
  const i64 s = static_cast<i64>(I64bits(a));
  const i64 v = count >= 64 ? (s < 0 ? -1 : 0) : s >> count;
  return I64from_bits(static_cast<u64>(v), a.status);
}

I64Value I64add(I64Value a, I64Value b) {
  const u64 x = I64bits(a), y = I64bits(b), r = x + y;
  return I64from_bits(r, r < x ? kI64Overflow : kI64Ok);
}
I64Value I64add_u32(I64Value a, uint32_t b) { return I64add(a, I64from_u32(b)); }

I64Value I64sub(I64Value a, I64Value b) {
  const u64 x = I64bits(a), y = I64bits(b);
  return I64from_bits(x - y, x < y ? kI64Overflow : kI64Ok);
}
I64Value I64sub_u32(I64Value a, uint32_t b) { return I64sub(a, I64from_u32(b)); }

I64Value I64add_signed(I64Value a, I64Value b) {
  const u64 x = I64bits(a), y = I64bits(b), r = x + y;
  const bool overflow = is_negative(x) == is_negative(y) && is_negative(r) != is_negative(x);
  return I64from_bits(r, overflow ? kI64Overflow : kI64Ok);
}
I64Value I64add_s32(I64Value a, int32_t b) { return I64add_signed(a, I64from_s32(b)); }

I64Value I64mul(I64Value a, I64Value b) {
  const unsigned __int128 p = static_cast<unsigned __int128>(I64bits(a)) * I64bits(b);
  return I64from_bits(static_cast<u64>(p), (p >> 64) ? kI64Overflow : kI64Ok);
}
I64Value I64mul_u32(I64Value a, uint32_t b) { return I64mul(a, I64from_u32(b)); }

void I64divmod(I64Value a, I64Value b, I64Value& quotient, I64Value& remainder) {
  const u64 x = I64bits(a), y = I64bits(b);
  if (y == 0) {
    quotient = remainder = I64from_bits(0, kI64DivZero);
    return;
  }
  quotient = I64from_bits(x / y);
  remainder = I64from_bits(x % y);
}

I64Value I64div(I64Value a, I64Value b) {
  I64Value q, r;
  I64divmod(a, b, q, r);
  return q;
}
I64Value I64rem(I64Value a, I64Value b) {
  I64Value q, r;
  I64divmod(a, b, q, r);
  return r;
}
I64Value I64div_u32(I64Value a, uint32_t b) { return I64div(a, I64from_u32(b)); }
I64Value I64rem_u32(I64Value a, uint32_t b) { return I64rem(a, I64from_u32(b)); }

void I64sdivmod(I64Value a, I64Value b, I64Value& quotient, I64Value& remainder) {
  const bool neg_a = is_negative(I64bits(a)), neg_b = is_negative(I64bits(b));
  const u64 mag_a = neg_a ? 0 - I64bits(a) : I64bits(a);
  const u64 mag_b = neg_b ? 0 - I64bits(b) : I64bits(b);
  I64Value q, r;
  I64divmod(I64from_bits(mag_a), I64from_bits(mag_b), q, r);
  const uint32_t div_status = q.status;
  u64 qv = I64bits(q);
  uint32_t sign_status = kI64Ok;
  if (neg_a != neg_b) {
    if (qv != 0) {
      qv = 0 - qv;
      if (!is_negative(qv)) sign_status = kI64Overflow;
    }
  } else if (is_negative(qv)) {
    sign_status = kI64Overflow;
  }
  quotient = I64from_bits(qv, sign_status != kI64Ok ? sign_status : div_status);
  const u64 rv = neg_a ? 0 - I64bits(r) : I64bits(r);
  remainder = I64from_bits(rv, div_status);
}

I64Value I64sdiv(I64Value a, I64Value b) {
  I64Value q, r;
  I64sdivmod(a, b, q, r);
  return q;
}
I64Value I64srem(I64Value a, I64Value b) {
  I64Value q, r;
  I64sdivmod(a, b, q, r);
  return r;
}
I64Value I64sdiv_s32(I64Value a, int32_t b) { return I64sdiv(a, I64from_s32(b)); }
I64Value I64srem_s32(I64Value a, int32_t b) { return I64srem(a, I64from_s32(b)); }

int I64cmp(I64Value a, I64Value b) {
  const u64 x = I64bits(a), y = I64bits(b);
  return x > y ? 1 : x < y ? -1 : 0;
}
int I64cmp_u32(I64Value a, uint32_t b) { return I64cmp(a, I64from_u32(b)); }

int I64scmp(I64Value a, I64Value b) {
  const bool na = is_negative(I64bits(a)), nb = is_negative(I64bits(b));
  if (na != nb) return na ? -1 : 1;
  return I64cmp(a, b);
}
int I64scmp_s32(I64Value a, int32_t b) { return I64scmp(a, I64from_s32(b)); }

int I64is_zero(I64Value a) { return a.low == 0 && a.high == 0; }

int I64highest_bit(I64Value a) {
  const u64 v = I64bits(a);
  return v == 0 ? -1 : 63 - __builtin_clzll(v);
}

I64Value I64from_text(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
    if (text.empty()) return I64from_bits(0, kI64Invalid);
  }
  if (text.empty() || text == "0") return I64from_bits(0);

  I64Value mag;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
    mag = read_pow2(text.substr(2), 1, 64);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    mag = read_hex(text.substr(2));
  } else if (is_radix_letter(text[0])) {
    if (text.size() < 2 || text[1] != '\'') return I64from_bits(0, kI64Invalid);
    mag = read_in_radix(text[0], text.substr(2), negative);
  } else if (is_radix_letter(text.back())) {
    if (text.size() > 127) return I64from_bits(0, kI64Invalid);
    mag = read_in_radix(text.back(), text.substr(0, text.size() - 1), negative);
  } else if (text[0] == '0') {
    mag = read_octal(text);
  } else {
    mag = read_decimal(text, negative);
  }
  if (mag.status == kI64Invalid) return mag;
  if (!negative) return mag;

  u64 m = I64bits(mag);
  if (m == kTopBit) return mag;  // the most negative value itself
  if (mag.status == kI64Overflow && is_negative(m)) m &= ~kTopBit;
  I64Value r = I64neg(I64from_bits(m));
  if (r.status == kI64Ok) r.status = mag.status;
  return r;
}

const char* I64version() { return "KDV_I64 Library V01L04"; }

}  // namespace kzasm
