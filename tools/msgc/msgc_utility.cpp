// msgc --layout utility: the utilities' message files toolmsg_a.msg
// (English, ASCII) and toolmsg_e.msg (Japanese, EUC-JP), which the
// librarian and the hex-format converters load from the same file.
//
// Table format: that of msgc.cpp (message lines and help blocks), where each
// message line and help block belongs to the section named by the last
// "section librarian" or "section converters" line before it. A message
// number may stand once in each section.
//
// File layout: a 48-byte header ("KZ message file", then big-endian 16-bit
// fields: 0 at offset 16, the number of librarian entries at 24, of
// converter entries at 26, and the block area offset / 256 at 46); the
// librarian's entries (marker '@'), then the converters' (marker 'P'), each
// group sorted by number: marker, level, 16-bit number, 16-bit displayed
// number, length byte, text and its NUL. The librarian adds the fields at 16
// and 24 and skips 'P' entries, the converters add 16 and 26 and skip '@'
// ones. The block area holds the librarian's help block (tag 0xF4) and the
// converters' (tag 0xF5): tag, 16-bit length, text and its NUL.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kzsys/files.h"
#include "kzsys/text.h"
#include "msgc.h"

namespace {

constexpr int kSections = 2;  // 0 librarian, 1 converters
constexpr uint8_t kMarker[kSections] = {'@', 'P'};
constexpr uint8_t kHelpTag[kSections] = {0xF4, 0xF5};
constexpr size_t kCountField[kSections] = {24, 26};
constexpr size_t kBlockField = 46;

struct Failure {
  int line;
  std::string what;
};

struct UtilityMessage {
  uint32_t number = 0, level = 0, displayed = 0;
  std::string text[2];  // English, Japanese (UTF-8)
  int line = 0;
};

struct UtilityTable {
  std::vector<UtilityMessage> messages[kSections];
  std::optional<std::string> help[kSections][2];
  int help_line[kSections][2] = {};
};

class LineReader {
 public:
  LineReader(std::string_view s, int line) : s_(s), line_(line) {}

  [[noreturn]] void fail(const std::string& what) const { throw Failure{line_, what}; }

  bool at_end_or_comment() {
    skip();
    return pos_ >= s_.size() || s_[pos_] == '#';
  }

  uint32_t number(const char* what, uint32_t max) {
    skip();
    uint32_t base = 10;
    if (s_.substr(pos_, 2) == "0x" || s_.substr(pos_, 2) == "0X") {
      base = 16;
      pos_ += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (int d; pos_ < s_.size() && (d = digit(s_[pos_], base)) >= 0; ++pos_, ++digits) {
      v = v * base + static_cast<uint32_t>(d);
      if (v > max) fail(std::string(what) + " is above " + std::to_string(max));
    }
    if (!digits || (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t'))
      fail(std::string("expected ") + what);
    return static_cast<uint32_t>(v);
  }

  std::string quoted(const char* what) {
    skip();
    if (pos_ >= s_.size() || s_[pos_] != '"') fail(std::string("expected ") + what + " in double quotes");
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail(std::string(what) + " has no closing double quote");
      char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) fail(std::string(what) + " has no closing double quote");
      char e = s_[pos_++];
      if (e == '"' || e == '\\') {
        out += e;
      } else if (e == 't') {
        out += '\t';
      } else if (e == 'n') {
        out += '\n';
      } else if (e == 'x') {
        int hi = pos_ < s_.size() ? digit(s_[pos_], 16) : -1;
        int lo = pos_ + 1 < s_.size() ? digit(s_[pos_ + 1], 16) : -1;
        if (hi < 0 || lo < 0) fail(std::string("\\x in ") + what + " needs two hex digits");
        if (hi == 0 && lo == 0) fail(std::string(what) + " may not contain \\x00");
        out += static_cast<char>(hi * 16 + lo);
        pos_ += 2;
      } else {
        fail(std::string("unknown escape \\") + e + " in " + what);
      }
    }
  }

 private:
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  static int digit(char c, uint32_t base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  std::string_view s_;
  size_t pos_ = 0;
  int line_;
};

std::string_view trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

UtilityTable parse(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string l = data.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    start = end + 1;
  }
  UtilityTable t;
  int section = -1;
  std::map<uint32_t, int> seen[kSections];
  for (size_t i = 0; i < lines.size(); ++i) {
    int line_no = static_cast<int>(i) + 1;
    LineReader r(lines[i], line_no);
    if (r.at_end_or_comment()) continue;
    std::string_view word = trim(lines[i]);
    if (word.substr(0, 8) == "section ") {
      std::string_view name = trim(word.substr(8));
      section = name == "librarian" ? 0 : name == "converters" ? 1 : -1;
      if (section < 0) r.fail("section needs the name librarian or converters");
      continue;
    }
    if (section < 0) r.fail("a section line must come first");
    if (word == "help en" || word == "help ja") {
      int lang = word == "help ja";
      if (t.help[section][lang]) r.fail("second help block for this section and language");
      std::string help;
      size_t j = i + 1;
      for (; j < lines.size() && lines[j] != "end help"; ++j) help += lines[j] + "\n";
      if (j >= lines.size()) r.fail("help block has no \"end help\" line");
      t.help[section][lang] = std::move(help);
      t.help_line[section][lang] = line_no;
      i = j;
      continue;
    }
    UtilityMessage m;
    m.line = line_no;
    m.number = r.number("a message number", 59999);
    m.level = r.number("a level", 255);
    m.displayed = r.number("a displayed number", 65535);
    m.text[0] = r.quoted("the English text");
    m.text[1] = r.quoted("the Japanese text");
    if (!r.at_end_or_comment()) r.fail("unexpected text after the Japanese text");
    auto [it, fresh] = seen[section].emplace(m.number, line_no);
    if (!fresh)
      r.fail("message " + std::to_string(m.number) + " is already defined in line " +
             std::to_string(it->second));
    t.messages[section].push_back(std::move(m));
  }
  for (auto& list : t.messages)
    std::stable_sort(list.begin(), list.end(),
                     [](const UtilityMessage& a, const UtilityMessage& b) { return a.number < b.number; });
  return t;
}

std::string encode(const std::string& utf8, int lang, int line, const std::string& what) {
  std::string out;
  if (lang == 0) {
    for (unsigned char c : utf8)
      if (c >= 0x80) throw Failure{line, what + " is not ASCII"};
    return utf8;
  }
  if (!kzsys::utf8_to_euc(utf8, out)) throw Failure{line, what + " has no EUC-JP form"};
  return out;
}

void put16(std::string& s, size_t at, size_t v) {
  s[at] = static_cast<char>(v >> 8 & 0xFF);
  s[at + 1] = static_cast<char>(v & 0xFF);
}

std::string build(const UtilityTable& t, int lang) {
  const std::string what = lang == 0 ? "the English text" : "the Japanese text";
  std::string file(kHeaderSize, '\0');
  std::memcpy(file.data(), "KZ message file", 15);
  for (int s = 0; s < kSections; ++s) {
    if (t.messages[s].size() > 0xFFFF) throw Failure{0, "too many messages in one section"};
    put16(file, kCountField[s], t.messages[s].size());
    for (const UtilityMessage& m : t.messages[s]) {
      std::string text = encode(m.text[lang], lang, m.line, what);
      if (text.size() > kMaxText) throw Failure{m.line, what + " is longer than 254 bytes"};
      char head[7] = {static_cast<char>(kMarker[s]), static_cast<char>(m.level),
                      static_cast<char>(m.number >> 8), static_cast<char>(m.number & 0xFF),
                      static_cast<char>(m.displayed >> 8), static_cast<char>(m.displayed & 0xFF),
                      static_cast<char>(text.size() + 1)};
      file.append(head, sizeof head);
      file += text;
      file += '\0';
    }
  }
  bool any_help = t.help[0][lang] || t.help[1][lang];
  if (!any_help) return file;
  size_t blocks = (file.size() + 255) / 256;
  if (blocks > 0xFFFF) throw Failure{0, "the messages do not fit before the help blocks"};
  file.resize(blocks * 256, '\0');
  put16(file, kBlockField, blocks);
  for (int s = 0; s < kSections; ++s) {
    if (!t.help[s][lang]) continue;
    std::string help = encode(*t.help[s][lang], lang, t.help_line[s][lang], "the help text");
    if (help.size() > kMaxHelp) throw Failure{t.help_line[s][lang], "the help text is longer than 65534 bytes"};
    file += static_cast<char>(kHelpTag[s]);
    std::string len(2, '\0');
    put16(len, 0, help.size() + 1);
    file += len + help;
    file += '\0';
  }
  return file;
}

}  // namespace

int msgc_utility_layout(const std::string& table_path, const std::string& stem) {
  std::string data;
  if (!kzsys::read_file(table_path, data)) {
    std::fprintf(stderr, "msgc: cannot read %s: %s\n", table_path.c_str(), std::strerror(errno));
    return 1;
  }
  std::string images[2];
  try {
    UtilityTable t = parse(data);
    images[0] = build(t, 0);
    images[1] = build(t, 1);
  } catch (const Failure& f) {
    if (f.line > 0)
      std::fprintf(stderr, "msgc: %s(%d): %s\n", table_path.c_str(), f.line, f.what.c_str());
    else
      std::fprintf(stderr, "msgc: %s: %s\n", table_path.c_str(), f.what.c_str());
    return 1;
  }
  const char* suffix[2] = {"_a.msg", "_e.msg"};
  for (int i = 0; i < 2; ++i) {
    std::string target = stem + suffix[i];
    if (!kzsys::write_file_atomic(target, images[i])) {
      std::fprintf(stderr, "msgc: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
