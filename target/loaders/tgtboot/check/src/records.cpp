// Text and record helpers the loaders share.
#include "kztgtboot/records.h"

#include <stdio.h>

#include <cstdlib>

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

// A record's digits by table: a bad digit makes the pair's value negative.
bool HexBytes(const std::string& text, size_t at, size_t n, std::vector<uint8_t>& out) {
  if (at + 2 * n > text.size()) return false;
  const size_t first = out.size();
  out.resize(first + n);
  const uint8_t* in = reinterpret_cast<const uint8_t*>(text.data()) + at;
  uint8_t* to = out.data() + first;
  for (size_t i = 0; i < n; ++i) {
    const int pair = kDigits.value[in[2 * i]] * 16 | kDigits.value[in[2 * i + 1]];
    if (pair < 0) {
      out.resize(first + i);
      return false;
    }
    to[i] = uint8_t(pair);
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
