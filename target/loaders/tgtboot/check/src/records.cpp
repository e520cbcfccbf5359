// Text and record helpers the loaders share.
#include "kztgtboot/records.h"

#include <stdio.h>

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KZ_WIDE_DIGITS 1
#endif

namespace kztgtboot {

namespace {

// Each character's digit value, -1 for a character that is not one.
struct DigitTable {
  int8_t value[256];
  constexpr DigitTable() : value() {
    for (int c = 0; c < 256; ++c)
      value[c] = int8_t(c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1);
  }
};
constexpr DigitTable kDigits;

}  // namespace

int HexDigit(char c) { return kDigits.value[uint8_t(c)]; }

#if defined(__SSE2__)
namespace {

// Sixteen digits into eight bytes at once; false, and nothing stored, when
// any of them is not a digit. Digits are '0'-'9' as they stand and 'a'-'f'
// once bit 5 is set (which turns 'A'-'F' into them and nothing else into
// them); the signed compares refuse every byte from 0x80 on.
[[gnu::always_inline]] inline bool SixteenDigits(const uint8_t* in, uint8_t* to) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i lower = _mm_or_si128(x, _mm_set1_epi8(0x20));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
  if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) return false;
  const __m128i value = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(x, _mm_set1_epi8('0'))),
                                     _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
  // Each 16-bit lane holds a pair, its first digit low: first * 16 + second.
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4),
                                     _mm_srli_epi16(value, 8));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(pairs, pairs));
  return true;
}

#if defined(KZ_WIDE_DIGITS)
// Thirty-two digits into sixteen bytes the same way, where the processor
// has the wider registers (a record's 32 data bytes in two steps).
[[gnu::target("avx2"), gnu::always_inline]] inline bool ThirtyTwoDigits(const uint8_t* in, uint8_t* to) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i lower = _mm256_or_si256(x, _mm256_set1_epi8(0x20));
  const __m256i digit =
      _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8('0' - 1)), _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), x));
  const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(lower, _mm256_set1_epi8('a' - 1)),
                                          _mm256_cmpgt_epi8(_mm256_set1_epi8('f' + 1), lower));
  if (_mm256_movemask_epi8(_mm256_or_si256(digit, letter)) != -1) return false;
  const __m256i value = _mm256_blendv_epi8(_mm256_sub_epi8(lower, _mm256_set1_epi8('a' - 10)),
                                           _mm256_sub_epi8(x, _mm256_set1_epi8('0')), digit);
  // Each 16-bit lane: its first digit times 16 plus its second.
  const __m256i pairs = _mm256_maddubs_epi16(value, _mm256_set1_epi16(0x0110));
  // Eight bytes in each half; the two halves' low quarters side by side.
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs, pairs), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(packed));
  return true;
}

bool WideDigits() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}
#endif

}  // namespace
#endif

// A record's digits, sixteen at a time where the processor allows, the
// rest by table: a bad digit makes the pair's value negative.
namespace {

// The digits after the wide blocks: sixteen at a time where the processor
// allows, the rest by table (a bad digit makes the pair's value negative).
// A block with a bad digit is left to the table, which stops at it; the
// last part block is done as a whole block ending at n (its first bytes
// written again with the same values).
[[gnu::always_inline]] inline size_t NarrowDigits(const uint8_t* in, size_t i, size_t n, uint8_t* to) {
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8)
    if (!SixteenDigits(in + 2 * i, to + i)) break;
  if (i < n && i >= 8 && i + 8 > n && SixteenDigits(in + 2 * (n - 8), to + n - 8)) return n;
#endif
  for (; i < n; ++i) {
    const int pair = kDigits.value[in[2 * i]] * 16 | kDigits.value[in[2 * i + 1]];
    if (pair < 0) return i;
    to[i] = uint8_t(pair);
  }
  return n;
}

#if defined(KZ_WIDE_DIGITS)
// The whole run in the wider registers' build: thirty-two digits a step.
[[gnu::target("avx2")]] size_t WideHexBytes(const uint8_t* in, size_t n, uint8_t* to) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (!ThirtyTwoDigits(in + 2 * i, to + i)) break;
  return NarrowDigits(in, i, n, to);
}
#endif

}  // namespace

size_t HexBytesInto(const char* text, size_t n, uint8_t* to) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(text);
#if defined(KZ_WIDE_DIGITS)
  if (n >= 16 && WideDigits()) return WideHexBytes(in, n, to);
#endif
  return NarrowDigits(in, 0, n, to);
}

bool HexBytes(const std::string& text, size_t at, size_t n, std::vector<uint8_t>& out) {
  if (at + 2 * n > text.size()) return false;
  const size_t first = out.size();
  out.resize(first + n);
  const size_t got = HexBytesInto(text.data() + at, n, out.data() + first);
  if (got == n) return true;
  out.resize(first + got);
  return false;
}

bool ReadTextLine(std::FILE* f, std::string& line) {
  line.clear();
  // The C library finds the line feed in its own buffer; the line's bytes
  // are kept whole, a NUL among them too.
  struct Buffer {
    char* bytes = nullptr;
    size_t size = 0;
    ~Buffer() { std::free(bytes); }
  };
  static thread_local Buffer b;
  const ssize_t got = getdelim(&b.bytes, &b.size, '\n', f);
  if (got <= 0) return false;
  size_t n = size_t(got);
  if (b.bytes[n - 1] == '\n') --n;
  if (n > 0 && b.bytes[n - 1] == '\r') --n;
  line.assign(b.bytes, n);
  return true;
}

void PutBig16(std::vector<uint8_t>& r, uint32_t v) {
  r.push_back(uint8_t(v >> 8));
  r.push_back(uint8_t(v));
}

void PutBig32(std::vector<uint8_t>& r, uint32_t v) {
  PutBig16(r, v >> 16);
  PutBig16(r, v);
}

std::vector<std::string> SplitFields(const std::string& s, char c) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t next = s.find(c, at);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return out;
    at = next + 1;
  }
}

int ParseSRecord(const char* line, size_t n, uint32_t& address, uint8_t* data, size_t& count) {
  const char type = n > 1 ? line[1] : 0;
  if (type != '1' && type != '2' && type != '3') return 0;
  const size_t addressBytes = size_t(type - '0') + 1;
  // The count and the address, then the data, each decoded in place; the
  // count and the address with what follows them as one block where the
  // line has sixteen digits there.
  uint8_t head[8] = {};
  bool whole = false;
#if defined(__SSE2__)
  whole = n >= 2 + 16 && SixteenDigits(reinterpret_cast<const uint8_t*>(line) + 2, head);
#endif
  if (!whole && (2 + 2 * (1 + addressBytes) > n || HexBytesInto(line + 2, 1 + addressBytes, head) != 1 + addressBytes))
    return -1;
  if (head[0] < addressBytes + 1) return -1;
  // The four bytes behind the count, the ones past the address shifted out.
  address = (uint32_t(head[1]) << 24 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 8 | head[4]) >>
            (8 * (4 - addressBytes));
  count = head[0] - addressBytes - 1;
  const size_t at = 4 + 2 * addressBytes;
  // The check sum's two digits end the record (blanks may follow): a count
  // below what the line holds would drop the rest of its data unseen.
  const size_t end = at + 2 * count + 2;
  if (end > n) return -1;
  for (size_t i = end; i < n; ++i)
    if (line[i] != ' ' && line[i] != '\t') return -1;
  return HexBytesInto(line + at, count, data) == count ? 1 : -1;
}

int ParseSRecord(const std::string& line, SRecord& r) {
  uint8_t data[255];
  size_t count = 0;
  const int parsed = ParseSRecord(line.data(), line.size(), r.address, data, count);
  if (parsed == 1) r.data.assign(data, data + count);
  return parsed;
}

}  // namespace kztgtboot
