// Record line formatting (Intel HEX and S-records) and the buffered sink
// and source of the converters.
#include <cstring>

#include "hexio.h"
#include "kzhex/hexconv.h"

namespace kzhex {

namespace {

inline char* put_byte(char* p, uint8_t b) {
  p[0] = kHexDigits[b >> 4];
  p[1] = kHexDigits[b & 15];
  return p + 2;
}

}  // namespace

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
  for (size_t i = 0; i < n; ++i) {
    sum += data[i];
    p = put_byte(p, data[i]);
  }
  p = put_byte(p, static_cast<uint8_t>(-sum));
  *p++ = '\r';
  *p++ = '\n';
  out.append(line, static_cast<size_t>(p - line));
}

int srec_address_bytes(int type) {
  switch (type) {
    case 2: case 8: return 3;
    case 3: case 7: return 4;
    default: return 2;
  }
}

size_t srec_max_data(int type) { return 254 - static_cast<size_t>(srec_address_bytes(type)); }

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
  for (size_t i = 0; i < count; ++i) {
    sum += data[i];
    p = put_byte(p, data[i]);
  }
  p = put_byte(p, static_cast<uint8_t>(~sum));
  *p++ = '\r';
  *p++ = '\n';
  out.append(line, static_cast<size_t>(p - line));
}

bool LineSink::flush() {
  if (failed_ || !fp_) return false;
  if (!buf_.empty()) {
    if (std::fwrite(buf_.data(), 1, buf_.size(), fp_) != buf_.size()) failed_ = true;
    written_ += buf_.size();
    buf_.clear();
  }
  return !failed_;
}

bool LineSink::rewrite(uint64_t offset, std::string_view text) {
  if (failed_ || !fp_) return false;
  if (offset >= written_) {
    size_t at = static_cast<size_t>(offset - written_);
    if (at + text.size() > buf_.size()) return false;
    buf_.replace(at, text.size(), text);
    return true;
  }
  if (!flush() || std::fseek(fp_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(text.data(), 1, text.size(), fp_) != text.size() || std::fseek(fp_, 0, SEEK_END) != 0)
    failed_ = true;
  return !failed_;
}

int ByteSource::refill() {
  if (error_) return kError;
  if (last_) return kEnd;
  base_ += len_;
  pos_ = 0;
  len_ = std::fread(buf_, 1, kChunk, fp_);
  if (len_ < kChunk) {
    if (std::ferror(fp_)) {
      error_ = true;
      len_ = 0;
      return kError;
    }
    last_ = true;
  }
  if (len_ == 0) return kEnd;
  return static_cast<uint8_t>(buf_[pos_++]);
}

}  // namespace kzhex
