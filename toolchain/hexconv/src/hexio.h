// The tedious parts every reader and writer of the converters shares: a
// buffered line sink for the output file, a chunked byte source for the
// input, and the tables that turn hex digits into values.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kzhex {

// Output lines collect in a buffer that goes to the file in large pieces.
class LineSink {
 public:
  static constexpr size_t kChunk = 1 << 16;

  void attach(std::FILE* fp) {
    fp_ = fp;
    buf_.clear();
    written_ = 0;
    failed_ = false;
  }
  std::FILE* fp() const { return fp_; }
  // The buffer the formatting routines append to.
  std::string& buf() { return buf_; }
  // Passes the buffer on once it is large; false after a failed write.
  bool pump() { return buf_.size() < kChunk ? !failed_ : flush(); }
  // Writes everything buffered; false after a failed write.
  bool flush();
  // Replaces bytes at an offset of the file (inside what was written or is
  // buffered) without moving the end; false on failure.
  bool rewrite(uint64_t offset, std::string_view text);
  bool failed() const { return failed_; }

 private:
  std::FILE* fp_ = nullptr;
  std::string buf_;
  uint64_t written_ = 0;  // bytes already handed to the file
  bool failed_ = false;
};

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

}  // namespace kzhex
