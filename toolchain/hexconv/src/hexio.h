// The tedious parts every reader and writer of the converters shares: a
// buffered line sink for the output file, a chunked byte source for the
// input, and the tables that turn hex digits into values.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kzhex {

// Output lines collect in a buffer that goes to the file in large pieces.
class LineSink {
 public:
  static constexpr size_t kChunk = 1 << 20;
  // Each write call takes at most this much: the page cache gives a write
  // folios of up to its length, and where memory is in small pieces one of
  // 1 MiB (order 8) first has the kernel move pages about to make room for
  // it (190 MB written in 1 MiB pieces: 69 such stalls in 8 runs, none in
  // pieces of 256 KiB, which cost no more where memory is whole).
  static constexpr size_t kPiece = size_t{1} << 18;
  // The file's blocks are taken this far ahead of what was written.
  static constexpr uint64_t kReserve = uint64_t{32} << 20;

  void attach(std::FILE* fp) {
    fp_ = fp;
    buf_.clear();
    written_ = 0;
    reserved_ = 0;
    reserving_ = true;
    failed_ = false;
  }
  std::FILE* fp() const { return fp_; }
  // The buffer the formatting routines append to.
  std::string& buf() { return buf_; }
  // Passes the buffer on once it is large; false after a failed write.
  bool pump() { return buf_.size() < kChunk ? !failed_ : flush(); }
  // Writes everything buffered; false after a failed write.
  bool flush();
  // The last flush: the blocks taken ahead past the end are given back.
  bool finish();
  // Replaces bytes at an offset of the file (inside what was written or is
  // buffered) without moving the end; false on failure.
  bool rewrite(uint64_t offset, std::string_view text);
  bool failed() const { return failed_; }

 private:
  void reserve(int fd, uint64_t end);

  std::FILE* fp_ = nullptr;
  std::string buf_;
  uint64_t written_ = 0;   // bytes already handed to the file
  uint64_t reserved_ = 0;  // the file's blocks are allocated below this
  bool reserving_ = true;  // false where the file cannot take blocks ahead
  bool failed_ = false;
};

// Allocates the blocks of a file's bytes [from, from + n) without changing
// its size: a large output then finds its blocks in place instead of
// having the file system reserve each block's as it is written (190 MB:
// about 12 ms less system time, a quarter of the writes' own). False where
// the file or its file system cannot (the writes then go as without).
bool reserve_blocks(int fd, uint64_t from, uint64_t n);

// Input bytes read in chunks; get() yields a byte, kEnd at the end of the
// file, or kError after a read error.
class ByteSource {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;
  static constexpr size_t kChunk = 262144;  // 256 KiB: a few hundred reads for a 64 MiB image

  explicit ByteSource(std::FILE* fp) : fp_(fp) {}
  int get() { return pos_ < len_ ? static_cast<uint8_t>(buf_[pos_++]) : refill(); }
  // The bytes of the current chunk not read yet (none before the first
  // get()); the readers parse whole records from here and skip() them.
  const char* peek() const { return buf_ + pos_; }
  size_t available() const { return len_ - pos_; }
  void skip(size_t n) { pos_ += n; }
  // Bytes read so far (the offset of the next byte).
  uint64_t offset() const { return base_ + pos_; }

 private:
  int refill();
  std::FILE* fp_;
  char buf_[kChunk];
  size_t pos_ = 0, len_ = 0;
  uint64_t base_ = 0;
  bool last_ = false, error_ = false;
};

// A large block of bytes in its own mapping, in huge pages where it
// reaches 2 MiB: a 64 MiB image costs a few dozen page faults instead of
// sixteen thousand. Its bytes start out zero.
class ByteBlock {
 public:
  ByteBlock() = default;
  ~ByteBlock() { clear(); }
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;

  // Replaces the block by n zero bytes; false when there is no memory.
  bool allocate(size_t n);
  void clear();
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;
  size_t map_size_ = 0;
};

// A regular file mapped whole for reading, its pages read in at once (a
// large load module costs no copy and no fault per page).
class MappedInput {
 public:
  MappedInput() = default;
  ~MappedInput();
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  // Maps the file behind fp; false when it is no regular file of at least
  // one byte or cannot be mapped (the caller then reads the stream).
  bool map(std::FILE* fp);
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Digit values: 0-15, or 16 for a character that is no hex digit. The
// lenient table takes both cases, the strict one only '0'-'9' and 'A'-'F'.
constexpr std::array<uint8_t, 256> make_hex_table(bool lower_too) {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t v = 16;
    if (c >= '0' && c <= '9') v = static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') v = static_cast<uint8_t>(c - 'A' + 10);
    if (lower_too && c >= 'a' && c <= 'f') v = static_cast<uint8_t>(c - 'a' + 10);
    t[static_cast<size_t>(c)] = v;
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kHexValueAnyCase = make_hex_table(true);
inline constexpr std::array<uint8_t, 256> kHexValueUpper = make_hex_table(false);
inline constexpr char kHexDigits[17] = "0123456789ABCDEF";

// Writes the 2 * n upper-case hex digits of n bytes to out; returns the end
// of what it wrote and adds the bytes to sum.
char* hex_encode(const uint8_t* bytes, size_t n, char* out, uint32_t& sum);
// Reads n bytes from 2 * n hex digits ('0'-'9' and 'A'-'F' only) and adds
// them to sum; false when any other character is among them (out then
// holds junk). readable: the characters that may be read from text (at
// least 2 * n; more lets the last step read ahead).
bool hex_decode_upper(const char* text, size_t n, uint8_t* out, uint32_t& sum, size_t readable);

#if defined(__SSE2__)
// The values of 16 strict digits (others give junk), and a mask with bit k
// set where character k is a digit.
inline unsigned hex_decode16(const char* text, __m128i& values) {
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i d = _mm_sub_epi8(c, _mm_set1_epi8('0'));
  const __m128i l = _mm_sub_epi8(c, _mm_set1_epi8('A'));
  // Unsigned "at most": min(x, k) == x.
  const __m128i is_d = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const __m128i is_l = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
  values = _mm_or_si128(_mm_and_si128(is_d, d), _mm_and_si128(is_l, _mm_add_epi8(l, _mm_set1_epi8(10))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_d, is_l)));
}

// A mask that keeps the first m bytes of 16 (m at most 16).
inline __m128i hex_keep_first(size_t m) {
  alignas(16) static constexpr uint8_t kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - m));
}

// 32 digit values (two of hex_decode16) joined into 16 bytes.
inline __m128i hex_join32(__m128i a, __m128i b) {
  // Each 16-bit lane holds the high digit in its low byte and the low digit
  // in its high byte.
  const __m128i low = _mm_set1_epi16(0x00FF);
  auto join = [&](__m128i v) { return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, low), 4), _mm_srli_epi16(v, 8)); };
  return _mm_packus_epi16(join(a), join(b));
}
#endif

// hex_decode_upper for a caller with room on both sides: at least 2 * n + 32
// characters readable at text and n + 16 bytes writable at out (the bytes
// past n get junk). Inline, in whole steps of 16 bytes, for the records of
// the strict readers.
inline bool hex_decode_upper_ahead(const char* text, size_t n, uint8_t* out, uint32_t& sum) {
#if defined(__SSE2__)
  __m128i total = _mm_setzero_si128();
  unsigned ok = 1;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i a, b;
    const unsigned va = hex_decode16(text + 2 * i, a), vb = hex_decode16(text + 2 * i + 16, b);
    ok &= (va & vb) == 0xFFFF;
    const __m128i x = hex_join32(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    total = _mm_add_epi64(total, _mm_sad_epu8(x, _mm_setzero_si128()));
  }
  if (i < n) {
    // The last step reads past the record: only its own digits must be
    // valid and count.
    const size_t m = n - i;
    __m128i a, b;
    const uint32_t v = hex_decode16(text + 2 * i, a) | hex_decode16(text + 2 * i + 16, b) << 16;
    const uint32_t need = (uint32_t{1} << (2 * m)) - 1;  // m < 16
    ok &= (v & need) == need;
    const __m128i x = hex_join32(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    const __m128i keep = hex_keep_first(m);
    total = _mm_add_epi64(total, _mm_sad_epu8(_mm_and_si128(x, keep), _mm_setzero_si128()));
  }
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total)));
  return ok != 0;
#else
  return hex_decode_upper(text, n, out, sum, 2 * n + 32);
#endif
}

}  // namespace kzhex
