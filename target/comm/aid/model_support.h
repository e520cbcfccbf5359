// What emupeer's target models share: the state files' text helpers, the
// big-endian fields of replies and a target memory made of pages on first
// write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace emupeer {

std::string Trim(const std::string& s);
// A number in C form (decimal, 0x hexadecimal); false for anything else.
bool Number(const std::string& text, uint32_t& out);
// Hexadecimal bytes separated by blanks.
bool HexBytes(const std::string& text, std::vector<uint8_t>& out);
// Reads an INI state file: each key line goes to line (section, key, value),
// which answers false for a line it does not take; false with a message in
// why for a missing file or a bad line.
using StateLine = std::function<bool(const std::string& section, const std::string& key, const std::string& value)>;
bool ReadStateFile(const std::string& path, std::string& why, const StateLine& line);
// Two decimal digits as one binary-coded decimal byte.
inline uint8_t Bcd(unsigned v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | v % 10); }
void Put16(std::vector<uint8_t>& out, uint16_t v);
void Put32(std::vector<uint8_t>& out, uint32_t v);
uint16_t Get16(const std::vector<uint8_t>& in, size_t at);  // 0 past the end
uint32_t Get32(const std::vector<uint8_t>& in, size_t at);  // 0 past the end

// Target memory in 4 KB pages made on first write (unwritten bytes read 0).
// The page last reached is remembered: a block of bytes finds its page once.
class PagedMemory {
 public:
  uint8_t Byte(uint32_t address) const {
    const uint8_t* page = (address >> 12) == lastPage_ ? last_ : Find(address >> 12);
    return page ? page[address & 0xFFF] : 0;
  }
  void SetByte(uint32_t address, uint8_t value) {
    uint8_t* page = (address >> 12) == lastPage_ ? last_ : Make(address >> 12);
    page[address & 0xFFF] = value;
  }
  // n bytes from address on (the address wraps at 4 GB), a page's part at
  // a time.
  void SetBytes(uint32_t address, const uint8_t* from, size_t n);

 private:
  const uint8_t* Find(uint32_t page) const;
  uint8_t* Make(uint32_t page);
  // A page's bytes never move once made.
  std::unordered_map<uint32_t, std::unique_ptr<uint8_t[]>> pages_;
  mutable uint32_t lastPage_ = 0xFFFFFFFF;  // no page number (addresses are 32-bit)
  mutable uint8_t* last_ = nullptr;
};

// The block commands of the monitor and the QE7310: move '2', compare '5',
// search '6' and fill '7' (start, end, ...); the reply, or nothing for
// another command.
std::vector<uint8_t> BlockCommand(PagedMemory& memory, const std::vector<uint8_t>& request);

// The register commands of the monitor and the QE7310 over the debugger's
// ids 0-23: 0x10 write (id, value), 0x11 read (id), 0x12 read all.
std::vector<uint8_t> RegisterCommand(uint32_t (&registers)[24], const std::vector<uint8_t>& request);

}  // namespace emupeer
