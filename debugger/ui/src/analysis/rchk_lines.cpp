// The RAM checker window's lines and change marks.
#include "kzdbgui/rchk_lines.h"

#include <algorithm>
#include <cstdio>

namespace {

// Writes bits 15 down to 0, each as one character and a blank, with an extra blank before bit 7,
// so the result has 33 characters for any v. With high false the upper eight bits turn into
// blanks, which keeps the bits of a byte under the low half of the heading.
std::string bitsOf(uint16_t v, bool high, char zero, char one) {
  std::string s;
  for (int b = 15; b >= 0; --b) {
    if (b == 7) s += ' ';
    if (!high && b > 7) {
      s += "  ";
      continue;
    }
    s += (v >> b) & 1 ? one : zero;
    s += ' ';
  }
  return s;
}

// The bytes 12 34 give 1234 when big is set and 3412 otherwise.
uint16_t half(const uint8_t* p, bool big) { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }

}  // namespace

std::vector<RChkRow> RChkLines::Build(bool enabled, const std::vector<RChkChannel>& channels, int maxChannels, bool big) {
  std::vector<std::string> lines;
  lines.push_back(std::string("RAM Logging : ") + (enabled ? "enable" : "disable"));
  lines.push_back("address   :F:E:D:C:B:A:9:8 :7:6:5:4:3:2:1:0 : +0+1 +2+3 : symbol");
  char t[32];
  for (int n = 0; n < maxChannels && size_t(n) < channels.size(); ++n) {
    const RChkChannel& c = channels[size_t(n)];
    if (!c.set) continue;
    std::snprintf(t, sizeof t, "%08X : ", c.address);
    std::string line = t;
    const uint16_t v = c.size == 0 ? c.bytes[0] : half(c.bytes, big);
    line += bitsOf(v, c.size != 0, zero, one);
    line += ": ";
    if (c.size == 0) std::snprintf(t, sizeof t, "%02X       ", v);
    else std::snprintf(t, sizeof t, "%04X     ", v);
    line += t;
    if (!c.name.empty()) line += " : " + c.name;
    lines.push_back(line);
    if (c.size == 2) {
      std::string second = "         : " + bitsOf(half(c.bytes + 2, big), true, zero, one);
      std::snprintf(t, sizeof t, ":      %04X ", half(c.bytes + 2, big));
      lines.push_back(second + t);
    }
  }
  while (lines.size() < size_t(2 * maxChannels + 2)) lines.emplace_back();
  std::vector<RChkRow> rows;
  for (size_t i = 0; i < lines.size(); ++i) {
    RChkRow r{lines[i], std::string()};
    // Lines are compared by position with the previous build, past the two heading lines. A value
    // going from 1234 to 1235 marks its last digit and the column of bit 0. Positions mean nothing
    // once the channels change, so callers then set changeMarks to 0, which skips one comparison.
    if (changeMarks && i < last_.size() && i >= 2) {
      const std::string& before = last_[i];
      r.marks.assign(lines[i].size(), ' ');
      for (size_t k = 0; k < lines[i].size(); ++k)
        if (k >= before.size() || before[k] != lines[i][k]) r.marks[k] = '1';
      if (r.marks.find('1') == std::string::npos) r.marks.clear();
    }
    rows.push_back(r);
  }
  last_ = lines;
  changeMarks = 1;
  return rows;
}
