// Text and record helpers the loaders share.
#include "kztgtboot/records.h"

#include <stdio.h>

#include <cstdlib>

namespace kztgtboot {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool HexBytes(const std::string& text, size_t at, size_t n, std::vector<uint8_t>& out) {
  if (at + 2 * n > text.size()) return false;
  const size_t first = out.size();
  out.resize(first + n);
  for (size_t i = 0; i < n; ++i) {
    const int hi = HexDigit(text[at + 2 * i]), lo = HexDigit(text[at + 2 * i + 1]);
    if (hi < 0 || lo < 0) {
      out.resize(first + i);
      return false;
    }
    out[first + i] = uint8_t(hi << 4 | lo);
  }
  return true;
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

int ParseSRecord(const std::string& line, SRecord& r) {
  const char type = line.size() > 1 ? line[1] : 0;
  if (type != '1' && type != '2' && type != '3') return 0;
  const size_t addressBytes = size_t(type - '0') + 1;
  // The count and the address, decoded in the record's own data buffer.
  r.data.clear();
  if (!HexBytes(line, 2, 1 + addressBytes, r.data) || r.data[0] < addressBytes + 1) return -1;
  const size_t count = r.data[0];
  r.address = 0;
  for (size_t i = 1; i <= addressBytes; ++i) r.address = r.address << 8 | r.data[i];
  r.data.clear();
  return HexBytes(line, 4 + 2 * addressBytes, count - addressBytes - 1, r.data) ? 1 : -1;
}

}  // namespace kztgtboot
