// emupeer's shared model helpers.
#include "model_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace emupeer {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool Number(const std::string& text, uint32_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 0));
  return *end == 0;
}

bool HexBytes(const std::string& text, std::vector<uint8_t>& out) {
  std::istringstream in(text);
  out.clear();
  for (std::string item; in >> item;) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(item.c_str(), &end, 16);
    if (*end || v > 0xFF) return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

bool ReadStateFile(const std::string& path, std::string& why, const StateLine& take) {
  std::ifstream in(path);
  if (!in) {
    why = "cannot read the state file " + path;
    return false;
  }
  std::string section;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const size_t eq = line.find('=');
    const bool good = eq != std::string::npos && take(section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    if (!good) {
      why = path + ":" + std::to_string(lineNo) + ": bad line " + line;
      return false;
    }
  }
  return true;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
uint16_t Get16(const std::vector<uint8_t>& in, size_t at) {
  if (at + 2 > in.size()) return 0;
  return static_cast<uint16_t>(in[at] << 8 | in[at + 1]);
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  if (at + 4 > in.size()) return 0;
  return static_cast<uint32_t>(in[at]) << 24 | in[at + 1] << 16 | in[at + 2] << 8 | in[at + 3];
}

std::vector<uint8_t> BlockCommand(PagedMemory& memory, const std::vector<uint8_t>& q) {
  std::vector<uint8_t> r{0x00};
  if (q.empty()) return {};
  const uint32_t a = Get32(q, 1);
  switch (q[0]) {
    case '2': {
      const uint32_t end = Get32(q, 5), to = Get32(q, 9);
      std::vector<uint8_t> copy;
      for (uint64_t i = a; i <= end; ++i) copy.push_back(memory.Byte(uint32_t(i)));
      for (size_t i = 0; i < copy.size(); ++i) memory.SetByte(uint32_t(to + i), copy[i]);
      break;
    }
    case '5': {
      const uint32_t end = Get32(q, 5), second = Get32(q, 9);
      for (uint64_t i = a; i <= end; ++i) {
        const uint32_t b = uint32_t(second + (i - a));
        if (memory.Byte(uint32_t(i)) != memory.Byte(b)) {
          r.push_back(1);
          Put32(r, uint32_t(i));
          r.push_back(memory.Byte(uint32_t(i)));
          Put32(r, b);
          r.push_back(memory.Byte(b));
          return r;
        }
      }
      r.push_back(0);
      break;
    }
    case '6': {
      const uint32_t end = Get32(q, 5), step = Get16(q, 9) ? Get16(q, 9) : 1, length = Get16(q, 11);
      for (uint64_t at = a; length && at + length - 1 <= end; at += step) {
        bool same = true;
        for (uint32_t k = 0; k < length && same; ++k) same = 13 + k < q.size() && memory.Byte(uint32_t(at + k)) == q[13 + k];
        if (same) {
          r.push_back(1);
          Put32(r, uint32_t(at));
          return r;
        }
      }
      r.push_back(0);
      break;
    }
    case '7': {
      const uint32_t end = Get32(q, 5), bytes = uint32_t(Get16(q, 10)) << q[9];
      if (bytes == 0 || q.size() < 12 + bytes) break;
      for (uint64_t at = a, k = 0; at <= end; ++at, ++k) memory.SetByte(uint32_t(at), q[12 + k % bytes]);
      break;
    }
    default:
      return {};
  }
  return r;
}

std::vector<uint8_t> RegisterCommand(uint32_t (&regs)[24], const std::vector<uint8_t>& q) {
  std::vector<uint8_t> r{0x00};
  if (q[0] == 0x10 && q.size() >= 6 && q[1] < 24) regs[q[1]] = Get32(q, 2);
  if (q[0] == 0x11) Put32(r, q.size() >= 2 && q[1] < 24 ? regs[q[1]] : 0);
  if (q[0] == 0x12)
    for (uint32_t v : regs) Put32(r, v);
  return r;
}

// Only a page that exists is remembered: a later write may make it.
const uint8_t* PagedMemory::Find(uint32_t page) const {
  const auto it = pages_.find(page);
  if (it == pages_.end()) return nullptr;
  lastPage_ = page;
  last_ = it->second.get();
  return last_;
}
void PagedMemory::SetBytes(uint32_t address, const uint8_t* from, size_t n) {
  while (n > 0) {
    const size_t part = std::min<size_t>(n, 0x1000 - (address & 0xFFF));
    uint8_t* page = (address >> 12) == lastPage_ ? last_ : Make(address >> 12);
    std::memcpy(page + (address & 0xFFF), from, part);
    address += uint32_t(part);
    from += part;
    n -= part;
  }
}

uint8_t* PagedMemory::Make(uint32_t page) {
  std::unique_ptr<uint8_t[]>& bytes = pages_[page];
  if (!bytes) bytes = std::make_unique<uint8_t[]>(4096);  // zeroed
  lastPage_ = page;
  last_ = bytes.get();
  return last_;
}

}  // namespace emupeer
