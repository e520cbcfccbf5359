// Record line formatting (Intel HEX and S-records) and the buffered sink
// and source of the converters.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "hexio.h"
#include "kzhex/hexconv.h"

namespace kzhex {

namespace {

// The high digit goes first and no terminator is written; the returned end lets calls be chained.
inline char* put_byte(char* p, uint8_t b) {
  p[0] = kHexDigits[b >> 4];
  p[1] = kHexDigits[b & 15];
  return p + 2;
}

// Digit values of the strict table with bit 4 set for anything else, so
// that an or over a run tells whether all were digits.
inline uint8_t upper_value(char c) { return kHexValueUpper[static_cast<uint8_t>(c)]; }

#if defined(__SSE2__)
// The 32 digits of 16 bytes, and the bytes' sum added to *sum.
inline void encode16(const uint8_t* bytes, char* out, uint32_t& sum) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nib = _mm_set1_epi8(0x0F);
  // The shift works on 16-bit lanes, so bits of the neighbouring byte slide into each low nibble's
  // upper half; the mask drops them.
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(x, 4), nib);
  const __m128i lo = _mm_and_si128(x, nib);
  auto ascii = [](__m128i n) {
    // '0' + n, and 7 more from 10 on ('A' is '9' + 8).
    __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(n, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), letter);
  };
  // Interleaving puts each byte's high digit before its low one: 0x3A becomes 3, 10 and then "3A".
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ascii(_mm_unpacklo_epi8(hi, lo)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), ascii(_mm_unpackhi_epi8(hi, lo)));
  // The result is two separate sums, one for each half of 8 bytes. Each is at most 8 * 255 = 2040,
  // so the 16-bit extract below loses nothing.
  const __m128i s = _mm_sad_epu8(x, _mm_setzero_si128());
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4));
}
#endif

}  // namespace

// sum is added to, not reset, so a caller can start it with the header bytes of a record and take
// the checksum from it afterwards.
char* hex_encode(const uint8_t* bytes, size_t n, char* out, uint32_t& sum) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16, out += 32) encode16(bytes + i, out, sum);
#endif
  // The bytes left after the last full 16, or all of them without SSE2.
  for (; i < n; ++i) {
    sum += bytes[i];
    out = put_byte(out, bytes[i]);
  }
  return out;
}

// Whole blocks of 16 bytes go first, then the rest in one wide step if readable allows it, else
// byte by byte. On false, sum may already include the blocks decoded before the bad digit.
bool hex_decode_upper(const char* text, size_t n, uint8_t* out, uint32_t& sum, size_t readable) {
  size_t i = 0;
#if defined(__SSE2__)
  auto add_sum = [&](__m128i x) {
    const __m128i s = _mm_sad_epu8(x, _mm_setzero_si128());
    sum += static_cast<uint32_t>(_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4));
  };
  for (; i + 16 <= n; i += 16) {
    __m128i a, b;
    if (hex_decode16(text + 2 * i, a) != 0xFFFF || hex_decode16(text + 2 * i + 16, b) != 0xFFFF) return false;
    const __m128i x = hex_join32(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    add_sum(x);
  }
  // One load of 16 characters covers up to 8 bytes, more take two. With n = 20, 4 bytes remain at
  // i = 16, so 32 + 16 = 48 characters must be readable although the digits end at 40. With fewer,
  // the byte loop below does the rest.
  if (i < n && 2 * i + (2 * (n - i) > 16 ? 32 : 16) <= readable) {
    // The rest in one more step that reads past it, where the text goes on:
    // only its own digits must be valid and count.
    const size_t m = n - i, digits = 2 * m;
    __m128i a, b = _mm_setzero_si128();
    const unsigned va = hex_decode16(text + 2 * i, a), vb = digits > 16 ? hex_decode16(text + 2 * i + 16, b) : 0;
    // One bit per digit that counts: 5 bytes are 10 digits, so 0x3FF. The masks of hex_decode16
    // have only 16 bits, so a wider need_a could never be met; the digits beyond go to need_b.
    const unsigned need_a = digits >= 16 ? 0xFFFF : (1u << digits) - 1;
    const unsigned need_b = digits > 16 ? (1u << (digits - 16)) - 1 : 0;
    if ((va & need_a) != need_a || (vb & need_b) != need_b) return false;
    // Bytes made from characters past the record are zeroed, so they stay out of the sum.
    const __m128i keep = hex_keep_first(m);
    const __m128i x = _mm_and_si128(hex_join32(a, b), keep);
    alignas(16) uint8_t tail[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(tail), x);
    // Goes through tail because a direct 16-byte store would write past out + n.
    std::memcpy(out + i, tail, m);
    add_sum(x);
    return true;
  }
#else
  (void)readable;
#endif
  for (; i < n; ++i) {
    uint8_t h = upper_value(text[2 * i]), l = upper_value(text[2 * i + 1]);
    // A character that is no digit has the value 16, and that bit survives the or; two valid
    // digits never give more than 15.
    if ((h | l) > 15) return false;
    out[i] = static_cast<uint8_t>(h << 4 | l);
    sum += out[i];
  }
  return true;
}

// count may be at most 255: the length field is one byte, and line has room for no more data.
void ihx_format(std::string& out, uint8_t type, uint16_t offset, const uint8_t* data, size_t count) {
  char line[1 + 2 * (4 + 255 + 1) + 2];
  char* p = line;
  *p++ = ':';
  uint8_t n = static_cast<uint8_t>(count);
  uint32_t sum = n + (offset >> 8) + (offset & 0xFF) + type;
  p = put_byte(p, n);
  p = put_byte(p, static_cast<uint8_t>(offset >> 8));
  p = put_byte(p, static_cast<uint8_t>(offset));
  p = put_byte(p, type);
  p = hex_encode(data, n, p, sum);
  // The two's complement makes all bytes of the record add up to 0 modulo 256. With type 1, offset
  // 0 and no data, sum is 1 and the line is ":00000001FF".
  p = put_byte(p, static_cast<uint8_t>(-sum));
  *p++ = '\r';
  *p++ = '\n';
  out.append(line, static_cast<size_t>(p - line));
}

namespace {

// Data lines of one kind (Intel HEX, or S-records with AB address bytes)
// are formatted in a local buffer and appended in one piece. Full lines
// take the 16-byte path; the last one may be shorter.
constexpr size_t kBatchLines = 256;

// The fast path writes exactly 32 digits, so it relies on kDataPerLine being 16.
inline char* put_data(char* p, const uint8_t* data, size_t n, uint32_t& sum) {
#if defined(__SSE2__)
  if (n == kDataPerLine) {
    encode16(data, p, sum);
    return p + 32;
  }
#endif
  return hex_encode(data, n, p, sum);
}

// With repeat, data holds the bytes of a single line and each line is made from them again;
// otherwise data moves on with done.
template <int AB>
void srec_lines(std::string& out, int type, uint32_t address, const uint8_t* data, size_t count, bool repeat) {
  // Start and type, the digits of length, address, data and checksum, then CR LF. For AB = 4 that
  // is 2 + 2 * 22 + 2 = 48 characters.
  constexpr size_t kMaxLine = 2 + 2 * (1 + AB + kDataPerLine + 1) + 2;
  char buf[kBatchLines * kMaxLine];
  size_t done = 0;
  while (done < count) {
    char* p = buf;
    for (size_t k = 0; k < kBatchLines && done < count; ++k, done += kDataPerLine) {
      const size_t n = count - done < kDataPerLine ? count - done : kDataPerLine;
      const uint32_t at = address + static_cast<uint32_t>(done);
      // The length counts address, data and checksum but not itself: 16 data bytes with a 3-byte
      // address give 20, written "14".
      const uint8_t length = static_cast<uint8_t>(n + AB + 1);
      uint32_t sum = length;
      p[0] = 'S';
      p[1] = static_cast<char>('0' + type);
      p = put_byte(p + 2, length);
      for (int i = AB - 1; i >= 0; --i) {
        const uint8_t b = static_cast<uint8_t>(at >> (8 * i));
        sum += b;
        p = put_byte(p, b);
      }
      p = put_data(p, repeat ? data : data + done, n, sum);
      p = put_byte(p, static_cast<uint8_t>(~sum));
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
    }
    out.append(buf, static_cast<size_t>(p - buf));
  }
}

}  // namespace

// The offset wraps at 64 KiB and no extended address record is written here: from 0xFFF8 the
// second line is at 0x0008. Upper address bits are left to the caller.
void ihx_data_lines(std::string& out, uint16_t offset, const uint8_t* data, size_t count, bool repeat) {
  constexpr size_t kMaxLine = 1 + 2 * (4 + kDataPerLine + 1) + 2;
  char buf[kBatchLines * kMaxLine];
  size_t done = 0;
  while (done < count) {
    char* p = buf;
    for (size_t k = 0; k < kBatchLines && done < count; ++k, done += kDataPerLine) {
      const uint8_t n = static_cast<uint8_t>(count - done < kDataPerLine ? count - done : kDataPerLine);
      const uint16_t at = static_cast<uint16_t>(offset + done);
      uint32_t sum = n + (at >> 8) + (at & 0xFF);
      p[0] = ':';
      p = put_byte(p + 1, n);
      p = put_byte(p, static_cast<uint8_t>(at >> 8));
      p = put_byte(p, static_cast<uint8_t>(at));
      // The type of a data record is 00, which adds nothing to sum.
      p[0] = '0';
      p[1] = '0';
      p = put_data(p + 2, repeat ? data : data + done, n, sum);
      p = put_byte(p, static_cast<uint8_t>(-sum));
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
    }
    out.append(buf, static_cast<size_t>(p - buf));
  }
}

void srec_data_lines(std::string& out, int type, uint32_t address, const uint8_t* data, size_t count,
                     bool repeat) {
  switch (srec_address_bytes(type)) {
    case 3: srec_lines<3>(out, type, address, data, count, repeat); break;
    case 4: srec_lines<4>(out, type, address, data, count, repeat); break;
    default: srec_lines<2>(out, type, address, data, count, repeat); break;
  }
}

int srec_address_bytes(int type) {
  switch (type) {
    case 2: case 8: return 3;
    case 3: case 7: return 4;
    default: return 2;
  }
}

// The length byte is at most 255 and also counts the address and one checksum byte, leaving 252,
// 251 or 250 data bytes.
size_t srec_max_data(int type) { return 254 - static_cast<size_t>(srec_address_bytes(type)); }

// The address width comes from the caller, not from type. count + address_bytes + 1 must fit in
// the length byte, which is also what line has room for.
void srec_format(std::string& out, int type, uint32_t address, int address_bytes, const uint8_t* data,
                 size_t count) {
  char line[2 + 2 * 256 + 2];
  char* p = line;
  *p++ = 'S';
  *p++ = static_cast<char>('0' + type);
  uint8_t n = static_cast<uint8_t>(count + static_cast<size_t>(address_bytes) + 1);
  uint32_t sum = n;
  p = put_byte(p, n);
  for (int i = address_bytes - 1; i >= 0; --i) {
    uint8_t b = static_cast<uint8_t>(address >> (8 * i));
    sum += b;
    p = put_byte(p, b);
  }
  p = hex_encode(data, count, p, sum);
  // The one's complement, unlike Intel HEX: type 9 with a 2-byte address 0 has sum 3 and gives
  // "S9030000FC".
  p = put_byte(p, static_cast<uint8_t>(~sum));
  *p++ = '\r';
  *p++ = '\n';
  out.append(line, static_cast<size_t>(p - line));
}

// A failure sticks: each later flush returns false until attach() is called again.
bool LineSink::flush() {
  if (failed_ || !fp_) return false;
  if (!buf_.empty()) {
    // Straight to the file (through the stream, a large piece went out as
    // two: the stream's buffer, then the rest); whatever the stream holds
    // goes first.
    if (std::fflush(fp_) != 0) failed_ = true;
    const int fd = fileno(fp_);
    if (reserving_ && written_ + buf_.size() > reserved_) reserve(fd, written_ + buf_.size());
    for (size_t done = 0; !failed_ && done < buf_.size();) {
      const ssize_t n = ::write(fd, buf_.data() + done, std::min(kPiece, buf_.size() - done));
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as a failure too, as the loop would otherwise never end.
      if (n <= 0) failed_ = true;
      else done += static_cast<size_t>(n);
    }
    written_ += buf_.size();
    buf_.clear();
  }
  return !failed_;
}

// A first flush of 1 MiB takes blocks up to 33 MiB, and the next call comes only when a write
// would pass that. A refusal just turns reserving off; the output itself goes on.
void LineSink::reserve(int fd, uint64_t end) {
  const uint64_t to = end + kReserve;
  if (reserve_blocks(fd, reserved_, to - reserved_))
    reserved_ = to;
  else
    reserving_ = false;
}

bool LineSink::finish() {
  if (!flush()) return false;
  if (reserved_ == 0) return true;
  // The size is the end of what was written (rewrites stay inside it).
  struct stat st;
  const int fd = fileno(fp_);
  // Cutting the file to its present size changes no content and only releases blocks past the end.
  if (::fstat(fd, &st) != 0 || ::ftruncate(fd, st.st_size) != 0) failed_ = true;
  reserved_ = 0;
  return !failed_;
}

bool reserve_blocks(int fd, uint64_t from, uint64_t n) {
  // KEEP_SIZE matters: finish() takes the size from fstat as the end of the output.
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(n)) == 0;
}

// Text that starts in the buffer is patched there. Anything earlier, including text that runs from
// the file into the buffer, is flushed first and then overwritten in the file.
bool LineSink::rewrite(uint64_t offset, std::string_view text) {
  if (failed_ || !fp_) return false;
  if (offset >= written_) {
    size_t at = static_cast<size_t>(offset - written_);
    // Past the end of the output: refused, but the sink is not marked as failed.
    if (at + text.size() > buf_.size()) return false;
    buf_.replace(at, text.size(), text);
    return true;
  }
  // The seek back to the end is needed because flush() writes at the current file position.
  if (!flush() || std::fseek(fp_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(text.data(), 1, text.size(), fp_) != text.size() || std::fseek(fp_, 0, SEEK_END) != 0)
    failed_ = true;
  return !failed_;
}

// The old block is gone even when this fails. For n = 0 it returns true with data() null.
bool ByteBlock::allocate(size_t n) {
  clear();
  if (n == 0) return true;
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t want = (n + kHuge - 1) / kHuge * kHuge;
  // The extra 2 MiB leaves room to move the start up to a boundary: 3 MiB is rounded to 4 and maps
  // 6, so 4 aligned MiB always fit.
  const size_t total = n >= kHuge ? want + kHuge : want;
  void* raw = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return false;
  map_ = raw;
  map_size_ = total;
  uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  if (n >= kHuge) {
    // Start on a huge-page boundary (a plain mapping serves as well).
    at = (at + kHuge - 1) / kHuge * kHuge;
    (void)::madvise(reinterpret_cast<void*>(at), want, MADV_HUGEPAGE);
  }
  data_ = reinterpret_cast<uint8_t*>(at);
  size_ = n;
  return true;
}

void ByteBlock::clear() {
  // Unmaps from map_, since data_ may lie further in after the alignment.
  if (map_) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  data_ = nullptr;
  size_ = 0;
}

MappedInput::~MappedInput() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

// Maps from the start of the file, wherever the stream stands. An object takes one mapping only; a
// second call returns false and keeps the first.
bool MappedInput::map(std::FILE* fp) {
  const int fd = fileno(fp);
  struct stat st;
  if (data_ || fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
  const size_t size = static_cast<size_t>(st.st_size);
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<const uint8_t*>(p);
  size_ = size;
  return true;
}

// Called by get() once the chunk is used up. End and error are remembered, so later calls repeat
// the answer without reading again.
int ByteSource::refill() {
  if (error_) return kError;
  if (last_) return kEnd;
  // Adds the finished chunk before len_ is replaced, so offset() keeps counting across chunks.
  base_ += len_;
  pos_ = 0;
  len_ = std::fread(buf_, 1, kChunk, fp_);
  if (len_ < kChunk) {
    if (std::ferror(fp_)) {
      error_ = true;
      // Bytes that came in before the error are dropped, so peek() and available() offer none of
      // them.
      len_ = 0;
      return kError;
    }
    last_ = true;
  }
  // Reached when the file is empty or its size is an exact multiple of kChunk.
  if (len_ == 0) return kEnd;
  return static_cast<uint8_t>(buf_[pos_++]);
}

}  // namespace kzhex
