// Text and record helpers the loaders share.
#include "kztgtboot/records.h"

namespace kztgtboot {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool HexBytes(const std::string& text, size_t at, size_t n, std::vector<uint8_t>& out) {
  if (at + 2 * n > text.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    const int hi = HexDigit(text[at + 2 * i]), lo = HexDigit(text[at + 2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

bool ReadTextLine(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  // The file is this caller's alone: no lock a character.
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(char(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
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
  std::vector<uint8_t> head;
  if (!HexBytes(line, 2, 1 + addressBytes, head) || head[0] < addressBytes + 1) return -1;
  r.address = 0;
  for (size_t i = 1; i <= addressBytes; ++i) r.address = r.address << 8 | head[i];
  r.data.clear();
  return HexBytes(line, 4 + 2 * addressBytes, head[0] - addressBytes - 1, r.data) ? 1 : -1;
}

}  // namespace kztgtboot
