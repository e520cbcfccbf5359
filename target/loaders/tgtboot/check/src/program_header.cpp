// The header scan of a program file's S-records: the records that reach
// one version line, joined into one run of digits, read at the line + 8.
#include "kztgtboot/program_header.h"

#include <cctype>
#include <fstream>
#include <optional>

#include "kztargetdef/targetdef.h"

namespace kztgtboot {
namespace {

constexpr uint32_t kVersionAddresses[] = {0x7D0000, 0x460000, 0x230000, 0x410000, 0x0E0000, 0x4F0000};

bool HexDigits(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

uint32_t HexValue(const std::string& s) { return static_cast<uint32_t>(std::stoul(s, nullptr, 16)); }

bool Touches(uint32_t address, uint32_t count, uint32_t line) {
  return (address & ~15u) <= line && ((address + count) & ~15u) >= line;
}

}  // namespace

ProgramHeader ReadFileHeader(const std::string& path, const ProgramHeader& previous) {
  ProgramHeader h = previous;
  h.code = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    h.code = 529;
    h.major = h.minor = h.level = -1;
    h.id = 0xFFFF;
    return h;
  }
  const std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  auto unknown = [&](const char* type) {
    h.type = type;
    h.major = h.minor = h.level = -1;
    h.id = 0xFFFF;
    return h;
  };
  if (kztargetdef::EqualNoCase(tail, ".hex")) return unknown("HEX");
  if (kztargetdef::EqualNoCase(tail, ".bin")) return unknown("FPGA");
  if (!kztargetdef::EqualNoCase(tail, ".mhx")) return h;

  auto fail = [&] {
    h.code = 519;
    h.major = h.minor = h.level = -1;
    h.id = 0xFFFF;
    return h;
  };
  std::optional<uint32_t> line;  // the version line reached
  uint32_t start = 0;             // the address of the run's first digit
  std::string run;
  // A last line without a line feed is read too.
  for (std::string text; std::getline(in, text);) {
    size_t at = text.find_first_not_of(" \t\r\f\v");
    if (at == std::string::npos) continue;
    text = text.substr(at);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (text[0] != 'S') return fail();
    if (text.size() < 4) return fail();
    const char kind = text[1];
    if (kind < '1' || kind > '3') continue;
    const size_t addressDigits = size_t(2 * (kind - '0' + 1));
    const std::string countText = text.substr(2, 2);
    if (!HexDigits(countText)) return fail();
    const uint32_t count = HexValue(countText);
    if (text.size() < 4 + 2 * size_t(count) || 2 * size_t(count) < addressDigits + 2) return fail();
    const std::string addressText = text.substr(4, addressDigits);
    const std::string data = text.substr(4 + addressDigits, 2 * count - addressDigits - 2);
    if (!HexDigits(addressText) || !HexDigits(data)) return fail();
    const uint32_t address = HexValue(addressText);
    if (!line) {
      for (uint32_t x : kVersionAddresses) {
        if (Touches(address, count, x)) {
          line = x;
          break;
        }
      }
      if (!line) continue;
      start = address;
      run = data;
      continue;
    }
    if (!Touches(address, count, *line)) break;
    const uint32_t end = start + uint32_t(run.size() / 2);
    if (address < end) return fail();
    run.append(2 * size_t(address - end), '0');
    run += data;
  }
  if (!line || *line + 8 < start || (*line + 8 - start + 8) * 2 > run.size()) return unknown("???");
  const size_t at = size_t(*line + 8 - start) * 2;
  auto byte = [&](size_t i) { return static_cast<int>(HexValue(run.substr(at + 2 * i, 2))); };
  h.type.clear();
  for (size_t i = 0; i < 3; ++i) h.type.push_back(static_cast<char>(byte(i)));
  h.id = static_cast<uint16_t>(byte(3) << 8 | byte(4));
  h.major = byte(5);
  h.minor = byte(6);
  h.level = byte(7);
  return h;
}

}  // namespace kztgtboot
